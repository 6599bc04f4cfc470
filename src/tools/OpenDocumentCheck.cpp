/*
 * Guards commands that need a document: with none open, the caller gets false after a warning box
 * was shown.
 */
#include "OpenDocumentCheck.h"

#include "session/DocumentSession.h"
#include "ui/UiPrompts.h"

void warn_no_open_document(QWidget *parent)
{
    UiPrompts::warning(parent, QStringLiteral("Info"), QStringLiteral("Please open a PDF file first"));
}

bool require_open_document(const DocumentSession &session, QWidget *parent)
{
    if (session.isOpen())
        return true;
    warn_no_open_document(parent);
    return false;
}
