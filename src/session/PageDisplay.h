#pragma once

#include <QPixmap>
#include <QPointF>
#include <QRectF>

#include <utility>

#include "FitMode.h"

class QGraphicsItem;
class QWidget;

// How the view shows a document's pages, kept across a reload, which
// replaces the pages under it.
struct PageDisplayState
{
    int page = 1;
    double zoom = 1.0;
    FitMode fit = FitMode::None; // a fit that holds, in place of the zoom
    QPointF scroll; // the view's scroll offsets, in viewport pixels
};

// What the page tools need of the view that shows a session's document:
// the image on screen, how it is shown, and the view's turn. The view
// registers itself with its session; tools ask the session, never the view.
class PageDisplay
{
public:
    virtual ~PageDisplay() = default;

    // The page image on screen; null when none is.
    virtual QPixmap shownImage() const = 0;
    // A render of the current page is still to come.
    virtual bool isRendering() const = 0;
    // Screen pixels per image pixel the view shows the image at, whatever
    // quarter turn it also carries (1.0 when the image is shown as it is).
    virtual double shownEnlargement() const = 0;
    // Device pixels per logical pixel of the screen the view is on.
    virtual double screenPixelRatio() const = 0;
    virtual double zoomFactor() const = 0;

    // The view's turn in quarter turns clockwise (0 to 3).
    virtual void rotateBy(int quarter_turns) = 0;
    virtual int rotation() const = 0;

    virtual bool goToPage(int page) = 0;

    // ---- Pages in the viewport, for tools that place widgets over them ----
    // Page points are those of the page as rasterised (its own rotation
    // applied); the viewport shows them zoomed and turned by the view.
    // The widget the pages are drawn in; null when there is none.
    virtual QWidget *pageViewport() const { return nullptr; }
    // Where `point` of `page` (1-based) is in the viewport; (-1, -1) when
    // the page is not shown.
    virtual QPointF viewportPositionOf(int page, const QPointF &point) const
    {
        Q_UNUSED(page);
        Q_UNUSED(point);
        return QPointF(-1, -1);
    }
    // The page (0: none) and its point under a viewport position.
    virtual std::pair<int, QPointF> pageAtViewport(const QPoint &viewport_pos) const
    {
        Q_UNUSED(viewport_pos);
        return {0, QPointF()};
    }
    // The first and last page in sight.
    virtual std::pair<int, int> pagesInSight() const { return {0, -1}; }
    // Scrolls as little as needed to show `points` of `page`.
    virtual void ensurePageRectVisible(int page, const QRectF &points, int margin)
    {
        Q_UNUSED(page);
        Q_UNUSED(points);
        Q_UNUSED(margin);
    }

    // The item that shows `page` while it is on screen (null otherwise):
    // its children follow the page through zoom, rotation and scrolling.
    // Its own units are page points times pageItemScale(page).
    virtual QGraphicsItem *pageItem(int page) const = 0;
    virtual double pageItemScale(int page) const = 0;

    // How the pages are shown now, and showing a document's new pages the
    // same way: its page, its fit or zoom and, once that page is on screen,
    // its scroll; a page the reader turns to first wins.
    virtual PageDisplayState displayState() const = 0;
    virtual void restoreDisplayState(const PageDisplayState &state) = 0;
};
