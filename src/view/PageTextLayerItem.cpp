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

// Each page turn sets the layer again; repainting the page for a layer
// that stays as it was would draw the whole page a second time.
void PageTextLayerItem::setHits(const QList<QRectF> &hits, const QRectF &current)
{
    if (hits == _hits && current == _current)
        return;
    _hits = hits;
    _current = current;
    update();
}

void PageTextLayerItem::setSelection(const QList<QRectF> &selection)
{
    if (selection == _selection)
        return;
    _selection = selection;
    update();
}

void PageTextLayerItem::followPage()
{
    const QRectF page = boundingRect();
    if (page == _page_rect)
        return;
    prepareGeometryChange();
    _page_rect = page;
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
