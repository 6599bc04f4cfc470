#include "ShownPageView.h"

#include <QCoreApplication>

ShownPageView::ShownPageView()
{
    view.resize(900, 700);
    view.setRenderAhead(false);
    view.setDocument(&doc);
    view.show();
}

void settle(PDFView &view)
{
    view.thread_pool.waitForDone();
    QCoreApplication::processEvents();
    // The scroll bars show or hide on a queued call after the image changes.
    QCoreApplication::processEvents();
}
