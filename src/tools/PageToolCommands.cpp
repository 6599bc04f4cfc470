// Page tools of the main window: printing, export, clipboard, rotation,
// text extraction and properties.
#include "app/TarvikPDFReader.h"

void TarvikPDFReader::print_document() {}
void TarvikPDFReader::print_preview() {}
void TarvikPDFReader::export_as_image() {}
void TarvikPDFReader::copy_page() {}
void TarvikPDFReader::rotate_left() {}
void TarvikPDFReader::rotate_right() {}
void TarvikPDFReader::extract_text() {}
void TarvikPDFReader::show_properties() {}
