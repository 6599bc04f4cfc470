#pragma once

#include <QPoint>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <utility>

class AnnotationLayerItem;
class DocumentSession;
class QWidget;

// Where the pointer is on the pages of the session's view, and a layer to
// draw on over one of them. Positions on a page are page points as the
// engine gives annotations (top-left origin, the page's own turn applied);
// the view's zoom and rotation are the page item's.
class AnnotationPageMap
{
public:
    // The page (1-based, 0: none) and point under a viewport position.
    using PageLocator = std::function<std::pair<int, QPointF>(const QPoint &viewport_pos)>;

    explicit AnnotationPageMap(DocumentSession &session);
    ~AnnotationPageMap();

    void attach(QWidget *viewport, PageLocator locator);
    QWidget *viewport() const { return _viewport; }
    bool attached() const { return _viewport && _locator; }

    std::pair<int, QPointF> placeAt(const QPoint &viewport_pos) const;
    // The point of `page` under `viewport_pos`, also off the page's edge;
    // false when the page is not on screen.
    bool pointOn(int page, const QPoint &viewport_pos, QPointF *point) const;
    // Where `point` of `page` shows in the viewport; false when not on screen.
    bool viewportPosition(int page, const QPointF &point, QPointF *position) const;

    // A layer over `page` (made on demand, null when the page is not on
    // screen); one page at a time carries it.
    AnnotationLayerItem *layer(int page);
    // The layer if it is over `page` now, or null.
    AnnotationLayerItem *existingLayer(int page) const;
    void dropLayer();

private:
    DocumentSession &_session;
    QPointer<QWidget> _viewport;
    PageLocator _locator;
    QPointer<AnnotationLayerItem> _layer;
    int _layer_page = 0;
};
