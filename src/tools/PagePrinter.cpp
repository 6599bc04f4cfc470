/*
 * Prints the open document, or previews it, by one of several routes. print_pages() picks the
 * route: pages copied into a PDF file, pages rendered afresh and painted on the printer, or just
 * the image on screen when the full engine cannot be used. Printing runs on a background thread,
 * while dialogs and questions are passed back to the GUI thread. A preview draws blank sheets
 * first and then hangs page items on them, fed from a cache. What a job leaves behind (skipped
 * pages, whether output was started) is kept in members that report_outcome() reads at the end.
 */
#include "PagePrinter.h"

#include "OpenDocumentCheck.h"
#include "document/DocumentSource.h"

#include "BackgroundTask.h"
#include "PageRasterJob.h"
#include "PreviewPageCache.h"
#include "PreviewPageItem.h"
#include "PreviewPageRange.h"
#include "PrintFileTarget.h"
#include "core/Facilities.h"
#include "core/Logger.h"
#include "core/PdfEngine.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "ui/UiPrompts.h"
#include "view/PDFView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPaintEngine>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QScreen>
#include <QToolBar>
#include <QBoxLayout>
#include <QGuiApplication>

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>

namespace {
// Names the pages a print left out, after the box's own text.
QString left_out_text(const QList<int> &pages)
{
    // An empty result lets callers append this text without a check. Pages 3 and 7 give "Pages 3,
    // 7 could not be printed and were left out."
    if (pages.isEmpty())
        return {};
    QStringList numbers;
    for (const int page : pages)
        numbers.append(QString::number(page));
    return (pages.size() == 1 ? QStringLiteral("\n\nPage %1 could not be printed and was left out.")
                              : QStringLiteral("\n\nPages %1 could not be printed and were left out."))
        .arg(numbers.join(QStringLiteral(", ")));
}

QString failure_text(const std::exception &caught)
{
    return QString::fromLocal8Bit(caught.what());
}

// Shows which page is being printed; its Cancel stops the job.
class PrintProgress
{
public:
    // `total` is the number of pages in this job, not in the document. The bar's maximum is the
    // same number, so it is full once printed(total) is called.
    PrintProgress(QWidget *parent, int total)
        : _dialog(QStringLiteral("Preparing to print..."), QStringLiteral("Cancel"), 0, total, parent)
        , _total(total)
    {
        _dialog.setWindowTitle(QStringLiteral("Printing"));
        _dialog.setWindowModality(Qt::WindowModal);
        // Shows the dialog at once; by default Qt holds a progress dialog back until the work
        // looks long enough.
        _dialog.setMinimumDuration(0);
        // With closing and resetting both off, reaching the maximum does not take the dialog away
        // while the job is still finishing its output.
        _dialog.setAutoClose(false);
        _dialog.setAutoReset(false);
        _dialog.setValue(0);
    }
    void rendering(int done)
    {
        // `done` counts finished pages, so the page in work is one further: with 2 of 5 done the
        // label reads "Printing page 3 of 5...".
        _dialog.setLabelText(QStringLiteral("Printing page %1 of %2...").arg(done + 1).arg(_total));
    }
    void printed(int done) { _dialog.setValue(done); }
    QProgressDialog &dialog() { return _dialog; }

private:
    QProgressDialog _dialog;
    int _total;
};
} // namespace

PagePrinter::PagePrinter(DocumentSession &session, QWidget *parent)
    : _session(session)
    , _parent(parent)
{
}

// Gives print and preview the same start: A4 portrait with the current page as range, which stands
// until the user chooses otherwise.
std::unique_ptr<QPrinter> PagePrinter::make_printer()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPrintRange(QPrinter::CurrentPage);
    return printer;
}

// Returns page numbers counted from 1, in printing order. A range other than all pages or from-to
// falls back to the current page. The preview relies on this giving the same list each time for
// the same settings, since sheets and pages are paired by position.
QList<int> PagePrinter::chosen_pages(const QPrinter &printer, int current_page, int total_pages)
{
    QList<int> pages;
    int first = current_page;
    int last = current_page;
    if (printer.printRange() == QPrinter::AllPages) {
        first = 1;
        last = total_pages;
    } else if (printer.printRange() == QPrinter::PageRange) {
        // Zero means that end of the range was not set. In a 10-page document 3 to 12 gives 3 to
        // 10, and 12 to 15 gives first 12 and last 10, so the loop adds nothing and print_pages()
        // reports an error.
        first = printer.fromPage() > 0 ? std::max(1, printer.fromPage()) : 1;
        last = printer.toPage() > 0 ? std::min(total_pages, printer.toPage()) : total_pages;
    }
    for (int page = first; page <= last; ++page)
        pages.append(page);
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

double PagePrinter::raster_scale(const QSizeF &page_points, const QSizeF &page_pixels, double device_dpi,
                                 double max_dpi)
{
    // A page without a size would divide by zero below; such a page is rendered at one pixel a
    // point.
    if (page_points.width() <= 0 || page_points.height() <= 0)
        return 1.0;
    // Pixels per point at which the whole page fits. A page of 600 x 800 points on 5000 x 7000
    // pixels gives min(8.33, 8.75) = 8.33.
    const double fit = std::min(page_pixels.width() / page_points.width(),
                                page_pixels.height() / page_points.height());
    // Lowers the scale on fine devices to save memory and time: at 600 dpi with a limit of 300 the
    // cap is 0.5, so 8.33 becomes 4.17. draw_centred() enlarges the image again to fill the paper.
    const double cap = device_dpi > max_dpi ? max_dpi / device_dpi : 1.0;
    return fit * cap;
}

void PagePrinter::draw_centred(QPainter &painter, const QSizeF &page_size, const QImage &image)
{
    const QRect image_rect(0, 0, image.width(), image.height());
    if (image_rect.isEmpty())
        return;
    const QRectF page(QPointF(0, 0), page_size);
    // The smaller ratio keeps the proportions and the whole image on the paper: 1000 x 1000 pixels
    // on 500 x 800 gives 0.5, leaving bands above and below.
    const double scale = std::min(page.width() / image_rect.width(), page.height() / image_rect.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Painter transformations act on the image in reverse order: its centre moves to the origin,
    // it is scaled there, then it moves to the middle of the page.
    painter.translate(page.center());
    painter.scale(scale, scale);
    painter.translate(-QPointF(image_rect.center()));
    painter.drawImage(image_rect, image);
    // One painter serves all pages of a job, so the transformation must be undone or it would add
    // up on the next page.
    painter.restore();
}

bool PagePrinter::renders_afresh() const
{
    // Only the GUI thread replaces the engine handle, so a look needs no lock.
    return FULL_ENGINE_AVAILABLE() && _session.document().engineDocument();
}

// Gives the document as it stands with its unsaved edits, so that print and preview show them.
// Without edits the session's own source is used and no work is done.
std::shared_ptr<const DocumentSource> PagePrinter::source_with_changes() const
{
    std::shared_ptr<const DocumentSource> source = _session.source();
    if (!_session.changes().hasUnsavedChanges())
        return source;
    // The task writes to a local through a reference, so this relies on run() returning only after
    // the task has ended.
    BackgroundTask::run([&] { source = _session.sourceWithChanges(source); });
    return source;
}

// Fills `error` when the result is Failed. The other outcomes need no text, as report_outcome()
// has its own for them.
PagePrinter::Outcome PagePrinter::print_pages(QPrinter *printer, QString *error)
{
    if (!renders_afresh())
        return print_page_on_screen(printer, error);
    const QList<int> pages = chosen_pages(*printer, _session.currentPage(), _session.pageCount());
    if (pages.isEmpty()) {
        *error = QStringLiteral("The chosen pages are not in this document");
        return Outcome::Failed;
    }
    // While a preview is drawn, the printer paints into pictures, although it may still be set to
    // a PDF file. Testing this first keeps a preview from writing that file.
    const bool previewing = printer->paintEngine() && printer->paintEngine()->type() == QPaintEngine::Picture;
    if (!previewing && printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return write_pdf_file(printer, pages, error);
    return print_fresh_pages(printer, pages, error);
}

PagePrinter::Outcome PagePrinter::write_pdf_file(QPrinter *printer, const QList<int> &pages, QString *error)
{
    // A PDF file gets the pages themselves, copied with their own fonts and
    // images onto the chosen paper: sharp at any zoom, small and quick to
    // write. A page that cannot be copied goes in as a raster.
    const QPageLayout layout = printer->pageLayout();
    // The paper and its printable area are in points, the unit of PDF pages, so they do not depend
    // on the printer's resolution.
    PdfPrintFileJob job;
    job.paper = layout.fullRectPoints().size();
    job.area = layout.paintRectPoints();
    job.annotations = _print_annotations;
    // A printer without a usable resolution gets the limit itself. This matters for pages that go
    // in as rasters.
    job.raster_dpi = std::min(printer->resolution() > 0 ? double(printer->resolution()) : MAX_FILE_RASTER_DPI,
                              MAX_FILE_RASTER_DPI);
    // The engine counts pages from 0, while the user and the messages count from 1; the callbacks
    // below add the 1 back.
    for (const int page : pages)
        job.page_indexes.append(page - 1);
    const QString target = printer->outputFileName();
    // The job writes to a temporary path and the target is replaced by commit() after success.
    // This route does not set _output_started, so report_outcome() does not remove a file that was
    // there before.
    PrintFileTarget file(target);
    job.path = file.temporaryPath();

    QWidget *progress_parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : _parent;
    PrintProgress progress(progress_parent, int(pages.size()));
    // Set on the GUI thread by the Cancel button and read on the worker thread, hence atomic.
    std::atomic<bool> cancelled{false};
    QObject::connect(&progress.dialog(), &QProgressDialog::canceled, [&cancelled] { cancelled.store(true); });
    progress.rendering(0);
    job.page_done = [&](int done) {
        // The progress dialog belongs to the GUI thread. Copying runs far
        // ahead of any screen: each page waits until the dialog has shown
        // it, so a Cancel pressed meanwhile stops the next page.
        QMetaObject::invokeMethod(
            &progress.dialog(),
            [&progress, done, total = pages.size()] {
                progress.printed(done);
                if (done < total)
                    progress.rendering(done);
            },
            Qt::BlockingQueuedConnection);
        // False asks the job to stop.
        return !cancelled.load();
    };
    // Remembers a Yes to All for the rest of this job. Yes for page 4 leaves out that page and
    // asks again at page 7; Yes to All at page 7 drops a failing page 9 without a question.
    bool skip_all = false;
    job.page_failed = [&](int index, const QString &message) {
        if (!skip_all) {
            // The blocking call makes the worker wait for the answer, so the captured references
            // stay valid. It must come from another thread than the dialog's, or it would
            // deadlock.
            QMetaObject::invokeMethod(&progress.dialog(), [&] { skip_all = ask_skip_page(index + 1, message); },
                                      Qt::BlockingQueuedConnection);
        }
        if (!skip_all && !_skip_page)
            return PdfPageFailureChoice::Stop;
        _skipped_pages.append(index + 1);
        return PdfPageFailureChoice::SkipPage;
    };

    bool written = false;
    const std::shared_ptr<const DocumentSource> source = source_with_changes();
    PdfEngine *engine = facilities().full_engine;
    PdfPrintFileResult result;
    // The worker fills `written`, `result` and `error`; they are read here only after run() has
    // returned.
    BackgroundTask::run([&] {
        // A document of its own, opened and used on this thread only.
        std::unique_ptr<PdfEngineDocument> document =
            engine && source ? source->open(engine, error) : nullptr;
        if (!document) {
            if (error->isEmpty())
                *error = QStringLiteral("The PDF engine is not available");
            return;
        }
        written = document->writePrintFile(job, &result, error);
    });
    for (const int index : result.rasterised)
        Logger::warning(QStringLiteral("Page %1 could not be copied into the file; printed as an image").arg(index + 1));
    // A failed commit counts as a failed print, since the finished pages did not reach the file
    // the user chose.
    if (written && !file.commit(error))
        written = false;
    // Success is tested before the cancel flag: a Cancel pressed once the file is complete and in
    // place still ends as Printed.
    if (written)
        return Outcome::Printed;
    if (cancelled.load()) {
        // Stopping may have left an error text, which is no failure to report when the user asked
        // for it.
        error->clear();
        return Outcome::Cancelled;
    }
    return Outcome::Failed;
}

// Must run on the GUI thread. The answer for this page goes into _skip_page, and the return value
// says whether to stop asking; callers need both.
bool PagePrinter::ask_skip_page(int page, const QString &message)
{
    // Yes leaves this page out, Yes to All every page that fails from now
    // on; No (or closing the box) stops the print.
    const QMessageBox::StandardButton answer = UiPrompts::question(
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : _parent, QStringLiteral("Print"),
        QStringLiteral("Page %1 could not be printed:\n%2\n\nLeave it out and print the other pages?")
            .arg(page)
            .arg(message),
        QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No, QMessageBox::Yes);
    _skip_page = answer == QMessageBox::Yes || answer == QMessageBox::YesToAll;
    return answer == QMessageBox::YesToAll;
}

// The route without the full engine: prints the image the view shows, whatever page range was
// chosen.
PagePrinter::Outcome PagePrinter::print_page_on_screen(QPrinter *printer, QString *error)
{
    const QImage image = _session.shownPageImage().toImage();
    if (image.isNull())
        return Outcome::NoPageImage;
    QPainter painter;
    if (!painter.begin(printer)) {
        *error = QStringLiteral("Unable to start the print job");
        return Outcome::Failed;
    }
    // Set once the printer has been opened, because from here on an unfinished output file is the
    // job's own and may be removed.
    _output_started = true;
    draw_centred(painter, printer->pageRect(QPrinter::DevicePixel).size(), image);
    painter.end();
    return Outcome::Printed;
}

// Renders each page to an image and paints it as soon as it is ready. The images are made by
// PageRasterJob, which calls back into draw_page and, for a real print, into the failure rule.
PagePrinter::Outcome PagePrinter::print_fresh_pages(QPrinter *printer, const QList<int> &pages, QString *error)
{
    // The preview keeps every page in memory and needs no printer detail;
    // it draws on the GUI thread, as its picture pages require.
    const bool previewing = printer->paintEngine() && printer->paintEngine()->type() == QPaintEngine::Picture;
    // With a cache the sheets stay empty here, and attach_preview_pages() fills them. Without one,
    // the pages are rendered now at the lower preview resolution.
    if (previewing && _preview_cache)
        return draw_blank_sheets(printer, int(pages.size()), error);
    const QSizeF page_size = printer->pageRect(QPrinter::DevicePixel).size();
    const double device_dpi = printer->resolution();
    const double max_dpi = previewing ? MAX_PREVIEW_DPI : MAX_PRINT_DPI;
    // Worked out for each page from its own size, as pages of one document may differ. The
    // captured values are copies.
    PageRasterJob job(source_with_changes(), pages, [=](const QSizeF &points) {
        return raster_scale(points, page_size, device_dpi, max_dpi);
    });
    job.setAnnotationsDrawn(_print_annotations);

    // Over the preview dialog when printing from it.
    QWidget *progress_parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : _parent;
    PrintProgress progress(progress_parent, int(pages.size()));
    QObject::connect(&progress.dialog(), &QProgressDialog::canceled, &job, &PageRasterJob::cancel);
    progress.rendering(0);
    // Questions about failed pages belong to a real print; a preview sets no rule and asks
    // nothing.
    if (!previewing) {
        bool skip_all = false;
        job.setFailureRule([&](int page, const QString &message) {
            if (!skip_all) {
                QMetaObject::invokeMethod(&progress.dialog(), [&] { skip_all = ask_skip_page(page, message); },
                                          Qt::BlockingQueuedConnection);
            }
            if (!skip_all && !_skip_page)
                return false;
            _skipped_pages.append(page);
            return true;
        });
    }
    QPainter painter;
    int done = 0;
    const auto draw_page = [&](const QImage &image, int) {
        // The printer is opened by the first image that arrives, and a new sheet is started by
        // each later one. So a page left out makes no blank sheet: if page 1 of 3 fails, page 2
        // calls begin() and page 3 newPage().
        if (done == 0 ? !painter.begin(printer) : !printer->newPage()) {
            *error = done == 0 ? QStringLiteral("Unable to start the print job")
                               : QStringLiteral("Unable to start a new page");
            return false;
        }
        _output_started = true;
        draw_centred(painter, page_size, image);
        ++done;
        // The progress dialog belongs to the GUI thread.
        QMetaObject::invokeMethod(&progress.dialog(), [&progress, done, total = pages.size()] {
            progress.printed(done);
            if (done < total)
                progress.rendering(done);
        });
        return true;
    };

    bool completed = false;
    const auto print_all = [&](bool rendered_elsewhere) {
        // run() is for drawing on the GUI thread with rendering elsewhere, runHere() for doing
        // both on the calling thread. The painter is ended in the same call, thus on the thread
        // that began it.
        completed = rendered_elsewhere ? job.run(draw_page) : job.runHere(draw_page);
        if (painter.isActive())
            painter.end();
    };
    if (previewing) {
        print_all(true);
    } else {
        // Writing a print-resolution image out takes long; a printer may be
        // painted on from another thread, so none of it holds up the GUI.
        BackgroundTask::run([&] { print_all(false); });
    }
    // The job can complete with nothing drawn when every page failed and was left out; the printer
    // was then never opened.
    if (completed && done == 0) {
        *error = QStringLiteral("None of the pages could be printed");
        return Outcome::Failed;
    }
    if (completed)
        return Outcome::Printed;
    // An error set by draw_page outranks a cancel, so a printer fault is reported even if Cancel
    // was pressed too.
    if (job.wasCancelled() && error->isEmpty())
        return Outcome::Cancelled;
    // Keeps the text from draw_page, which names the cause, and asks the job only when there is
    // none.
    if (error->isEmpty())
        *error = job.errorString();
    return Outcome::Failed;
}

PagePrinter::Outcome PagePrinter::draw_blank_sheets(QPrinter *printer, int sheets, QString *error)
{
    // The preview lays out one sheet a page; the pages on them are drawn
    // from the preview's cache as they come into view.
    QPainter painter;
    if (!painter.begin(printer)) {
        *error = QStringLiteral("Unable to start the print job");
        return Outcome::Failed;
    }
    // begin() already provides the first sheet, so the loop starts at 1: three sheets take two
    // newPage() calls.
    for (int sheet = 1; sheet < sheets; ++sheet)
        printer->newPage();
    painter.end();
    return Outcome::Printed;
}

// Runs after the preview has laid out its sheets and puts a page item on each. Without the
// expected view, scene or cache it does nothing and the sheets stay blank.
void PagePrinter::attach_preview_pages(QPrintPreviewWidget &preview, const QPrinter &printer)
{
    auto *view = preview.findChild<QGraphicsView *>();
    if (!view || !view->scene() || !_preview_cache)
        return;
    QList<QGraphicsItem *> sheets;
    // Top-level items are taken as the sheets. One sheet that already has its page ends the whole
    // call, since pages are attached to all sheets in one go and a second pass would double them.
    for (QGraphicsItem *item : view->scene()->items()) {
        if (item->parentItem() || item->type() == PreviewPageItem::Type)
            continue;
        // Already carries its page (the preview was only zoomed or moved).
        for (QGraphicsItem *child : item->childItems()) {
            if (child->type() == PreviewPageItem::Type)
                return;
        }
        sheets.append(item);
    }
    // The preview's reading order: rows top down, left to right in a row.
    std::sort(sheets.begin(), sheets.end(), [](const QGraphicsItem *a, const QGraphicsItem *b) {
        // The scene does not list items in reading order, but the pairing below goes by position,
        // so the n-th sheet must be the n-th chosen page.
        return a->pos().y() != b->pos().y() ? a->pos().y() < b->pos().y() : a->pos().x() < b->pos().x();
    });
    const QList<int> pages = chosen_pages(printer, _session.currentPage(), _session.pageCount());
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    const double max_scale = printer.resolution() > MAX_PREVIEW_DPI ? MAX_PREVIEW_DPI / printer.resolution() : 1.0;
    // Stops at the shorter list, in case the sheets and the chosen pages differ in number.
    for (qsizetype i = 0; i < sheets.size() && i < pages.size(); ++i) {
        QList<int> neighbours;
        // Pages likely to be looked at soon: the next, the previous, then the one after next. For
        // the first of five pages the previous one falls away, leaving the second and third.
        for (const qsizetype near : {i + 1, i - 1, i + 2}) {
            if (near >= 0 && near < pages.size())
                neighbours.append(pages[near]);
        }
        new PreviewPageItem(*_preview_cache, pages[i], area, max_scale, neighbours, sheets[i]);
    }
}

// Asks for the settings, prints, then reports. Trouble while setting up ends here with its own
// box, while trouble during printing goes through report_outcome().
void PagePrinter::print_document()
{
    if (!require_open_document(_session, _parent))
        return;
    std::unique_ptr<QPrinter> printer;
    try {
        printer = make_printer();
        QPrintDialog dialog(printer.get(), _parent);
        dialog.setWindowTitle(QStringLiteral("Print Document"));
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                          | QAbstractPrintDialog::PrintSelection | QAbstractPrintDialog::PrintCurrentPage);
        // The upper limit stays at 1 or more, so the dialog gets a valid range even for a page
        // count of 0.
        dialog.setMinMax(1, std::max(1, _session.pageCount()));
        auto *options = new QWidget;
        options->setWindowTitle(QStringLiteral("Annotations"));
        auto *annotations = new QCheckBox(QStringLiteral("Print annotations"), options);
        annotations->setObjectName(QStringLiteral("print_annotations"));
        annotations->setChecked(true);
        (new QVBoxLayout(options))->addWidget(annotations);
        dialog.setOptionTabs({options});
        if (UiPrompts::exec(&dialog) != QDialog::Accepted)
            return;
        // Read while the dialog still exists, because the dialog owns the option tab and its check
        // box. A cancelled dialog leaves the previous choice as it was.
        _print_annotations = annotations->isChecked();
    } catch (const std::exception &caught) {
        Logger::error(QStringLiteral("Print setup failed: %1").arg(failure_text(caught)));
        UiPrompts::critical(_parent, QStringLiteral("Print Failed"),
                            QStringLiteral("Unable to set up print parameters:\n%1").arg(failure_text(caught)));
        return;
    }

    _session.showBusy(QStringLiteral("Preparing to print..."));
    // Failed from the start, so an exception in print_pages() is reported as a failure with the
    // exception's text.
    Outcome outcome = Outcome::Failed;
    QString error;
    try {
        outcome = print_pages(printer.get(), &error);
    } catch (const std::exception &caught) {
        error = failure_text(caught);
    }
    report_outcome(outcome, *printer, error);
}

void PagePrinter::report_outcome(Outcome outcome, const QPrinter &printer, const QString &error)
{
    // What a job that did not finish wrote is no document: it goes. A file
    // the job never opened is left as it was.
    const QString file = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    // Both conditions count: a finished file stays, and so does an older file of that name when
    // the job stopped before opening the printer.
    if (outcome != Outcome::Printed && _output_started && !file.isEmpty())
        QFile::remove(file);
    switch (outcome) {
    case Outcome::Printed:
        _session.showStatus(QStringLiteral("Print job sent"));
        if (file.isEmpty())
            UiPrompts::information(_parent, QStringLiteral("Print"),
                                   QStringLiteral("Print job has been sent to the printer")
                                       + left_out_text(_skipped_pages));
        else
            UiPrompts::information(_parent, QStringLiteral("Print"),
                                   QStringLiteral("Printed to file:\n%1").arg(QDir::toNativeSeparators(file))
                                       + left_out_text(_skipped_pages));
        break;
    case Outcome::NoPageImage:
        // Nothing is being prepared any more while the box says why.
        _session.showIdle();
        UiPrompts::warning(_parent, QStringLiteral("Print Failed"), QStringLiteral("Unable to get current page content"));
        break;
    case Outcome::Cancelled:
        Logger::info(QStringLiteral("Printing cancelled"));
        break;
    case Outcome::Failed:
        Logger::error(QStringLiteral("Error during printing: %1").arg(error));
        _session.showIdle();
        UiPrompts::critical(_parent, QStringLiteral("Print Failed"),
                            QStringLiteral("Error during printing:\n%1").arg(error));
        break;
    }
    _session.showIdle();
    // Comes after showIdle(), so that the message is the last thing put in the status line.
    if (outcome == Outcome::Cancelled)
        _session.showStatus(QStringLiteral("Printing cancelled"));
}

QSize PagePrinter::preview_opening_size(const QSize &toolbar_hint, const QRect &available)
{
    // The toolbar's own width plus the dialog's margins; most of the
    // screen's height, so a whole page shows large.
    constexpr int margins = 24;
    // A toolbar of 900 on a screen of 1920 x 1080 gives 924 x 972. A toolbar of 1100 on a screen
    // 1024 wide asks for 1124 and is cut to 1024.
    const int width = std::max(800, toolbar_hint.width() + margins);
    const int height = std::max(600, available.height() * 9 / 10);
    // Without a known screen there is nothing to cut to; the height is then 600, as nine tenths of
    // 0 is less.
    if (available.isEmpty())
        return {width, height};
    return {std::min(width, available.width()), std::min(height, available.height())};
}

void PagePrinter::print_preview()
{
    if (!require_open_document(_session, _parent))
        return;
    try {
        // Declared before the dialog and so destroyed after it; the dialog and the handlers
        // connected below keep using this printer.
        std::unique_ptr<QPrinter> printer = make_printer();
        QPrintPreviewDialog dialog(printer.get(), _parent);
        dialog.setWindowTitle(QStringLiteral("Print Preview"));
        dialog.setMinimumSize(800, 600);
        // Qt sends this signal both to draw the preview and to print from its Print button, so
        // print_pages() must tell the two apart by the paint engine.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [this](QPrinter *preview_printer) { print_preview_page(preview_printer); });
        // Everything is added before exec(), so the first drawing of the preview already finds the
        // range and the cache.
        add_preview_range(dialog, *printer);
        add_preview_cache(dialog, *printer);
        fit_preview_to_toolbar(dialog);
        if (UiPrompts::exec(&dialog) == QDialog::Accepted)
            _session.showStatus(QStringLiteral("Print preview closed"));
    } catch (const std::exception &caught) {
        Logger::error(QStringLiteral("Print preview failed: %1").arg(failure_text(caught)));
        UiPrompts::critical(_parent, QStringLiteral("Print Preview Failed"),
                            QStringLiteral("Unable to show print preview:\n%1").arg(failure_text(caught)));
    }
}

void PagePrinter::add_preview_range(QPrintPreviewDialog &dialog, QPrinter &printer)
{
    // Pages rendered afresh can be chosen; otherwise the one page on screen
    // is all there is to print.
    auto *layout = qobject_cast<QBoxLayout *>(dialog.layout());
    auto *preview = dialog.findChild<QPrintPreviewWidget *>();
    // The row is an extra: if the dialog is not built as expected, the preview works on without
    // it.
    if (!renders_afresh() || !layout || !preview)
        return;
    auto *range = new PreviewPageRange(printer, _session.currentPage(), _session.pageCount(), &dialog);
    // A row of its own under the toolbar, which keeps its width.
    layout->insertWidget(1, range);
    QObject::connect(range, &PreviewPageRange::rangeChanged, preview, &QPrintPreviewWidget::updatePreview);
}

void PagePrinter::add_preview_cache(QPrintPreviewDialog &dialog, QPrinter &printer)
{
    // Pages rendered afresh come from a cache of the pages in view, so a
    // preview of every page of a book holds a few of them at a time.
    auto *preview = dialog.findChild<QPrintPreviewWidget *>();
    if (!renders_afresh() || !preview)
        return;
    // The source is taken once, when the preview opens, and the dialog owns the cache.
    _preview_cache = new PreviewPageCache(source_with_changes(), PreviewPageCache::DEFAULT_BUDGET, &dialog);
    // Each new layout of the preview brings fresh sheets without pages, so the pages are attached
    // again on this signal.
    QObject::connect(preview, &QPrintPreviewWidget::previewChanged, &dialog,
                     [this, preview, &printer] { attach_preview_pages(*preview, printer); });
}

void PagePrinter::fit_preview_to_toolbar(QPrintPreviewDialog &dialog)
{
    auto *toolbar = dialog.findChild<QToolBar *>();
    if (!toolbar)
        return;
    // The window's roomy button padding and spacing would make the
    // preview's many small tool buttons wider than most screens.
    toolbar->setStyleSheet(QStringLiteral("QToolBar { spacing: 2px; padding: 2px; } "
                                          "QToolButton { padding: 2px; min-height: 24px; }"));
    toolbar->setIconSize(QSize(20, 20));
    // Applies the style sheet now; otherwise the size hint below could still be that of the wider
    // buttons.
    dialog.ensurePolished();
    // Takes the parent's screen, then the primary one, and failing both an empty rectangle, which
    // preview_opening_size() accepts.
    const QScreen *screen = _parent && _parent->screen() ? _parent->screen() : QGuiApplication::primaryScreen();
    dialog.resize(preview_opening_size(toolbar->sizeHint(), screen ? screen->availableGeometry() : QRect()));
}

void PagePrinter::print_preview_page(QPrinter *printer)
{
    // Must come before print_pages(), which can let the preview repaint while it works.
    hide_previous_preview_pages(printer);
    try {
        QString error;
        // A missing page image leaves the preview one blank page.
        if (print_pages(printer, &error) == Outcome::Failed)
            throw std::runtime_error(error.toStdString());
    } catch (const std::exception &caught) {
        // Returned errors and exceptions both end in the log, and no standard exception passes on
        // into the Qt code that sent the signal.
        Logger::error(QStringLiteral("Print preview rendering failed: %1").arg(failure_text(caught)));
    }
}

void PagePrinter::hide_previous_preview_pages(QPrinter *printer)
{
    // Drawing the preview again (another range, orientation or page setup)
    // discards the pages the preview still shows, and rendering lets the
    // preview repaint meanwhile: its old pages are hidden first, so nothing
    // paints a discarded page.
    if (!printer->paintEngine() || printer->paintEngine()->type() != QPaintEngine::Picture)
        return;
    // A real print from the preview dialog has returned above, so the pages on show stay visible
    // during it.
    QList<QPrintPreviewWidget *> previews;
    if (_parent) {
        previews = _parent->findChildren<QPrintPreviewWidget *>();
    } else {
        // A preview without a parent is a window of its own.
        for (QWidget *top : QApplication::topLevelWidgets())
            previews += top->findChildren<QPrintPreviewWidget *>();
    }
    for (QPrintPreviewWidget *preview : previews) {
        for (QGraphicsView *view : preview->findChildren<QGraphicsView *>()) {
            if (!view->scene())
                continue;
            // Hiding is enough, as the preview builds new items for the new pages.
            for (QGraphicsItem *item : view->scene()->items())
                item->hide();
        }
    }
}
