#include "PagePrinter.h"
#include "OpenDocumentCheck.h"

#include "BackgroundTask.h"
#include "PageRasterJob.h"
#include "app/Facilities.h"
#include "app/Logger.h"
#include "app/TarvikPDFReader.h"
#include "app/UiPrompts.h"
#include "document/PDFDocument.h"
#include "view/PDFView.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {
QString failure_text(const std::exception &caught)
{
    return QString::fromLocal8Bit(caught.what());
}

// Shows which page is being printed; its Cancel stops the job.
class PrintProgress
{
public:
    PrintProgress(QWidget *parent, int total)
        : _dialog(QStringLiteral("Preparing to print..."), QStringLiteral("Cancel"), 0, total, parent)
        , _total(total)
    {
        _dialog.setWindowTitle(QStringLiteral("Printing"));
        _dialog.setWindowModality(Qt::WindowModal);
        _dialog.setMinimumDuration(0);
        _dialog.setAutoClose(false);
        _dialog.setAutoReset(false);
        _dialog.setValue(0);
    }
    void rendering(int done)
    {
        _dialog.setLabelText(QStringLiteral("Printing page %1 of %2...").arg(done + 1).arg(_total));
    }
    void printed(int done) { _dialog.setValue(done); }
    QProgressDialog &dialog() { return _dialog; }

private:
    QProgressDialog _dialog;
    int _total;
};
} // namespace

PagePrinter::PagePrinter(TarvikPDFReader &window)
    : _window(window)
{
}

std::unique_ptr<QPrinter> PagePrinter::make_printer()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPrintRange(QPrinter::CurrentPage);
    return printer;
}

QList<int> PagePrinter::chosen_pages(const QPrinter &printer, int current_page, int total_pages)
{
    QList<int> pages;
    int first = current_page;
    int last = current_page;
    if (printer.printRange() == QPrinter::AllPages) {
        first = 1;
        last = total_pages;
    } else if (printer.printRange() == QPrinter::PageRange) {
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
    if (page_points.width() <= 0 || page_points.height() <= 0)
        return 1.0;
    const double fit = std::min(page_pixels.width() / page_points.width(),
                                page_pixels.height() / page_points.height());
    const double cap = device_dpi > max_dpi ? max_dpi / device_dpi : 1.0;
    return fit * cap;
}

void PagePrinter::draw_centred(QPainter &painter, const QSizeF &page_size, const QImage &image)
{
    const QRect image_rect(0, 0, image.width(), image.height());
    if (image_rect.isEmpty())
        return;
    const QRectF page(QPointF(0, 0), page_size);
    const double scale = std::min(page.width() / image_rect.width(), page.height() / image_rect.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.translate(page.center());
    painter.scale(scale, scale);
    painter.translate(-QPointF(image_rect.center()));
    painter.drawImage(image_rect, image);
    painter.restore();
}

bool PagePrinter::renders_afresh() const
{
    // Only the GUI thread replaces the engine handle, so a look needs no lock.
    return FULL_ENGINE_AVAILABLE() && _window.pdf_document && _window.pdf_document->engineDocument();
}

PagePrinter::Outcome PagePrinter::print_pages(QPrinter *printer, QString *error)
{
    if (!renders_afresh())
        return print_page_on_screen(printer, error);
    const QList<int> pages = chosen_pages(*printer, _window.current_page, _window.total_pages);
    if (pages.isEmpty()) {
        *error = QStringLiteral("The chosen pages are not in this document");
        return Outcome::Failed;
    }
    return print_fresh_pages(printer, pages, error);
}

PagePrinter::Outcome PagePrinter::print_page_on_screen(QPrinter *printer, QString *error)
{
    const QImage image = _window.pdf_view ? _window.pdf_view->currentPixmap().toImage() : QImage();
    if (image.isNull())
        return Outcome::NoPageImage;
    QPainter painter;
    if (!painter.begin(printer)) {
        *error = QStringLiteral("Unable to start the print job");
        return Outcome::Failed;
    }
    draw_centred(painter, printer->pageRect(QPrinter::DevicePixel).size(), image);
    painter.end();
    return Outcome::Printed;
}

PagePrinter::Outcome PagePrinter::print_fresh_pages(QPrinter *printer, const QList<int> &pages, QString *error)
{
    // The preview keeps every page in memory and needs no printer detail;
    // it draws on the GUI thread, as its picture pages require.
    const bool previewing = printer->paintEngine() && printer->paintEngine()->type() == QPaintEngine::Picture;
    const QSizeF page_size = printer->pageRect(QPrinter::DevicePixel).size();
    const double device_dpi = printer->resolution();
    const double max_dpi = previewing ? MAX_PREVIEW_DPI : MAX_PRINT_DPI;
    PageRasterJob job(_window.current_file, pages, [=](const QSizeF &points) {
        return raster_scale(points, page_size, device_dpi, max_dpi);
    });

    // Over the preview dialog when printing from it.
    QWidget *progress_parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &_window;
    PrintProgress progress(progress_parent, int(pages.size()));
    QObject::connect(&progress.dialog(), &QProgressDialog::canceled, &job, &PageRasterJob::cancel);
    progress.rendering(0);
    QPainter painter;
    int done = 0;
    const auto draw_page = [&](const QImage &image, int) {
        if (done == 0 ? !painter.begin(printer) : !printer->newPage()) {
            *error = done == 0 ? QStringLiteral("Unable to start the print job")
                               : QStringLiteral("Unable to start a new page");
            return false;
        }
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
        completed = rendered_elsewhere ? job.run(draw_page) : job.run_here(draw_page);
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
    if (completed)
        return Outcome::Printed;
    if (job.wasCancelled() && error->isEmpty())
        return Outcome::Cancelled;
    if (error->isEmpty())
        *error = job.errorString();
    return Outcome::Failed;
}

void PagePrinter::print_document()
{
    if (!require_open_document(_window))
        return;
    std::unique_ptr<QPrinter> printer;
    try {
        printer = make_printer();
        QPrintDialog dialog(printer.get(), &_window);
        dialog.setWindowTitle(QStringLiteral("Print Document"));
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                          | QAbstractPrintDialog::PrintSelection | QAbstractPrintDialog::PrintCurrentPage);
        dialog.setMinMax(1, std::max(1, _window.total_pages));
        if (UiPrompts::exec(&dialog) != QDialog::Accepted)
            return;
    } catch (const std::exception &caught) {
        Logger::error(QStringLiteral("Print setup failed: %1").arg(failure_text(caught)));
        UiPrompts::critical(&_window, QStringLiteral("Print Failed"),
                            QStringLiteral("Unable to set up print parameters:\n%1").arg(failure_text(caught)));
        return;
    }

    _window.show_loading(QStringLiteral("Preparing to print..."));
    try {
        QString error;
        switch (print_pages(printer.get(), &error)) {
        case Outcome::Printed:
            _window.status_label->setText(QStringLiteral("Print job sent"));
            UiPrompts::information(&_window, QStringLiteral("Print"),
                                   QStringLiteral("Print job has been sent to the printer"));
            break;
        case Outcome::NoPageImage:
            UiPrompts::warning(&_window, QStringLiteral("Print Failed"),
                               QStringLiteral("Unable to get current page content"));
            break;
        case Outcome::Cancelled:
            Logger::info(QStringLiteral("Printing cancelled"));
            break;
        case Outcome::Failed:
            throw std::runtime_error(error.toStdString());
        }
    } catch (const std::exception &caught) {
        Logger::error(QStringLiteral("Error during printing: %1").arg(failure_text(caught)));
        UiPrompts::critical(&_window, QStringLiteral("Print Failed"),
                            QStringLiteral("Error during printing:\n%1").arg(failure_text(caught)));
    }
    _window.hide_loading();
}

void PagePrinter::print_preview()
{
    if (!require_open_document(_window))
        return;
    try {
        std::unique_ptr<QPrinter> printer = make_printer();
        QPrintPreviewDialog dialog(printer.get(), &_window);
        dialog.setWindowTitle(QStringLiteral("Print Preview"));
        dialog.setMinimumSize(800, 600);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &_window,
                         &TarvikPDFReader::print_preview_page);
        if (UiPrompts::exec(&dialog) == QDialog::Accepted)
            _window.status_label->setText(QStringLiteral("Print preview closed"));
    } catch (const std::exception &caught) {
        Logger::error(QStringLiteral("Print preview failed: %1").arg(failure_text(caught)));
        UiPrompts::critical(&_window, QStringLiteral("Print Preview Failed"),
                            QStringLiteral("Unable to show print preview:\n%1").arg(failure_text(caught)));
    }
}

void PagePrinter::print_preview_page(QPrinter *printer)
{
    try {
        QString error;
        // A missing page image leaves the preview one blank page.
        if (print_pages(printer, &error) == Outcome::Failed)
            throw std::runtime_error(error.toStdString());
    } catch (const std::exception &caught) {
        Logger::error(QStringLiteral("Print preview rendering failed: %1").arg(failure_text(caught)));
    }
}
