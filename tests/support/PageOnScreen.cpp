#include "PageOnScreen.h"

#include "view/PDFView.h"
#include "view/PageGraphicsView.h"

#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QScrollBar>

QWidget *pageArea(const PDFView &view)
{
    return view.graphicsView()->viewport();
}

QWidget *pageKeyTarget(const PDFView &view)
{
    return view.graphicsView();
}

QSize pageAreaSize(const PDFView &view)
{
    return pageArea(view)->size();
}

QImage pageAreaImage(const PDFView &view)
{
    return pageArea(view)->grab().toImage();
}

QRectF shownPageRect(const PDFView &view, int page)
{
    return view.pageRectInViewport(page > 0 ? page : view.currentPage());
}

QScrollBar *pageScrollBar(const PDFView &view)
{
    if (view.continuousScrolling())
        return view.graphics_view->documentScrollBar();
    return view.graphicsView()->verticalScrollBar();
}

QList<ShownMessage> shownMessages(const PDFView &view)
{
    QList<ShownMessage> messages;
    for (QGraphicsItem *item : view.graphicsView()->scene()->items()) {
        const auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item);
        if (!text || !text->isVisible())
            continue;
        messages.append(ShownMessage{text->toPlainText(), text->defaultTextColor(), text->font(),
                                     text->sceneBoundingRect().center()});
    }
    return messages;
}

QString shownMessageText(const PDFView &view)
{
    const QList<ShownMessage> messages = shownMessages(view);
    return messages.size() == 1 ? messages.first().text : QString();
}
