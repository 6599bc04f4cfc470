// Page tools of the main window: printing, export, clipboard, rotation,
// text extraction and properties. Each command lives in its own class.
#include "TarvikPDFReader.h"

#include "session/DocumentSession.h"
#include "tools/DocumentPropertiesDialog.h"
#include "tools/PageImageExporter.h"
#include "tools/PagePrinter.h"
#include "tools/TextExtractionDialog.h"
#include "view/PageTextOverlay.h"

#include <QLabel>

void TarvikPDFReader::print_document() { PagePrinter(*session, this).print_document(); }
void TarvikPDFReader::print_preview() { PagePrinter(*session, this).print_preview(); }
void TarvikPDFReader::print_preview_page(QPrinter *printer) { PagePrinter(*session, this).print_preview_page(printer); }
void TarvikPDFReader::export_as_image() { PageImageExporter(*session, this).export_as_image(); }
// Copy: the selected text when there is some, the page image otherwise.
void TarvikPDFReader::copy_page()
{
    const QString before = status_label->text();
    if (text_overlay && text_overlay->copySelection()) {
        status_label->setText(QStringLiteral("Selected text copied to clipboard"));
        hold_status_to_page(before);
        return;
    }
    PageImageExporter(*session, this).copy_page();
    hold_status_to_page(before);
}
void TarvikPDFReader::rotate_left() { PageImageExporter(*session, this).rotate(-90); }
void TarvikPDFReader::rotate_right() { PageImageExporter(*session, this).rotate(90); }
void TarvikPDFReader::extract_text() { TextExtractionDialog::run_for(*session, this); }
void TarvikPDFReader::show_properties() { DocumentPropertiesDialog::show_for(*session, this); }
