/*
 * Converts between viewport pixels and points on a page, and owns the one sketch layer that can
 * lie over a page. Both conversions go through the page's graphics item, then divide or multiply
 * by the scale the display reports for that page. They return false until attach() has supplied a
 * viewport that sits inside a QGraphicsView.
 */
#include "AnnotationPageMap.h"

#include "AnnotationLayerItem.h"
#include "session/DocumentSession.h"
#include "session/PageDisplay.h"

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QWidget>

namespace {

// A QGraphicsView is the parent widget of its viewport. The result is null for a null widget or a
// parent of another class.
QGraphicsView *graphicsViewOf(QWidget *viewport)
{
    return viewport ? qobject_cast<QGraphicsView *>(viewport->parentWidget()) : nullptr;
}

} // namespace

AnnotationPageMap::AnnotationPageMap(DocumentSession &session)
    : _session(session)
{
}

AnnotationPageMap::~AnnotationPageMap()
{
    dropLayer();
}

void AnnotationPageMap::attach(QWidget *viewport, PageLocator locator)
{
    _viewport = viewport;
    _locator = std::move(locator);
}

std::pair<int, QPointF> AnnotationPageMap::placeAt(const QPoint &viewport_pos) const
{
    return _locator ? _locator(viewport_pos) : std::make_pair(0, QPointF());
}

// `*point` is left untouched on failure, so a caller may preset a fallback.
bool AnnotationPageMap::pointOn(int page, const QPoint &viewport_pos, QPointF *point) const
{
    const PageDisplay *display = _session.display();
    QGraphicsView *view = graphicsViewOf(_viewport);
    QGraphicsItem *item = display ? display->pageItem(page) : nullptr;
    const double scale = display ? display->pageItemScale(page) : 0;
    // The scale is a divisor below. With scale 2, item position (300, 100) is page point (150,
    // 50).
    if (!view || !item || scale <= 0)
        return false;
    *point = item->mapFromScene(view->mapToScene(viewport_pos)) / scale;
    return true;
}

bool AnnotationPageMap::viewportPosition(int page, const QPointF &point, QPointF *position) const
{
    const PageDisplay *display = _session.display();
    QGraphicsView *view = graphicsViewOf(_viewport);
    QGraphicsItem *item = display ? display->pageItem(page) : nullptr;
    const double scale = display ? display->pageItemScale(page) : 0;
    if (!view || !item || scale <= 0)
        return false;
    *position = view->viewportTransform().map(item->mapToScene(point * scale));
    return true;
}

AnnotationLayerItem *AnnotationPageMap::existingLayer(int page) const
{
    const PageDisplay *display = _session.display();
    // The same page number can come to have another item, so the parent is compared as well as the
    // number.
    if (!_layer || _layer_page != page || !display || _layer->parentItem() != display->pageItem(page))
        return nullptr;
    return _layer;
}

AnnotationLayerItem *AnnotationPageMap::layer(int page)
{
    if (AnnotationLayerItem *existing = existingLayer(page))
        return existing;
    dropLayer();
    const PageDisplay *display = _session.display();
    QGraphicsItem *item = display ? display->pageItem(page) : nullptr;
    if (!item)
        return nullptr;
    _layer = new AnnotationLayerItem(item, display->pageItemScale(page));
    _layer_page = page;
    return _layer;
}

void AnnotationPageMap::dropLayer()
{
    // The QPointer is already null if the layer was deleted along with its page item, and deleting
    // null does nothing.
    delete _layer.data();
    _layer = nullptr;
    _layer_page = 0;
}
