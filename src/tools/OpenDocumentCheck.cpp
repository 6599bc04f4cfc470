#include "OpenDocumentCheck.h"

#include "app/TarvikPDFReader.h"
#include "app/UiPrompts.h"

void warn_no_open_document(TarvikPDFReader &window)
{
    UiPrompts::warning(&window, QStringLiteral("Info"), QStringLiteral("Please open a PDF file first"));
}

bool require_open_document(TarvikPDFReader &window)
{
    if (window.is_pdf_loaded)
        return true;
    warn_no_open_document(window);
    return false;
}
