#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QList>
#include <QRectF>

// Draws search hits and the text selection over the page image it is a
// child of, in the image's own coordinates, so it follows every zoom and
// rotation of the view. The colours are the same in both themes.
class PageTextLayerItem : public QGraphicsObject
{
    Q_OBJECT

public:
    static const QColor HIT_COLOUR;
    static const QColor CURRENT_HIT_COLOUR;
    static const QColor SELECTION_COLOUR;

    explicit PageTextLayerItem(QGraphicsItem *page_item);

    void setHits(const QList<QRectF> &hits, const QRectF &current);
    void setSelection(const QList<QRectF> &selection);
    // The page image changed size.
    void followPage();

    const QList<QRectF> &hitRects() const { return _hits; }
    QRectF currentHitRect() const { return _current; }
    const QList<QRectF> &selectionRects() const { return _selection; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QList<QRectF> _hits;
    QRectF _current;
    QList<QRectF> _selection;
    // The page's extent when the layer last followed it.
    QRectF _page_rect;
};
