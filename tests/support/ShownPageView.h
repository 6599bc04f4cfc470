#pragma once

#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "view/PDFView.h"

#include <QTemporaryDir>

// A page view of 900 x 700 on screen, attached to its own document model,
// with a temporary folder for fixture files. Rendering ahead starts on a
// timer after each page arrives, so which pages are cached would depend on
// timing: it is off, and the tests about it turn it on.
struct ShownPageView
{
    QTemporaryDir dir;
    PDFDocument doc;
    DocumentSession session{doc};
    PDFView view{session};

    ShownPageView();
};

// Waits until the view's tasks are done and their results are handled.
void settle(PDFView &view);
