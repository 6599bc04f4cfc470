// Find and select-all commands of the main window.
#include "app/TarvikPDFReader.h"

void TarvikPDFReader::find_text() {}
void TarvikPDFReader::select_all() {}
