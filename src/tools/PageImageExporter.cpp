#include "PageImageExporter.h"
#include "OpenDocumentCheck.h"

#include "ImageFileWriter.h"
#include "OutputFileNames.h"
#include "PageImageSource.h"
#include "app/TarvikPDFReader.h"
#include "app/UiPrompts.h"
#include "view/PDFView.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLabel>

#include <exception>

PageImageExporter::PageImageExporter(TarvikPDFReader &window)
    : _window(window)
{
}

void PageImageExporter::rotate(int degrees)
{
    if (!_window.is_pdf_loaded || !_window.pdf_view)
        return;
    _window.pdf_view->rotateBy(degrees / 90);
    _window.status_label->setText(degrees < 0 ? QStringLiteral("Rotated left 90 degrees")
                                              : QStringLiteral("Rotated right 90 degrees"));
}

void PageImageExporter::copy_page()
{
    if (!require_open_document(_window))
        return;
    const QPixmap image = PageImageSource::current_page_image(_window);
    if (image.isNull())
        return;
    QGuiApplication::clipboard()->setPixmap(image);
    _window.status_label->setText(QStringLiteral("Current page copied to clipboard"));
}

void PageImageExporter::export_as_image()
{
    if (!require_open_document(_window))
        return;
    if (!_window.pdf_view || _window.pdf_view->currentPixmap().isNull()) {
        UiPrompts::warning(&_window, QStringLiteral("Info"), QStringLiteral("No page to export"));
        return;
    }
    QString chosen_type;
    const QString answer = UiPrompts::getSaveFileName(
        &_window, QStringLiteral("Export as Image"),
        OutputFileNames::page_image(_window.current_file, _window.current_page), QString::fromLatin1(FILTER),
        &chosen_type);
    if (answer.isEmpty())
        return;
    const QString path = ImageFileWriter::with_chosen_suffix(answer, chosen_type);
    try {
        // Taken after the dialog: the sharpest image there is by now.
        const QImage image = PageImageSource::current_page_image(_window).toImage();
        const QString failure = ImageFileWriter::write(image, path);
        if (!failure.isEmpty()) {
            UiPrompts::warning(&_window, QStringLiteral("Export Failed"),
                               QStringLiteral("Unable to save image file:\n%1").arg(failure));
            return;
        }
        UiPrompts::information(&_window, QStringLiteral("Export Successful"),
                               QStringLiteral("Page exported to:\n%1").arg(path));
        _window.status_label->setText(QStringLiteral("Page exported to: %1").arg(QFileInfo(path).fileName()));
    } catch (const std::exception &caught) {
        UiPrompts::critical(&_window, QStringLiteral("Export Failed"),
                            QStringLiteral("Error exporting image:\n%1").arg(QString::fromLocal8Bit(caught.what())));
    }
}
