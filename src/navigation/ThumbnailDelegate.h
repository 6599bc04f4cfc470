#pragma once

#include <QColor>
#include <QRegion>
#include <QStyledItemDelegate>

// Paints a thumbnail: the page image (or a blank page until it is
// rendered) above its page number, the current page framed in the theme's
// accent colour. Every row has the same size, which keeps a list of
// thousands of pages cheap to lay out.
class ThumbnailDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ThumbnailDelegate(QObject *parent = nullptr);

    struct Colors
    {
        QColor text, accent, page_border, placeholder, hover;
    };
    void setColors(const Colors &colors) { _colors = colors; }
    // Height over width of the pages, for the blank stand-ins and row size.
    void setPageAspect(double aspect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // What marking or unmarking the current page changes in `cell`: all
    // of it but the inside of the page's picture.
    QRegion markArea(const QRect &cell, const QModelIndex &index) const;

private:
    QSize boxSize() const;
    // Where the page's picture (or its blank stand-in) is drawn in `cell`.
    QRect pageRect(const QRect &cell, const QPixmap &image) const;

    Colors _colors;
    double _aspect = 11.0 / 8.5;
};
