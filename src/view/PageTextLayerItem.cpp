#include "PageTextLayerItem.h"

#include <QPainter>

const QColor PageTextLayerItem::HIT_COLOUR(255, 220, 0, 110);
const QColor PageTextLayerItem::CURRENT_HIT_COLOUR(255, 120, 0, 150);
const QColor PageTextLayerItem::SELECTION_COLOUR(40, 120, 230, 90);

PageTextLayerItem::PageTextLayerItem(QGraphicsItem *page_item)
    : QGraphicsObject(page_item)
{
    // Above the page, and never in the way of the mouse.
    setZValue(1);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void PageTextLayerItem::setHits(const QList<QRectF> &hits, const QRectF &current)
{
    _hits = hits;
    _current = current;
    update();
}

void PageTextLayerItem::setSelection(const QList<QRectF> &selection)
{
    _selection = selection;
    update();
}

void PageTextLayerItem::followPage()
{
    prepareGeometryChange();
    update();
}

QRectF PageTextLayerItem::boundingRect() const
{
    return parentItem() ? parentItem()->boundingRect() : QRectF();
}

void PageTextLayerItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(HIT_COLOUR);
    for (const QRectF &rect : _hits) {
        if (rect != _current)
            painter->drawRect(rect);
    }
    if (!_current.isEmpty()) {
        painter->setBrush(CURRENT_HIT_COLOUR);
        painter->drawRect(_current);
    }
    painter->setBrush(SELECTION_COLOUR);
    for (const QRectF &rect : _selection)
        painter->drawRect(rect);
}
