#pragma once

#include <QGraphicsObject>
#include <QList>
#include <QRectF>

class PreviewPageCache;

// One page of the print preview, drawn over the preview's own blank sheet
// from the preview's page cache at the size it is shown. Asking for its
// image as it paints is what renders the pages in view (and, ahead, their
// neighbours) and no others.
class PreviewPageItem : public QGraphicsObject
{
    Q_OBJECT

public:
    enum { Type = UserType + 0x5150 };

    // `rect`: the printable area in the sheet's coordinates;
    // `max_scale`: device pixels per sheet unit at the preview's cap.
    PreviewPageItem(PreviewPageCache &cache, int page, const QRectF &rect, double max_scale,
                    const QList<int> &neighbours, QGraphicsItem *sheet);

    int type() const override { return Type; }
    int page() const { return _page; }
    QRectF boundingRect() const override { return _rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    PreviewPageCache &_cache;
    const int _page;
    const QRectF _rect;
    const double _max_scale;
    const QList<int> _neighbours;
};
