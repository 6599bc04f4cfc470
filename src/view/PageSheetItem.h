#pragma once

#include <QGraphicsItem>
#include <QPixmap>
#include <QSizeF>

// One page of continuous mode: a white sheet of the page's size, with the
// page's image on it once one has come. Its own coordinates are points on
// the page as rasterised (top-left origin), whatever the zoom and rotation,
// so overlays that are its children are laid out in page points.
class PageSheetItem : public QGraphicsItem
{
public:
    enum { Type = UserType + 1 };

    PageSheetItem(int page, const QSizeF &points);

    int type() const override { return Type; }

    int page() const { return _page; }
    QSizeF pagePoints() const { return _points; }
    void setPagePoints(const QSizeF &points);

    // `sharp`: made for the zoom and screen in force; otherwise an image of
    // another zoom, drawn scaled until the sharp one comes.
    void setImage(const QPixmap &image, bool sharp);
    const QPixmap &image() const { return _image; }
    bool hasSharpImage() const { return _sharp && !_image.isNull(); }
    // Every pixel of the sheet is painted, none shows what lies beneath.
    bool isOpaque() const { return !_image.hasAlphaChannel(); }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    bool drawsUnscaled(const QTransform &device) const;

    int _page;
    QSizeF _points;
    QPixmap _image;
    bool _sharp = false;
};
