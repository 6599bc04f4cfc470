#include "PageSheetItem.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

PageSheetItem::PageSheetItem(int page, const QSizeF &points)
    : _page(page)
    , _points(points)
{
    setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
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
    _sharp = sharp;
    // The pixmap item's own geometry follows the pixmap; the sheet's is the page's.
    setPixmap(image);
    update();
}

void PageSheetItem::setPaper(const QColor &paper)
{
    if (paper == _paper)
        return;
    _paper = paper;
    update();
}

QRectF PageSheetItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), _points);
}

QPainterPath PageSheetItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

bool PageSheetItem::contains(const QPointF &point) const
{
    return boundingRect().contains(point);
}

QPainterPath PageSheetItem::opaqueArea() const
{
    return isOpaque() && !pixmap().isNull() ? shape() : QPainterPath();
}

// A sharp image has the sheet's size on screen, pixel for pixel, unless the
// page is turned: drawn unscaled, it is a plain copy instead of a filtered
// resampling of every pixel in sight.
bool PageSheetItem::drawsUnscaled(const QTransform &device) const
{
    if (!hasSharpImage() || device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0)
        return false;
    const QSizeF shown(_points.width() * device.m11(), _points.height() * device.m22());
    const QSizeF pixels = pixmap().deviceIndependentSize();
    return std::abs(shown.width() - pixels.width()) < 1.0 && std::abs(shown.height() - pixels.height()) < 1.0;
}

void PageSheetItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (_points.isEmpty())
        return;
    const QPixmap image = pixmap();
    const QTransform device = painter->transform();
    if (drawsUnscaled(device)) {
        const QPointF origin = device.map(QPointF(0, 0));
        painter->save();
        painter->resetTransform();
        painter->drawPixmap(QPointF(std::round(origin.x()), std::round(origin.y())), image);
        painter->restore();
        return;
    }
    const QRectF sheet = boundingRect();
    painter->fillRect(sheet, _paper);
    if (!image.isNull())
        painter->drawPixmap(sheet, image, QRectF(image.rect()));
}
