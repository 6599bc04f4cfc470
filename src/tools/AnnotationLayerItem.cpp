/*
 * Paints the selection frame and the shape being drawn as an overlay on one page item. The setters
 * store what to show and ask for a repaint, and paint() scales from page points to the parent's
 * units before drawing it. handlePoints() serves both the painting here and the hit test in
 * AnnotationEditor, so the squares seen are the ones that can be grabbed.
 */
#include "AnnotationLayerItem.h"

#include <QPainter>
#include <QPolygonF>
#include <QStyleOptionGraphicsItem>

namespace {
const QColor FRAME_COLOUR(30, 110, 230);
// Side of a handle on screen, which reaches 3.5 pixels to each side of its point.
constexpr double HANDLE_PIXELS = 7;
} // namespace

// A scale of zero or less would collapse or mirror the drawing, so 1.0 takes its place.
AnnotationLayerItem::AnnotationLayerItem(QGraphicsItem *page_item, double scale)
    : QGraphicsObject(page_item)
    , _scale(scale > 0 ? scale : 1.0)
{
    setZValue(2);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void AnnotationLayerItem::setSelection(const QRectF &box, bool handles)
{
    // Mouse moves may set the same box again; this saves the repaint. boundingRect() depends on
    // the parent alone, so no geometry change has to be announced.
    if (box == _selection && handles == _handles)
        return;
    _selection = box;
    _handles = handles;
    update();
}

void AnnotationLayerItem::setSketch(Sketch sketch, const QRectF &box, const QList<QPointF> &stroke,
                                    const QColor &color)
{
    _sketch = sketch;
    _sketch_box = box;
    _stroke = stroke;
    _sketch_color = color;
    update();
}

// AnnotationEditor uses the position in this list as the handle number, so the order must not
// change.
QList<QPointF> AnnotationLayerItem::handlePoints(const QRectF &box)
{
    const QRectF r = box.normalized();
    return {r.topLeft(),
            r.topRight(),
            r.bottomRight(),
            r.bottomLeft(),
            QPointF(r.center().x(), r.top()),
            QPointF(r.right(), r.center().y()),
            QPointF(r.center().x(), r.bottom()),
            QPointF(r.left(), r.center().y())};
}

QRectF AnnotationLayerItem::boundingRect() const
{
    // Handles stick out of the page's edge a little.
    return parentItem() ? parentItem()->boundingRect().adjusted(-20, -20, 20, 20) : QRectF();
}

void AnnotationLayerItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->scale(_scale, _scale);
    // Lines and handles keep their size on screen at any zoom.
    const double detail = option->levelOfDetailFromTransform(painter->worldTransform());
    // One screen pixel in page points. With _scale 2 and a view zoom of 1.5 the detail is 3, so a
    // pixel is 1/3 point and a handle 7/3 points.
    const double pixel = detail > 0 ? 1.0 / detail : 1.0;

    if (_sketch != Sketch::None) {
        QPen pen(_sketch_color, 2 * pixel);
        if (_sketch == Sketch::TextBox)
            pen.setStyle(Qt::DashLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        if (_sketch == Sketch::Ellipse)
            painter->drawEllipse(_sketch_box.normalized());
        else if (_sketch == Sketch::Ink)
            painter->drawPolyline(QPolygonF(_stroke));
        else
            painter->drawRect(_sketch_box.normalized());
    }
    // A null box, as clearSelection() sets it, means no frame.
    if (!_selection.isNull()) {
        QPen frame(FRAME_COLOUR, pixel, Qt::DashLine);
        painter->setPen(frame);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(_selection.normalized());
        if (_handles) {
            painter->setPen(QPen(FRAME_COLOUR, pixel));
            painter->setBrush(Qt::white);
            const double side = HANDLE_PIXELS * pixel;
            for (const QPointF &point : handlePoints(_selection))
                painter->drawRect(QRectF(point - QPointF(side / 2, side / 2), QSizeF(side, side)));
        }
    }
    painter->restore();
}
