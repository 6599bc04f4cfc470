#include "PageSheetItem.h"

#include <QPainter>

PageSheetItem::PageSheetItem(int page, const QSizeF &points)
    : _page(page)
    , _points(points)
{
}

void PageSheetItem::setPagePoints(const QSizeF &points)
{
    if (points == _points)
        return;
    prepareGeometryChange();
    _points = points;
}

void PageSheetItem::setImage(const QPixmap &image, bool sharp)
{
    _image = image;
    _sharp = sharp;
    update();
}

QRectF PageSheetItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), _points);
}

void PageSheetItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF sheet = boundingRect();
    painter->fillRect(sheet, Qt::white);
    if (!_image.isNull())
        painter->drawPixmap(sheet, _image, QRectF(_image.rect()));
}
