#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QList>
#include <QPointF>
#include <QRectF>

// Draws over the page image it is a child of, in page points: the frame
// and handles of the selected annotation, and the shape being drawn with
// a tool, so both follow every zoom and rotation of the view. It never
// takes the mouse.
class AnnotationLayerItem : public QGraphicsObject
{
    Q_OBJECT

public:
    enum class Sketch { None, Rectangle, Ellipse, Ink, TextBox };

    // `scale`: the page item's units per page point.
    AnnotationLayerItem(QGraphicsItem *page_item, double scale);

    // The selected annotation's box (empty: none); `handles` for a box that
    // can be resized.
    void setSelection(const QRectF &box, bool handles);
    QRectF selection() const { return _selection; }
    bool showsHandles() const { return _handles; }
    void setSketch(Sketch sketch, const QRectF &box, const QList<QPointF> &stroke, const QColor &color);
    void clearSketch() { setSketch(Sketch::None, QRectF(), {}, QColor()); }

    // The eight handles of `box`, corners first (top-left, top-right,
    // bottom-right, bottom-left), then the middles of the top, right,
    // bottom and left sides.
    static QList<QPointF> handlePoints(const QRectF &box);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    double _scale;
    QRectF _selection;
    bool _handles = false;
    Sketch _sketch = Sketch::None;
    QRectF _sketch_box;
    QList<QPointF> _stroke;
    QColor _sketch_color;
};
