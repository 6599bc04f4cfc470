#pragma once

class TarvikPDFReader;

// The warning every page command gives when no document is open.
void warn_no_open_document(TarvikPDFReader &window);
// True when a document is open; otherwise gives that warning.
bool require_open_document(TarvikPDFReader &window);
