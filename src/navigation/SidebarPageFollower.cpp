#include "SidebarPageFollower.h"

#include "view/PDFView.h"

#include <QDockWidget>
#include <QEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace {
// Room the view's fit commands leave beside the page.
constexpr int FIT_MARGIN = 20;
// The view settles a fitted zoom on the whole percentage below it; a
// little more for the raster's rounding to pixels.
constexpr double ZOOM_STEP = 0.01;
constexpr double ZOOM_TOLERANCE = 0.005;
// The main window lays out the shown or hidden dock by then, if at all.
constexpr int LAYOUT_WAIT_MS = 500;

// Whether a page `shown` pixels long at `zoom` was fitted into `room`.
bool fitted(double shown, double zoom, double room)
{
    if (shown <= 0 || zoom <= 0)
        return false;
    const double fit = room * zoom / shown;
    return zoom <= fit + ZOOM_TOLERANCE && zoom >= std::floor(fit / ZOOM_STEP) * ZOOM_STEP - ZOOM_TOLERANCE;
}
} // namespace

SidebarPageFollower::SidebarPageFollower(PDFView *view, QDockWidget *sidebar, QObject *parent)
    : QObject(parent)
    , _view(view)
    , _sidebar(sidebar)
{
    sidebar->installEventFilter(this);
    view->graphicsView()->viewport()->installEventFilter(this);
}

void SidebarPageFollower::sidebarAboutToChange()
{
    if (!_view || _view->currentPixmap().isNull() || _sidebar->isFloating())
        return;
    QGraphicsView *graphics = _view->graphicsView();
    _fit = currentFit();
    _centre = graphics->mapToScene(graphics->viewport()->rect().center());
    _pending = true;
    QTimer::singleShot(LAYOUT_WAIT_MS, this, [this] { _pending = false; });
}

bool SidebarPageFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _sidebar && event->type() == QEvent::Close)
        sidebarAboutToChange();
    if (_pending && _view && event->type() == QEvent::Resize && watched == _view->graphicsView()->viewport()
        && !_follow_queued) {
        _follow_queued = true;
        // Once the graphics view has settled at its new size.
        QTimer::singleShot(0, this, &SidebarPageFollower::follow);
    }
    return QObject::eventFilter(watched, event);
}

// How the page on screen is fitted to the viewport.
SidebarPageFollower::Fit SidebarPageFollower::currentFit() const
{
    QGraphicsView *graphics = _view->graphicsView();
    const QRectF page = graphics->transform().mapRect(_view->pixmap_item->sceneBoundingRect());
    const QSize viewport = graphics->viewport()->size();
    const double zoom = _view->zoomFactor();
    const double room_x = viewport.width() - FIT_MARGIN;
    const double room_y = viewport.height() - FIT_MARGIN;
    if (fitted(page.height(), zoom, room_y) && page.width() <= room_x)
        return Fit::Page;
    // A width fitted before the vertical scroll bar appeared is wider by it.
    const QScrollBar *bar = graphics->verticalScrollBar();
    if (fitted(page.width(), zoom, room_x) || (bar->isVisible() && fitted(page.width(), zoom, room_x + bar->width())))
        return Fit::Width;
    return Fit::None;
}

void SidebarPageFollower::follow()
{
    _follow_queued = false;
    _pending = false;
    if (!_view || _view->currentPixmap().isNull())
        return;
    switch (_fit) {
    case Fit::Width:
        _view->fit_to_width();
        break;
    case Fit::Page:
        _view->fit_to_page();
        break;
    case Fit::None:
        _view->graphicsView()->centerOn(_centre);
        break;
    }
}
