/*
 * Carries out the export, copy and rotate commands for the page on display. Copy and export first
 * make sure a document is open, then take the picture from PageImageSource and hand it to the
 * clipboard or to ImageFileWriter. Results go to the session's status line, and export failures to
 * a box over the parent widget.
 */
#include "PageImageExporter.h"
#include "OpenDocumentCheck.h"

#include "ImageFileWriter.h"
#include "OutputFileNames.h"
#include "PageImageSource.h"
#include "session/DocumentSession.h"
#include "session/PageDisplay.h"
#include "ui/UiPrompts.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>

#include <exception>

PageImageExporter::PageImageExporter(DocumentSession &session, QWidget *parent)
    : _session(session)
    , _parent(parent)
{
}

void PageImageExporter::rotate(int degrees)
{
    if (!_session.isOpen())
        return;
    // The view counts in quarter turns, so -90 becomes -1; the division drops any remainder, so
    // pass multiples of 90.
    if (PageDisplay *display = _session.display())
        display->rotateBy(degrees / 90);
    _session.showStatus(degrees < 0 ? QStringLiteral("Rotated left 90 degrees")
                                         : QStringLiteral("Rotated right 90 degrees"));
}

void PageImageExporter::copy_page()
{
    if (!require_open_document(_session, _parent))
        return;
    const QPixmap image = PageImageSource::current_page_image(_session);
    if (image.isNull())
        return;
    QGuiApplication::clipboard()->setPixmap(image);
    _session.showStatus(QStringLiteral("Current page copied to clipboard"));
}

void PageImageExporter::export_as_image()
{
    if (!require_open_document(_session, _parent))
        return;
    // Checked before the dialog opens, so nobody picks a file name for a page that has no image
    // yet.
    if (_session.shownPageImage().isNull()) {
        UiPrompts::warning(_parent, QStringLiteral("Info"), QStringLiteral("No page to export"));
        return;
    }
    QString chosen_type;
    const QString answer = UiPrompts::getSaveFileName(
        _parent, QStringLiteral("Export as Image"),
        OutputFileNames::page_image(_session.filePath(), _session.currentPage()), QString::fromLatin1(FILTER),
        &chosen_type);
    if (answer.isEmpty())
        return;
    // A bare "scan" with the JPEG filter chosen becomes "scan.jpg"; the messages below name this
    // completed path, not the typed one.
    const QString path = ImageFileWriter::with_chosen_suffix(answer, chosen_type);
    try {
        // Taken after the dialog: the sharpest image there is by now.
        const QImage image = PageImageSource::current_page_image(_session).toImage();
        // The writer reports failure as text, where empty means success; the catch below covers
        // exceptions only.
        const QString failure = ImageFileWriter::write(image, path);
        if (!failure.isEmpty()) {
            UiPrompts::warning(_parent, QStringLiteral("Export Failed"),
                               QStringLiteral("Unable to save image file:\n%1").arg(failure));
            return;
        }
        UiPrompts::information(_parent, QStringLiteral("Export Successful"),
                               QStringLiteral("Page exported to:\n%1").arg(path));
        _session.showStatus(QStringLiteral("Page exported to: %1").arg(QFileInfo(path).fileName()));
    } catch (const std::exception &caught) {
        UiPrompts::critical(_parent, QStringLiteral("Export Failed"),
                            QStringLiteral("Error exporting image:\n%1").arg(QString::fromLocal8Bit(caught.what())));
    }
}
