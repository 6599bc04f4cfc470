/*
 * A sidebar change is bridged in two steps: the fit or centre point is recorded beforehand, then
 * applied once the viewport has been resized. Event filters on the dock and the viewport tie the
 * steps together, and two flags make a burst of resizes end in a single restore.
 */
#include "SidebarPageFollower.h"

#include <QDockWidget>
#include <QEvent>
#include <QGraphicsView>
#include <QTimer>

namespace {
// The main window lays out the shown or hidden dock by then, if at all.
constexpr int LAYOUT_WAIT_MS = 500;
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
    // A floating dock takes no width from the page area.
    if (!_view || _sidebar->isFloating())
        return;
    _fit = _view->fitInForce();
    _centre = _view->centrePoint();
    if (_fit == PDFView::Fit::None && !_centre.isValid())
        return;
    _pending = true;
    // If no resize comes, the wait ends, so that resizing the window later does not bring back an
    // old position.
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

void SidebarPageFollower::follow()
{
    _follow_queued = false;
    _pending = false;
    if (!_view)
        return;
    if (_fit == PDFView::Fit::None)
        _view->centreOn(_centre);
    else
        _view->refit(_fit);
}
