/*
 * Answers what a PDFView shows by asking its graphics view, viewport and scene, so that tests need
 * not know about them. Positions come back in viewport coordinates, except in drawnExtent() and
 * shownMessages(), which report those of the scene.
 */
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

// Maps from scene to viewport, so the result follows the current scroll position and zoom.
QRectF shownRect(const PDFView &view, const QRectF &drawn)
{
    return view.graphicsView()->viewportTransform().mapRect(drawn);
}

QPointF shownPagePoint(const PDFView &view, const QPointF &point, const QSizeF &page_size)
{
    const int page = view.currentPage();
    const QSizeF points = view.pagePoints(page);
    // Without a size on either side there is nothing to scale by; the point returned lies outside
    // the page area.
    if (points.isEmpty() || page_size.isEmpty())
        return QPointF(-1, -1);
    // Rescales from the caller's page size to the page's points: x = 100 on a page given as 1224
    // wide is 50 on one of 612 points.
    return view.viewportPositionOf(page, QPointF(point.x() * points.width() / page_size.width(),
                                                 point.y() * points.height() / page_size.height()));
}

// With the page stack the document has a scroll bar of its own, and the graphics view's built-in
// one is not used.
QScrollBar *pageScrollBar(const PDFView &view)
{
    if (view.usesPageStack())
        return view.graphics_view->documentScrollBar();
    return view.graphicsView()->verticalScrollBar();
}

DrawnExtent drawnExtent(const PDFView &view)
{
    const QGraphicsScene *scene = view.graphicsView()->scene();
    return DrawnExtent{view.graphicsView()->sceneRect().height(), scene->itemsBoundingRect().height(),
                       static_cast<int>(scene->items().size())};
}

QList<ShownMessage> shownMessages(const PDFView &view)
{
    QList<ShownMessage> messages;
    for (QGraphicsItem *item : view.graphicsView()->scene()->items()) {
        // The cast gives null for items of other types, which are skipped along with hidden texts.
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
    // Several messages at once also give an empty text, so a test expecting one message notices
    // the extra.
    return messages.size() == 1 ? messages.first().text : QString();
}
