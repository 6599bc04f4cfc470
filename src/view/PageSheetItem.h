#pragma once

#include <QColor>
#include <QGraphicsPixmapItem>
#include <QPixmap>
#include <QSizeF>

// One page on screen, in either mode: a white sheet of the page's size, with
// the page's image on it once one has come. Its own coordinates are points
// on the page as rasterised (top-left origin), whatever the zoom and
// rotation, so overlays that are its children are laid out in page points.
// The image is the pixmap item's pixmap, drawn over the whole sheet.
class PageSheetItem : public QGraphicsPixmapItem
{
public:
    enum { Type = UserType + 1 };

    PageSheetItem(int page, const QSizeF &points);

    int type() const override { return Type; }

    int page() const { return _page; }
    void setPage(int page) { _page = page; }
    QSizeF pagePoints() const { return _points; }
    void setPagePoints(const QSizeF &points);

    // `sharp`: made for the zoom and screen in force; otherwise an image of
    // another zoom, drawn scaled until the sharp one comes.
    void setImage(const QPixmap &image, bool sharp);
    QPixmap image() const { return pixmap(); }
    // What the sheet shows where no image covers it yet: white paper, or the
    // paper of the page colours in force.
    void setPaper(const QColor &paper);
    bool hasSharpImage() const { return _sharp && !pixmap().isNull(); }
    // Every pixel of the sheet is painted, none shows what lies beneath.
    bool isOpaque() const { return !pixmap().hasAlphaChannel(); }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool contains(const QPointF &point) const override;
    QPainterPath opaqueArea() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QColor _paper = Qt::white;
    bool drawsUnscaled(const QTransform &device) const;

    int _page;
    QSizeF _points;
    bool _sharp = false;
};
