// Printing, print preview, image export, clipboard copy, rotation and the
// properties dialog, through the real main window, headless. Printed PDFs
// are checked with MuPDF's own command-line tool.

#include "support/PageOnScreen.h"
#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"
#include "support/WindowTestFixture.h"

#include "app/window/TarvikPDFReader.h"
#include "document/DocumentSource.h"
#include "document/PDFDocument.h"
#include "tools/DocumentPropertiesDialog.h"
#include "tools/ImageFileWriter.h"
#include "tools/OutputFileNames.h"
#include "tools/PagePrinter.h"
#include "tools/PageRasterJob.h"
#include "tools/PreviewPageRange.h"
#include "view/PDFView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QSpinBox>
#include <QToolBar>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsView>
#include <QImageReader>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

// Test data columns hold their values as QVariant, so these types must be declared as metatypes
// before addColumn() and QFETCH can use them.
Q_DECLARE_METATYPE(EngineMode)
Q_DECLARE_METATYPE(QPrinter::PrintRange)

namespace {
// One image as MuPDF places it on a printed page: its rectangle in points
// (y down from the top of the paper) and its size in pixels.
struct PlacedImage
{
    QRectF rect;
    QSize pixels;
};

// One page of a printed file: the paper size in points and the images drawn on it, in drawing
// order. An empty list means that the page holds no raster image.
struct PrintedPage
{
    QSizeF media;
    QList<PlacedImage> images;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the text of one page of `pdf`, where `page` counts from 1 within that file and not
// within the document it was printed from. When mutool does not finish, the marker text comes back
// instead, so the caller's comparison fails with a readable reason.
QString mutoolText(const QString &pdf, int page)
{
    QProcess mutool;
    mutool.start(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                            QStringLiteral("txt"), QStringLiteral("-o"), QStringLiteral("-"), pdf,
                                            QString::number(page)});
    if (!mutool.waitForFinished(60000))
        return QStringLiteral("<mutool did not finish>");
    QString text = QString::fromUtf8(mutool.readAllStandardOutput());
    // mutool closes the page's text with a form feed and a newline; both are cut so that only the
    // page's own text is compared.
    if (text.endsWith(QStringLiteral("\f\n")))
        text.chop(2);
    return text;
}

// Picks the quoted value of one attribute out of a tag: for mediabox in <page mediabox="0 0 595
// 842"> it gives "0 0 595 842". The word boundary keeps linewidth from matching width. A missing
// attribute gives an empty string, which the callers' number conversions turn into 0.
QString attribute(const QString &tag, const QString &name)
{
    const QRegularExpression pattern(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name));
    return pattern.match(tag).captured(1);
}

// Lists the pages of a printed file with the images on each, from the drawing commands that mutool
// trace prints as tags. The tags are read in order: a page tag opens a new entry and each image
// tag after it belongs to that entry. A failed or unfinished run gives an empty list, which the
// callers' page count checks catch.
QList<PrintedPage> traceImages(const QString &pdf)
{
    QProcess mutool;
    mutool.start(QStringLiteral("mutool"), {QStringLiteral("trace"), pdf});
    if (!mutool.waitForFinished(120000) || mutool.exitCode() != 0)
        return {};
    const QString trace = QString::fromUtf8(mutool.readAllStandardOutput());
    QList<PrintedPage> pages;
    static const QRegularExpression tags(QStringLiteral("<(page|fill_image)\\b[^>]*>"));
    for (const QRegularExpressionMatch &match : tags.globalMatch(trace)) {
        const QString tag = match.captured(0);
        if (match.captured(1) == QStringLiteral("page")) {
            // The box is left, top, right, bottom, so the paper size is the difference of the
            // corners and holds even when the box does not start at 0.
            const QStringList box = attribute(tag, QStringLiteral("mediabox")).split(QLatin1Char(' '));
            pages.append({QSizeF(box.value(2).toDouble() - box.value(0).toDouble(),
                                 box.value(3).toDouble() - box.value(1).toDouble()),
                          {}});
            continue;
        }
        // An image belongs to the page tag before it; without one, last() below would be called on
        // an empty list.
        if (pages.isEmpty())
            continue;
        const QStringList m = attribute(tag, QStringLiteral("transform")).split(QLatin1Char(' '));
        // The unit square, carried onto the page.
        const double a = m.value(0).toDouble(), d = m.value(3).toDouble();
        const double e = m.value(4).toDouble(), f = m.value(5).toDouble();
        // The matrix is a b c d e f, and only scale and offset are used, which suits images placed
        // without rotation: "200 0 0 300 50 60" gives a 200 x 300 rectangle at (50, 60). A
        // negative scale puts the second corner left of or above the first, which normalized()
        // sets right.
        const QRectF rect = QRectF(QPointF(e, f), QPointF(e + a, f + d)).normalized();
        pages.last().images.append({rect, QSize(attribute(tag, QStringLiteral("width")).toInt(),
                                                attribute(tag, QStringLiteral("height")).toInt())});
    }
    return pages;
}

// Occupies every thread of the view's pool, so no page image arrives until
// it is released.
class PoolBlocker
{
public:
    // Starts one task per pool thread and returns only when all of them are running. From then on,
    // newly queued work has to wait until release(). Tasks already in the pool must finish first,
    // as each thread has to pick up a blocking task.
    explicit PoolBlocker(QThreadPool &pool)
        : _threads(pool.maxThreadCount())
    {
        for (int i = 0; i < _threads; ++i) {
            // The task keeps its own shared pointers to the semaphores and never touches the
            // blocker itself, so it can still wake up after the blocker is gone.
            pool.start([gate = _gate, started = _started] {
                started->release();
                gate->acquire();
            });
        }
        // Without this wait a render queued right after the constructor could still find a free
        // thread.
        _started->acquire(_threads);
    }
    // Lets the tasks go even when a failed check leaves the test early; otherwise the pool's
    // threads would stay blocked.
    ~PoolBlocker() { release(); }
    void release()
    {
        // A test may release by hand and the destructor then calls this again; the flag keeps the
        // permits equal to the number of tasks.
        if (!_released)
            _gate->release(_threads);
        _released = true;
    }

private:
    // Fixed at construction, so release() gives back as many permits as there are waiting tasks
    // even if the pool's thread limit changes later.
    const int _threads;
    // Shared with the tasks, which may outlive the blocker.
    std::shared_ptr<QSemaphore> _gate = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> _started = std::make_shared<QSemaphore>();
    bool _released = false;
};

// Presses Cancel on the first progress dialog that shows.
class CancelOnShow : public QObject
{
public:
    // Limits the filter to one click, and afterwards tells the test whether a progress dialog
    // showed at all.
    bool clicked = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *progress = qobject_cast<QProgressDialog *>(watched);
        if (!clicked && progress && event->type() == QEvent::Show) {
            clicked = true;
            // Queued, so the click lands after the dialog has finished handling its show event.
            // With the dialog as context object, the call is dropped if the dialog is destroyed
            // first.
            QMetaObject::invokeMethod(progress, [progress] {
                QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
            }, Qt::QueuedConnection);
        }
        // The event is passed on and not swallowed, so the dialog still shows as usual.
        return QObject::eventFilter(watched, event);
    }
};

// A Letter page shown turned a quarter right: lying on its side, with its
// top-left corner at the top right.
bool shownTurnedRight(const PDFView &view)
{
    const QRectF page = shownPageRect(view);
    // The page's own top-left corner, mapped to where it is on screen. The sideways shape alone
    // would also fit a left turn, which puts this corner at the bottom left. One pixel of
    // difference is allowed for rounding.
    const QPointF corner = view.viewportPositionOf(view.currentPage(), QPointF(0, 0));
    return page.width() > page.height() && std::abs(corner.x() - page.right()) <= 1
           && std::abs(corner.y() - page.top()) <= 1;
}

} // namespace

// Runs each command on a real window and checks what the user would get: the boxes shown, the
// status text and the files written. The fixture supplies `window`, `path()` and `prompts`. The
// answers to dialogs are set in `prompts` before a command runs, and afterwards its records hold
// the dialogs and boxes in the order they came up. Tests that need a render to be late hold the
// view's thread pool with a PoolBlocker.
class TestPageTools : public QObject, private WindowTestFixture
{
    Q_OBJECT

private:
    // A window in `mode` showing the first page of a new `pages`-page file.
    TarvikPDFReader &openDocument(EngineMode mode, int pages = 3, const QString &name = QStringLiteral("doc.pdf"))
    {
        newWindow(mode);
        FixtureOptions options;
        options.pages = pages;
        window->open_file(writePdf(path(name), options));
        // Past the fit to width that follows an opening, then back to 100 %.
        QTest::qWait(150);
        // The first render must be in before the zoom changes, and the second wait covers the
        // render that the new zoom starts.
        waitForPage();
        window->pdf_view->setZoomFactor(1.0);
        waitForPage();
        // Drops whatever opening the file recorded, so tests can count records from 0 for their
        // own command.
        prompts->clear();
        return *window;
    }
    // Waits until the file is loaded, no render is running and a page image exists. All three are
    // needed: right after a zoom change, for instance, the old image is still there while the new
    // one renders.
    void waitForPage()
    {
        QTRY_VERIFY_WITH_TIMEOUT(window->is_pdf_loaded && !window->pdf_view->isRendering()
                                     && !window->pdf_view->currentPixmap().isNull(),
                                 20000);
    }
    // Accepts the print dialog, sending the job to `pdf` with these choices.
    void answerPrintDialog(const QString &pdf, int resolution, QPrinter::PrintRange range, int from = 0, int to = 0)
    {
        prompts->dialog_results = {QDialog::Accepted};
        // Captured by value because the callback runs later, inside print_document(), when this
        // helper has returned and its arguments are gone.
        prompts->on_dialog = [=](QDialog *dialog) {
            auto *print_dialog = qobject_cast<QPrintDialog *>(dialog);
            QVERIFY(print_dialog);
            QPrinter *printer = print_dialog->printer();
            // The dialog has to open with the current page preselected; this is checked before the
            // test's own choice replaces it.
            QCOMPARE(printer->printRange(), QPrinter::CurrentPage);
            printer->setOutputFileName(pdf);
            printer->setResolution(resolution);
            printer->setPrintRange(range);
            // Qt counts printed pages from 1, so the default 0 and 0 mean that no range is set.
            printer->setFromTo(from, to);
        };
    }

private Q_SLOTS:
    // Qt Test calls this pair around every test function and around each of its data rows, so each
    // row starts from a fresh fixture. If the setup fails, the test itself is not run.
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    // ---- printing ---------------------------------------------------------

    void chosenPages_data()
    {
        QTest::addColumn<QPrinter::PrintRange>("range");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("last_first");
        QTest::addColumn<QList<int>>("pages");
        // The rows assume page 3 on screen in a document of 5 pages, the two numbers passed to
        // chosen_pages() below.
        QTest::newRow("current page") << QPrinter::CurrentPage << 0 << 0 << false << QList<int>{3};
        QTest::newRow("selection is the page on screen") << QPrinter::Selection << 0 << 0 << false << QList<int>{3};
        QTest::newRow("all pages") << QPrinter::AllPages << 0 << 0 << false << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("range 2 to 4") << QPrinter::PageRange << 2 << 4 << false << QList<int>{2, 3, 4};
        QTest::newRow("range past the end") << QPrinter::PageRange << 4 << 9 << false << QList<int>{4, 5};
        // Pages 7 to 9 of 5 give an empty list and do not fall back to the last page, unlike 4 to
        // 9, which is cut to 4 and 5.
        QTest::newRow("range wholly past the end") << QPrinter::PageRange << 7 << 9 << false << QList<int>{};
        // The range is given in ascending order as always; only the printer's page order reverses
        // the result.
        QTest::newRow("last page first") << QPrinter::PageRange << 1 << 3 << true << QList<int>{3, 2, 1};
    }
    void chosenPages()
    {
        QFETCH(QPrinter::PrintRange, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, last_first);
        QFETCH(QList<int>, pages);
        QPrinter printer;
        printer.setPrintRange(range);
        printer.setFromTo(from, to);
        printer.setPageOrder(last_first ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        QCOMPARE(PagePrinter::chosen_pages(printer, 3, 5), pages);
    }

    void rasterScaleFillsThePageUpToTheCap_data()
    {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("scale");
        // A page twice as wide as tall fills the width; a tall one the height.
        QTest::newRow("wide page at 300 dpi") << QSizeF(400, 200) << 300.0 << 10.0;
        // The smaller of the two ratios wins: 4000 / 200 = 20 for the width, 6000 / 1000 = 6 for
        // the height. In the row above they are 10 and 30.
        QTest::newRow("tall page at 300 dpi") << QSizeF(200, 1000) << 300.0 << 6.0;
        // The same page fits at 10.0 as before; asking for twice the capped resolution brings that
        // down to 5.0.
        QTest::newRow("1200 dpi halved to the cap") << QSizeF(400, 200) << 1200.0 << 5.0;
    }
    void rasterScaleFillsThePageUpToTheCap()
    {
        QFETCH(QSizeF, points);
        QFETCH(double, dpi);
        QFETCH(double, scale);
        // Into a printable area of 4000 x 6000 device pixels.
        QCOMPARE(PagePrinter::raster_scale(points, QSizeF(4000, 6000), dpi, PagePrinter::MAX_PRINT_DPI), scale);
    }

    void printWithoutDocumentOnlyWarns()
    {
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        // Neither command may get as far as a dialog, so two calls leave exactly two warnings.
        w.print_document();
        w.print_preview();
        QCOMPARE(prompts->records.size(), 2);
        for (const PromptRecord &record : prompts->records) {
            QCOMPARE(record.kind, PromptRecord::Kind::Warning);
            QCOMPARE(record.title, QStringLiteral("Info"));
            QCOMPARE(record.text, QStringLiteral("Please open a PDF file first"));
        }
    }

    // Printing to a PDF file writes the chosen pages themselves, as vector
    // pages on A4: their text stays text, and the file is small.
    void printToFileWritesTheChosenPages_data()
    {
        QTest::addColumn<QPrinter::PrintRange>("range");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("printed");
        QTest::newRow("current page") << QPrinter::CurrentPage << 0 << 0 << QList<int>{3};
        QTest::newRow("all pages") << QPrinter::AllPages << 0 << 0 << QList<int>{1, 2, 3, 4};
        QTest::newRow("pages 2 to 3") << QPrinter::PageRange << 2 << 3 << QList<int>{2, 3};
    }
    void printToFileWritesTheChosenPages()
    {
        QFETCH(QPrinter::PrintRange, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, printed);
        TarvikPDFReader &w = openDocument(EngineMode::Full, 4);
        // Page 3 is on screen so that "current page" cannot be confused with the first page.
        QVERIFY(w.pdf_view->goToPage(3));
        waitForPage();
        const QString pdf = path(QStringLiteral("printed.pdf"));
        answerPrintDialog(pdf, 1200, range, from, to);

        w.print_document();

        // First the print dialog, then the box that reports the file; nothing else may come up.
        QCOMPARE(prompts->records.size(), 2);
        QCOMPARE(prompts->records[0].title, QStringLiteral("Print Document"));
        QCOMPARE(prompts->records[1].kind, PromptRecord::Kind::Information);
        QCOMPARE(prompts->records[1].title, QStringLiteral("Print"));
        QCOMPARE(prompts->records[1].text, QStringLiteral("Printed to file:\n") + pdf);
        QCOMPARE(w.status_label->text(), QStringLiteral("Ready"));

        const QList<PrintedPage> pages = traceImages(pdf);
        QCOMPARE(pages.size(), printed.size());
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // A4 is 210 x 297 mm, or about 595.3 x 841.9 points; one point of difference is
            // allowed for rounding.
            QVERIFY2(std::abs(pages[i].media.width() - 595.3) < 1 && std::abs(pages[i].media.height() - 841.9) < 1,
                     "A4 portrait paper");
            // An image here would mean that the page was sent as a picture and not as vector
            // content, whatever the resolution asked for.
            QVERIFY(pages[i].images.isEmpty());
            // Position i + 1 in the printed file holds source page printed[i]: for pages 2 to 3,
            // the first printed page reads "Page 2".
            QCOMPARE(mutoolText(pdf, int(i) + 1).trimmed(), QStringLiteral("Page %1").arg(printed[i]));
        }
    }

    // Cancel while a job prints to a file: the partial file goes and the
    // status bar says so.
    void cancelledPrintToFileLeavesNoFile()
    {
        newWindow(EngineMode::Full);
        FixtureOptions options;
        // The job has to outlast the delay before a progress dialog shows, hence many pages with
        // heavy content. With a short job the dialog might never appear and there would be nothing
        // to cancel.
        options.pages = 300;
        options.busy_operations = 1000;
        window->open_file(writePdf(path(QStringLiteral("slow.pdf")), options));
        waitForPage();
        prompts->clear();
        const QString pdf = path(QStringLiteral("cancelled.pdf"));
        answerPrintDialog(pdf, 150, QPrinter::AllPages);
        // Cancel from the progress dialog as soon as it shows.
        CancelOnShow canceller;
        // The dialog is created inside print_document(), out of the test's reach. A filter on the
        // application object sees the events of every widget in this thread, including that one.
        qApp->installEventFilter(&canceller);
        window->print_document();
        qApp->removeEventFilter(&canceller);

        QCOMPARE(prompts->records.size(), 1); // the print dialog, no box after it
        // Proves that the job ended through the click and not for some other reason.
        QVERIFY(canceller.clicked);
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(window->status_label->text(), QStringLiteral("Printing cancelled"));
    }

    void printInVirtualModeSendsThePlaceholderOnce()
    {
        TarvikPDFReader &w = openDocument(EngineMode::Virtual, 4);
        const QString pdf = path(QStringLiteral("printed.pdf"));
        // All four pages are asked for, yet one page with one image is expected, since virtual
        // mode has only its placeholder to print.
        answerPrintDialog(pdf, 300, QPrinter::AllPages);
        w.print_document();
        QCOMPARE(prompts->last().title, QStringLiteral("Print"));
        const QList<PrintedPage> pages = traceImages(pdf);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].images.size(), 1);
        // These are the image's own pixels, not its size on paper, so the 300 dpi setting does not
        // change them.
        QCOMPARE(pages[0].images[0].pixels, QSize(800, 1000));
    }

    void printBeforeTheFirstImageFails()
    {
        TarvikPDFReader &w = newWindow(EngineMode::Basic);
        // Must be in place before the file opens; otherwise the first render could finish before
        // the print starts.
        PoolBlocker blocker(w.pdf_view->thread_pool);
        w.open_file(writePdf(path(QStringLiteral("doc.pdf"))));
        QVERIFY(w.pdf_view->currentPixmap().isNull());
        prompts->clear();
        const QString pdf = path(QStringLiteral("printed.pdf"));
        answerPrintDialog(pdf, 300, QPrinter::CurrentPage);
        // Behind the failure box the status no longer says the print is coming.
        QString status_behind_box;
        // Runs while the warning is being shown, the only moment at which the status text behind
        // the box can be read. The check at the end sees just the final text.
        prompts->on_prompt = [&](const PromptRecord &record) {
            if (record.kind == PromptRecord::Kind::Warning)
                status_behind_box = w.status_label->text();
        };
        w.print_document();
        // The callback refers to local variables of this test, so it is taken out before they go
        // out of scope.
        prompts->on_prompt = nullptr;
        QCOMPARE(prompts->records.size(), 2);
        QCOMPARE(prompts->last().kind, PromptRecord::Kind::Warning);
        QCOMPARE(prompts->last().title, QStringLiteral("Print Failed"));
        QCOMPARE(prompts->last().text, QStringLiteral("Unable to get current page content"));
        QCOMPARE(status_behind_box, QStringLiteral("Ready"));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(w.status_label->text(), QStringLiteral("Ready"));
    }

    // The print comes from the document on screen, held since it was
    // opened, even when its file has gone from disk meanwhile.
    void printOfAVanishedFilePrintsTheOpenDocument()
    {
        TarvikPDFReader &w = openDocument(EngineMode::Full);
        QVERIFY(QFile::remove(w.current_file));
        const QString pdf = path(QStringLiteral("printed.pdf"));
        answerPrintDialog(pdf, 150, QPrinter::CurrentPage);
        w.print_document();
        // On failure the text of the last box is printed, which gives the reason for the error.
        QVERIFY2(prompts->last().kind != PromptRecord::Kind::Critical, qPrintable(prompts->last().text));
        QVERIFY(QFile::exists(pdf));
    }

    void cancelledPrintDialogChangesNothing()
    {
        TarvikPDFReader &w = openDocument(EngineMode::Full);
        // A marker text: if the cancelled command wrote anything to the status bar, even "Ready",
        // the comparison below would fail.
        w.status_label->setText(QStringLiteral("before"));
        prompts->dialog_results = {QDialog::Rejected};
        w.print_document();
        QCOMPARE(prompts->records.size(), 1);
        QCOMPARE(w.status_label->text(), QStringLiteral("before"));
    }

    void previewShowsTheCurrentPage_data()
    {
        QTest::addColumn<EngineMode>("mode");
        QTest::newRow("full engine") << EngineMode::Full;
        QTest::newRow("virtual mode") << EngineMode::Virtual;
    }
    void previewShowsTheCurrentPage()
    {
        QFETCH(EngineMode, mode);
        TarvikPDFReader &w = openDocument(mode, 3);
        // Stays at -1 if the callback never runs or stops at a failed check, so the count below
        // cannot pass by accident.
        int preview_pages = -1;
        prompts->dialog_results = {QDialog::Accepted};
        prompts->on_dialog = [&](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Print Preview"));
            QVERIFY(qobject_cast<QPrintPreviewDialog *>(dialog));
            QCOMPARE(dialog->minimumSize(), QSize(800, 600));
            auto *preview = dialog->findChild<QPrintPreviewWidget *>();
            QVERIFY(preview);
            // Has the pages painted again at once, so that pageCount() speaks of the finished
            // preview.
            preview->updatePreview();
            preview_pages = preview->pageCount();
        };
        w.print_preview();
        QCOMPARE(preview_pages, 1);
        QCOMPARE(w.status_label->text(), QStringLiteral("Print preview closed"));

        // Printing from the preview sends the same page on: into a file as
        // the page itself with the full engine, else as the page on screen.
        std::unique_ptr<QPrinter> printer = PagePrinter::make_printer();
        const QString pdf = path(QStringLiteral("from-preview.pdf"));
        printer->setOutputFileName(pdf);
        printer->setResolution(150);
        // Called directly with a printer that writes to a file, so the result can be read back
        // without pressing the dialog's Print button.
        w.print_preview_page(printer.get());
        const QList<PrintedPage> pages = traceImages(pdf);
        QCOMPARE(pages.size(), 1);
        // With the full engine the page goes out as vector content and has no images; in virtual
        // mode it is one picture.
        QCOMPARE(pages[0].images.size(), mode == EngineMode::Full ? 0 : 1);
        if (mode == EngineMode::Full)
            QCOMPARE(mutoolText(pdf, 1).trimmed(), QStringLiteral("Page 1"));
    }

    // At its opening size the preview shows its whole toolbar (Page Setup
    // and Print included), and it shows the pages the chosen range prints:
    // the current page first, then all pages or a range.
    void previewOpensWholeAndShowsTheChosenPages()
    {
        TarvikPDFReader &w = openDocument(EngineMode::Full, 5);
        w.resize(1200, 800);
        QVERIFY(w.pdf_view->goToPage(4));
        waitForPage();
        QStringList hidden;
        QList<int> page_counts;
        QSize opened;
        prompts->on_dialog = [&](QDialog *dialog) {
            // The dialog is really shown here because isVisible() is false for all its children
            // until then, and the toolbar gets its final width only on screen.
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            opened = dialog->size();
            auto *toolbar = dialog->findChild<QToolBar *>();
            QVERIFY(toolbar);
            for (QAction *action : toolbar->actions()) {
                QWidget *button = toolbar->widgetForAction(action);
                // Qt hides the buttons that do not fit and moves them to the toolbar's extension
                // menu, so a hidden button means that the dialog opened too narrow. Separators and
                // actions without a widget do not count.
                if (!action->isSeparator() && button && !button->isVisible())
                    hidden << action->text();
            }
            auto *preview = dialog->findChild<QPrintPreviewWidget *>();
            auto *range = dialog->findChild<PreviewPageRange *>();
            QVERIFY(preview && range);
            QVERIFY(range->isVisible());
            const auto shown = [&] {
                // Lets pending events from the last change of range run before the preview is
                // painted and counted.
                QCoreApplication::processEvents();
                preview->updatePreview();
                page_counts << preview->pageCount();
            };
            shown();
            range->choice->setCurrentText(QStringLiteral("All Pages"));
            shown();
            range->choice->setCurrentText(QStringLiteral("Range"));
            // Switching to Range starts at the page on screen, which is page 4 here.
            QCOMPARE(range->first_page->value(), 4);
            range->first_page->setValue(2);
            range->last_page->setValue(3);
            shown();
            // Undoes the show() above, so the dialog does not stay on screen after the callback.
            dialog->hide();
        };
        w.print_preview();
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(", ")));
        QVERIFY(opened.width() >= 800 && opened.height() >= 600);
        // One count for each call of shown(): the current page, all five pages, then pages 2 to 3.
        QCOMPARE(page_counts, (QList<int>{1, 5, 2}));
    }

    void previewOpeningSize_data()
    {
        QTest::addColumn<QSize>("toolbar");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("opened");
        // The width is the toolbar's 1000 plus 24, and the height of 900 stays 100 below the
        // screen's.
        QTest::newRow("toolbar wider than the minimum") << QSize(1000, 40) << QRect(0, 0, 1600, 1000) << QSize(1024, 900);
        // The toolbar needs far less than 800, so the minimum width decides.
        QTest::newRow("narrow toolbar keeps the minimum") << QSize(500, 40) << QRect(0, 0, 1600, 1000) << QSize(800, 900);
        // The toolbar would need more than 1500, but the screen ends at 1024; the height comes to
        // 600, which is both the minimum and the whole screen.
        QTest::newRow("capped to a small screen") << QSize(1500, 40) << QRect(0, 0, 1024, 600) << QSize(1024, 600);
    }
    void previewOpeningSize()
    {
        QFETCH(QSize, toolbar);
        QFETCH(QRect, screen);
        QFETCH(QSize, opened);
        QCOMPARE(PagePrinter::preview_opening_size(toolbar, screen), opened);
    }

    void rasterJobStopsWhenCancelled()
    {
        // No window is made in this test, so the engine mode has to be set by itself before the
        // job opens the file.
        useEngineMode(EngineMode::Full);
        FixtureOptions options;
        options.pages = 5;
        PageRasterJob job(DocumentSource::ofFile(writePdf(path(QStringLiteral("five.pdf")), options)), {1, 2, 3, 4, 5},
                          [](const QSizeF &) { return 0.5; });
        QList<int> delivered;
        const bool completed = job.run([&](const QImage &image, int page) {
            delivered.append(page);
            // A Letter page is 612 points wide, so the scale of 0.5 gives 306 pixels. A wrong
            // width ends the job through the return value without a cancel, and the wasCancelled()
            // check then fails.
            if (image.width() != 306)
                return false;
            // The callback still returns true afterwards, so it is the cancel and not the return
            // value that stops the job.
            job.cancel();
            return true;
        });
        // A cancelled run counts as not completed, even though page 1 was delivered before the
        // stop.
        QVERIFY(!completed);
        QVERIFY(job.wasCancelled());
        QCOMPARE(delivered, QList<int>{1});
    }

    // ---- export, copy, rotation ---------------------------------------------

    void exportNames_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("proposed");
        // Only the part after the last dot is replaced, so "minutes.final" survives.
        QTest::newRow("last extension only") << "minutes.final.pdf" << 3 << "minutes.final_page3.png";
        QTest::newRow("leading dot kept") << ".hidden.pdf" << 1 << ".hidden_page1.png";
        // A dot at the very start does not begin an extension; otherwise the name would shrink to
        // "_page2.png".
        QTest::newRow("only a leading dot") << ".pdf" << 2 << ".pdf_page2.png";
        QTest::newRow("no extension") << "notes" << 12 << "notes_page12.png";
    }
    void exportNames()
    {
        QFETCH(QString, document);
        QFETCH(int, page);
        QFETCH(QString, proposed);
        // The image is proposed in the document's own folder, so the folder part must come through
        // unchanged.
        QCOMPARE(OutputFileNames::page_image(QStringLiteral("/data/folder/") + document, page),
                 QStringLiteral("/data/folder/") + proposed);
    }

    void exportWritesTheChosenFormat_data()
    {
        QTest::addColumn<EngineMode>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");    // chosen in the save dialog
        QTest::addColumn<QString>("written"); // the file's name as written
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("failure"); // the reason given, or empty
        const QString png = QStringLiteral("PNG Image (*.png)");
        const QString jpeg = QStringLiteral("JPEG Image (*.jpg *.jpeg)");
        const QString all = QStringLiteral("All Files (*.*)");
        QTest::newRow("png, full engine") << EngineMode::Full << "page.png" << png << "page.png" << QByteArray("png") << "";
        // The ending typed by the user wins over the type chosen in the dialog: .jpeg gives a JPEG
        // although PNG was selected.
        QTest::newRow("jpeg by .jpeg") << EngineMode::Full << "page.jpeg" << png << "page.jpeg" << QByteArray("jpeg") << "";
        QTest::newRow("jpeg by .jpg, basic engine")
            << EngineMode::Basic << "page.jpg" << jpeg << "page.jpg" << QByteArray("jpeg") << "";
        QTest::newRow("png, virtual mode") << EngineMode::Virtual << "page.png" << png << "page.png" << QByteArray("png") << "";
        QTest::newRow("bare name, JPEG chosen") << EngineMode::Full << "page" << jpeg << "page.jpg" << QByteArray("jpeg") << "";
        QTest::newRow("bare name, PNG chosen") << EngineMode::Full << "page" << png << "page.png" << QByteArray("png") << "";
        // ".v2" is not an image type, so it counts as part of the name and .jpg is added after it.
        QTest::newRow("dotted name, JPEG chosen")
            << EngineMode::Full << "minutes.v2" << jpeg << "minutes.v2.jpg" << QByteArray("jpeg") << "";
        // "All Files" offers no ending to add, so a bare name cannot tell the format and the
        // export is refused.
        QTest::newRow("bare name, all files") << EngineMode::Full << "page" << all << "page" << QByteArray()
                                              << "The name page has no image type; end it in .png or .jpg";
        // The %1 is filled in by the test with the folder's path, which is known only at run time.
        QTest::newRow("folder gone") << EngineMode::Full << "gone/page.png" << png << "gone/page.png" << QByteArray()
                                     << "The folder %1 does not exist";
    }
    void exportWritesTheChosenFormat()
    {
        QFETCH(EngineMode, mode);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, written);
        QFETCH(QByteArray, format);
        QFETCH(QString, failure);
        TarvikPDFReader &w = openDocument(mode, 4, QStringLiteral("minutes.final.pdf"));
        QVERIFY(w.pdf_view->goToPage(3));
        waitForPage();
        prompts->clear();
        // The dialog returns path(name), while this is the file expected on disk; the two differ
        // where an ending is added, as in "page" and "page.jpg".
        const QString target = path(written);
        prompts->paths = {path(name)};
        prompts->selected_filters = {type};
        w.export_as_image();

        QCOMPARE(prompts->records[0].kind, PromptRecord::Kind::SaveFile);
        QCOMPARE(prompts->records[0].title, QStringLiteral("Export as Image"));
        // The record of a save dialog carries the path it proposed, here for page 3 of
        // minutes.final.pdf.
        QCOMPARE(prompts->records[0].text, path(QStringLiteral("minutes.final_page3.png")));
        QCOMPARE(prompts->records[0].filter,
                 QStringLiteral("PNG Image (*.png);;JPEG Image (*.jpg *.jpeg);;All Files (*.*)"));
        if (!failure.isEmpty()) {
            QCOMPARE(prompts->last().kind, PromptRecord::Kind::Warning);
            QCOMPARE(prompts->last().title, QStringLiteral("Export Failed"));
            QCOMPARE(prompts->last().text, QStringLiteral("Unable to save image file:\n")
                                               + failure.arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
            // A refused export must not leave an empty or partial file behind.
            QVERIFY(!QFile::exists(target));
            return;
        }
        QCOMPARE(prompts->last().title, QStringLiteral("Export Successful"));
        QCOMPARE(prompts->last().text, QStringLiteral("Page exported to:\n") + target);
        QCOMPARE(w.status_label->text(), QStringLiteral("Page exported to: ") + QFileInfo(written).fileName());
        QImageReader reader(target);
        // The reader looks at the file's data as well as its name, so PNG data under a .jpg name
        // would be noticed.
        QCOMPARE(reader.format(), format);
        // The export has the pixels of the image on screen, neither rendered larger nor scaled
        // down.
        QCOMPARE(reader.size(), w.pdf_view->currentPixmap().size());
    }

    // A write that fails half-way names the reason: a full disk, here
    // /dev/full behind a name that ends in .png.
    void imageWriteFailureNamesTheReason()
    {
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(Qt::white);
        // On Linux every write to /dev/full fails as on a full disk. Where the link cannot be
        // made, the test is skipped and does not fail.
        if (!QFile::link(QStringLiteral("/dev/full"), path(QStringLiteral("full.png"))))
            QSKIP("no /dev/full to link to");
        QCOMPARE(ImageFileWriter::write(image, path(QStringLiteral("full.png"))), QStringLiteral("No space left on device"));
        // write() returns the reason for a failure, so an empty string means success.
        QVERIFY(ImageFileWriter::write(image, path(QStringLiteral("fine.png"))).isEmpty());
        QVERIFY(QFile::exists(path(QStringLiteral("fine.png"))));
    }

    void exportAndCopyWithoutPageImage()
    {
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        w.copy_page();
        w.export_as_image();
        w.rotate_left();
        w.rotate_right();
        // Four commands but only two boxes, and the rotation below is still 0: turning without a
        // document has no effect.
        QCOMPARE(prompts->records.size(), 2);
        QCOMPARE(prompts->records[0].text, QStringLiteral("Please open a PDF file first"));
        QCOMPARE(prompts->records[1].text, QStringLiteral("Please open a PDF file first"));
        QCOMPARE(w.pdf_view->rotation(), 0);

        // Open, but the first page has not arrived yet.
        PoolBlocker blocker(w.pdf_view->thread_pool);
        // The pool is already held, so the document counts as open while its first page image
        // cannot arrive.
        w.open_file(writePdf(path(QStringLiteral("doc.pdf"))));
        prompts->clear();
        // An image left by an earlier test would otherwise make it look as if this copy had
        // worked.
        QGuiApplication::clipboard()->clear();
        w.status_label->setText(QStringLiteral("before"));
        w.copy_page();
        // With a document open but no image yet, copying does nothing at all: no box, no clipboard
        // content and no status text. Export, further down, tells the user.
        QVERIFY(prompts->records.isEmpty());
        QVERIFY(QGuiApplication::clipboard()->pixmap().isNull());
        QCOMPARE(w.status_label->text(), QStringLiteral("before"));
        w.export_as_image();
        QCOMPARE(prompts->records.size(), 1);
        QCOMPARE(prompts->last().title, QStringLiteral("Info"));
        QCOMPARE(prompts->last().text, QStringLiteral("No page to export"));
    }

    // Ctrl+0 is Fit Page, as Help says; the page stands off the area around
    // it in both themes; a page number beyond the last says so on the status bar.
    void fitPageShortcutPageEdgeAndPageNotice()
    {
        TarvikPDFReader &w = openDocument(EngineMode::Full, 3);
        w.resize(1200, 800);
        // The fit depends on the real size of the page area, which is settled only once the window
        // is on screen.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QAction *fit_page = nullptr;
        // Menu texts may contain an ampersand that marks the shortcut letter, so it is removed
        // before comparing.
        for (QAction *action : w.findChildren<QAction *>())
            if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Fit Page"))
                fit_page = action;
        QVERIFY(fit_page);
        QCOMPARE(fit_page->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));
        fit_page->trigger();
        waitForPage();
        QWidget *viewport = pageArea(*w.pdf_view);
        // Compared in device-independent pixels, the unit of the widget's height. At least 19 of
        // them stay free above and below the page together.
        QVERIFY(w.pdf_view->currentPixmap().deviceIndependentSize().height() <= viewport->height() - 19);

        for (bool night : {false, true}) {
            // Toggles only when the theme differs from the wanted one, so the loop works whichever
            // theme the window starts in.
            if (w.night_mode != night)
                w.toggle_night_mode();
            const QImage seen = viewport->grab().toImage();
            // Two pixels from the left edge at half height lies beside the page, and the centre of
            // the view lies on a blank part of it.
            const QColor area = seen.pixelColor(2, seen.height() / 2);
            const QColor page = seen.pixelColor(seen.width() / 2, seen.height() / 2);
            QCOMPARE(page, QColor(Qt::white));
            // Lightness runs from 0 to 255; a gap of 20 keeps the white page distinct from its
            // surroundings. The colour's name is printed on failure.
            QVERIFY2(qAbs(area.lightness() - page.lightness()) >= 20, qPrintable(area.name()));
        }

        w.pdf_view->page_input->setFocus();
        w.pdf_view->page_input->selectAll();
        // Typed and confirmed with Return as a user would do it; page 250 of 3 is brought down to
        // page 3.
        QTest::keyClicks(w.pdf_view->page_input, QStringLiteral("250"));
        QTest::keyClick(w.pdf_view->page_input, Qt::Key_Return);
        QCOMPARE(w.pdf_view->currentPage(), 3);
        QCOMPARE(w.status_label->text(), QStringLiteral("There is no page 250: showing the last page, 3"));
    }

    void copyAfterRotationIsUpright()
    {
        TarvikPDFReader &w = openDocument(EngineMode::Full);
        w.rotate_right();
        QCOMPARE(w.status_label->text(), QStringLiteral("Rotated right 90 degrees"));
        w.rotate_right();
        w.rotate_left();
        QCOMPARE(w.status_label->text(), QStringLiteral("Rotated left 90 degrees"));
        // Right, right, left adds up to one quarter turn to the right, the rotation of 1 checked
        // at the end.
        QVERIFY(shownTurnedRight(*w.pdf_view));

        w.copy_page();
        QCOMPARE(w.status_label->text(), QStringLiteral("Current page copied to clipboard"));
        const QImage copied = QGuiApplication::clipboard()->image();
        // The turn belongs to the view, not to the page image: the copy keeps the upright Letter
        // shape although the page lies on its side on screen.
        QCOMPARE(copied.size(), w.pdf_view->currentPixmap().size());
        QVERIFY(copied.width() < copied.height());

        // The turn holds through a new zoom and a page change.
        w.pdf_view->zoom_in();
        waitForPage();
        QVERIFY(shownTurnedRight(*w.pdf_view));
        QCOMPARE(w.pdf_view->rotation(), 1);
    }

    void exportWhileASharperImageRendersTakesAFreshOne()
    {
        TarvikPDFReader &w = openDocument(EngineMode::Full);
        const QSize at_unit_zoom = w.pdf_view->currentPixmap().size();
        PoolBlocker blocker(w.pdf_view->thread_pool);
        w.pdf_view->setZoomFactor(2.0);
        QVERIFY(w.pdf_view->isRendering());
        // The new render is stuck behind the blocker, so the old image still stands in. An export
        // that took it as it is would come out at half the wanted size.
        QCOMPARE(w.pdf_view->currentPixmap().size(), at_unit_zoom);
        prompts->clear();
        const QString target = path(QStringLiteral("sharp.png"));
        prompts->paths = {target};
        // The export waits for the view's render, with events flowing.
        QTimer::singleShot(0, [&blocker] { blocker.release(); });
        // The zero timer fires only when events are processed during this call. That frees the
        // pool, the render arrives, and the export can go on; waiting without events would never
        // end.
        w.export_as_image();
        QCOMPARE(prompts->last().title, QStringLiteral("Export Successful"));
        // The zoom went from 1.0 to 2.0, so both sides of the exported image double.
        QCOMPARE(QImageReader(target).size(), at_unit_zoom * 2);
    }

    // ---- properties ------------------------------------------------------------

    void propertyRows_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("size");
        QTest::newRow("1023 bytes") << qint64(1023) << "1023 B";
        QTest::newRow("1024 bytes") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536 bytes") << qint64(1536) << "1.5 KB";
        // 1048575 / 1024 is 1023.999, which rounds to 1024.0 but stays in KB, because the unit is
        // chosen by the byte count before rounding.
        QTest::newRow("one below a megabyte") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("a megabyte") << qint64(1048576) << "1.0 MB";
    }
    void propertyRows()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, size);
        // Filler bytes, not a PDF: the rows have to come from the file's size and time and from
        // the values passed in.
        const QString file = writeBytes(path(QStringLiteral("sized.pdf")), QByteArray(bytes, 'x'));
        const QDateTime modified(QDate(2024, 3, 5), QTime(14, 7, 9));
        {
            // The file must be open for its time to be set, and ReadWrite does not empty it as
            // WriteOnly would. The block closes it before the rows are read.
            QFile touched(file);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        // A zoom of 1.259 is 125.9 percent and appears as 125%: it is cut, not rounded.
        const auto rows = DocumentPropertiesDialog::rows({file, 1, 1, 1.259, false});
        const QList<QPair<QString, QString>> expected{
            {"File Name:", "sized.pdf"},       {"File Size:", size},
            {"Total Pages:", "1 pages"},       {"Current Page:", "1 / 1"},
            {"Zoom:", "125%"},                 {"Modified:", "2024-03-05 14:07:09"},
            {"File Path:", file},              {"PDF Mode:", "Basic PDF mode"},
            {"Encrypted:", "No"},
        };
        // Compares labels, values and their order; propertiesCommand() relies on the same order
        // when it picks rows by index.
        QCOMPARE(rows, expected);
    }

    void propertiesCommand_data()
    {
        QTest::addColumn<EngineMode>("mode");
        QTest::addColumn<QString>("engine_row");
        QTest::newRow("full engine") << EngineMode::Full << "Real PDF rendering mode";
        QTest::newRow("virtual mode") << EngineMode::Virtual << "Basic PDF mode";
    }
    void propertiesCommand()
    {
        QFETCH(EngineMode, mode);
        QFETCH(QString, engine_row);
        TarvikPDFReader &none = newWindow(mode);
        none.show_properties();
        QCOMPARE(prompts->last().title, QStringLiteral("Info"));
        QCOMPARE(prompts->last().text, QStringLiteral("Please open a PDF file first"));

        TarvikPDFReader &w = openDocument(mode, 5);
        QVERIFY(w.pdf_view->goToPage(2));
        QStringList shown;
        // The labels are copied out while the dialog exists, since they cannot be read after
        // show_properties() returns.
        prompts->on_dialog = [&](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Document Properties"));
            // This cast is not checked at run time; a dialog with another title has already left
            // the callback at the comparison above.
            const QFormLayout *form = static_cast<DocumentPropertiesDialog *>(dialog)->form;
            for (int row = 0; row < form->rowCount(); ++row)
                shown << qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::FieldRole)->widget())->text();
            // Row 6, counted from 0, is the file path, which the user must be able to select with
            // the mouse for copying.
            const auto *path_label = qobject_cast<QLabel *>(form->itemAt(6, QFormLayout::FieldRole)->widget());
            QVERIFY(path_label->textInteractionFlags() & Qt::TextSelectableByMouse);
        };
        w.show_properties();
        QCOMPARE(shown.size(), 9);
        QCOMPARE(shown[2], QStringLiteral("5 pages"));
        QCOMPARE(shown[3], QStringLiteral("2 / 5"));
        QCOMPARE(shown[7], engine_row);
        QCOMPARE(shown[8], QStringLiteral("No"));

        // The file as it is now: gone.
        QVERIFY(QFile::remove(w.current_file));
        prompts->clear();
        w.show_properties();
        // Only the error box may come up, not a dialog with the details from before the file was
        // removed.
        QCOMPARE(prompts->records.size(), 1);
        QCOMPARE(prompts->last().kind, PromptRecord::Kind::Critical);
        QCOMPARE(prompts->last().title, QStringLiteral("Error"));
        // Only the opening is compared, as the rest gives the reason.
        QVERIFY(prompts->last().text.startsWith(QStringLiteral("Failed to get document properties:\n")));
    }
};

// Creates the application object and runs the slots of the class. As the Q_OBJECT class stands in
// a .cpp file, its generated moc code has to be included at the end.
QTEST_MAIN(TestPageTools)
#include "tst_page_tools.moc"
