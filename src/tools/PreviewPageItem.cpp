/*
 * Paints one preview page from the shared cache at the resolution the screen needs. Each paint
 * works out a pixel box from the current zoom, asks the cache for the page and prefetches its
 * neighbours; when pageReady names this page, the item repaints with the new image. The cache is
 * held by reference and must outlive the painting.
 */
#include "PreviewPageItem.h"

#include "PagePrinter.h"
#include "PreviewPageCache.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

PreviewPageItem::PreviewPageItem(PreviewPageCache &cache, int page, const QRectF &rect, double max_scale,
                                 const QList<int> &neighbours, QGraphicsItem *sheet)
    : QGraphicsObject(sheet)
    , _cache(cache)
    , _page(page)
    , _rect(rect)
    , _max_scale(max_scale)
    , _neighbours(neighbours)
{
    connect(&cache, &PreviewPageCache::pageReady, this, [this](int ready) {
        if (ready == _page)
            update();
    });
}

void PreviewPageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *widget)
{
    // As many pixels as the page takes on screen, up to the preview's cap.
    const QTransform shown = painter->worldTransform();
    const double ratio = widget ? widget->devicePixelRatioF() : 1.0;
    // The length of the transformed x unit, which rotation does not change. At zoom 0.5 on a
    // display with ratio 2 this is 1.0, unless the cap is lower.
    const double scale = std::min(std::hypot(shown.m11(), shown.m12()) * ratio, _max_scale);
    // Rounded up and at least 1, because the cache ignores requests with an empty box.
    const QSize box(std::max(1, int(std::ceil(_rect.width() * scale))),
                    std::max(1, int(std::ceil(_rect.height() * scale))));
    // Asked before the neighbours, so that an idle render thread starts with the visible page.
    const QImage image = _cache.page(_page, box);
    for (const int neighbour : _neighbours)
        _cache.prefetch(neighbour, box);
    if (image.isNull())
        return;
    painter->save();
    painter->translate(_rect.topLeft());
    PagePrinter::draw_centred(*painter, _rect.size(), image);
    painter->restore();
}
