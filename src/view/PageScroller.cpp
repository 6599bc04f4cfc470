/*
 * Turns keys, wheel steps and hand drags into a scroll of the page stack or the graphics view, or
 * into a request for another page through `pageWanted`. Input takes one of three routes: the stack
 * with all rows in one column, the stack showing one row at a time, or the stack inactive, where
 * the view's own scroll bars are read and moved. A turn at a page edge first records where the new
 * page should open and then emits the signal; `applyAim` or `applyAimOnStack` uses that record up
 * once the page is there. The wheel travel at an edge and the last drag position are also kept
 * between events.
 */
#include "PageScroller.h"

#include "PageGraphicsView.h"
#include "PageLayout.h"
#include "PageStack.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

// Qt calls the event filter installed last first, so a filter put on the viewport after this one
// sees the mouse before it and can keep an event from it.
PageScroller::PageScroller(PageGraphicsView *view, PageStack *stack, QObject *parent)
    : QObject(parent)
    , _view(view)
    , _stack(stack)
{
    // Installed before the page's overlays, so text selection and links
    // take their presses first.
    view->viewport()->installEventFilter(this);
}

bool PageScroller::continuous() const
{
    return _stack->isActive() && !_stack->isPaged();
}

bool PageScroller::paged() const
{
    return _stack->isActive() && _stack->isPaged();
}

// The stack's offset is a double, so half a pixel of slack counts as the edge: with a maximum of
// 812.3, an offset of 811.9 is already the bottom. The scroll bar's values are ints and compare
// exactly. A page that fits entirely is at both edges at once.
bool PageScroller::atEdge(int direction) const
{
    if (_stack->isActive())
        return direction > 0 ? _stack->scrollTop() >= _stack->maxScroll() - 0.5 : _stack->scrollTop() <= 0.5;
    const QScrollBar *bar = _view->verticalScrollBar();
    return direction > 0 ? bar->value() >= bar->maximum() : bar->value() <= bar->minimum();
}

// The first page of the row `step` rows on from the current page's; 0 past either end.
int PageScroller::pageAfterTurn(int step, Position position) const
{
    const PageLayout &layout = _stack->layout();
    const auto [first, last] = layout.rowPages(position.current);
    // A layout without a row for this page, or with another page count, does not describe the
    // document on show, so the turn is a plain step of one page. That may give 0 or count + 1,
    // which the callers check for.
    if (first < 1 || layout.pageCount() != position.count)
        return position.current + step;
    if (step > 0)
        return last < position.count ? last + 1 : 0;
    // With rows 2-3 and 4-5, going back from page 4 or 5 looks up the row of page 3 and gives 2;
    // going on from 2 or 3 gives 4.
    return first > 1 ? layout.rowPages(first - 1).first : 0;
}

PageScroller::KeyAction PageScroller::actionFor(const QKeyEvent *event)
{
    // The keypad flag is masked out so that arrows, Home and End match as plain keys when they
    // come from the numeric keypad.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const int key = event->key();
    if (plain && (key == Qt::Key_PageDown || key == Qt::Key_Space))
        return KeyAction::ReadOn;
    if ((plain && key == Qt::Key_PageUp) || (modifiers == Qt::ShiftModifier && key == Qt::Key_Space))
        return KeyAction::ReadBack;
    if (plain && (key == Qt::Key_Down || key == Qt::Key_J))
        return KeyAction::LineDown;
    if (plain && (key == Qt::Key_Up || key == Qt::Key_K))
        return KeyAction::LineUp;
    if (plain && key == Qt::Key_Left)
        return KeyAction::PageBack;
    if (plain && key == Qt::Key_Right)
        return KeyAction::PageOn;
    if (plain && key == Qt::Key_Home)
        return KeyAction::First;
    if (plain && key == Qt::Key_End)
        return KeyAction::Last;
    return KeyAction::None;
}

// True means the key is used up; false leaves it to the caller, as for a line key while the stack
// is inactive or an arrow that can still scroll sideways.
bool PageScroller::handleKey(const QKeyEvent *event, Position position)
{
    switch (actionFor(event)) {
    case KeyAction::ReadOn:
        readOn(1, position);
        return true;
    case KeyAction::ReadBack:
        readOn(-1, position);
        return true;
    case KeyAction::LineDown:
    case KeyAction::LineUp:
        if (!_stack->isActive())
            return false;
        _stack->scrollByUser(actionFor(event) == KeyAction::LineDown ? PageStack::SCROLL_STEP
                                                                      : -PageStack::SCROLL_STEP);
        return true;
    case KeyAction::PageBack:
    case KeyAction::PageOn: {
        const int direction = actionFor(event) == KeyAction::PageOn ? 1 : -1;
        if (canScrollSideways(direction))
            return false;
        // Left opens the previous page at its top as well, unlike reading back, which opens it at
        // its bottom.
        turnPageFromEdge(direction, Target::Top, position);
        return true;
    }
    case KeyAction::First:
        Q_EMIT pageWanted(1);
        return true;
    case KeyAction::Last:
        Q_EMIT pageWanted(position.count);
        return true;
    case KeyAction::None:
        break;
    }
    return false;
}

// A screen further on, or (one page at a time) the next page from its top
// once the bottom edge is reached; back the same way, to the previous
// page's bottom.
void PageScroller::readOn(int direction, Position position)
{
    if (continuous()) {
        scrollContinuousByPage(direction, position.count);
        return;
    }
    if (paged()) {
        // The step is one line short of a screen, so the last line read stays in sight, and at
        // least one pixel in a tiny viewport. `scrollByUser` stops at the edge, so the page turns
        // only on the next press, when `atEdge` holds.
        if (!atEdge(direction))
            _stack->scrollByUser(direction * std::max(1.0, _stack->viewportHeight() - PageStack::SCROLL_STEP));
        else
            turnPageFromEdge(direction, direction > 0 ? Target::Top : Target::Bottom, position);
        return;
    }
    // Here the stack is inactive and the graphics view's own bar tells whether the page has more
    // to show.
    QScrollBar *bar = _view->verticalScrollBar();
    if (direction > 0) {
        if (bar->value() < bar->maximum())
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        else
            turnPageFromEdge(1, Target::Top, position);
        return;
    }
    if (bar->value() > bar->minimum())
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    else
        turnPageFromEdge(-1, Target::Bottom, position);
}

bool PageScroller::canScrollSideways(int direction) const
{
    const QScrollBar *bar = _view->horizontalScrollBar();
    return direction > 0 ? bar->value() < bar->maximum() : bar->value() > bar->minimum();
}

// Does nothing past either end of the document, so no aim is left behind for a page that will not
// come.
void PageScroller::turnPageFromEdge(int step, Target target, Position position)
{
    const int page = pageAfterTurn(step, position);
    if (page < 1 || page > position.count)
        return;
    // The aim has to be set before the signal: a directly connected slot may show the page before
    // `Q_EMIT` returns, and would then find the previous aim.
    aim(page, target);
    Q_EMIT pageWanted(page);
}

// A screen down, but never past the next page's top, so reading by PageDown
// stops at every page's start; PageUp the same way back.
void PageScroller::scrollContinuousByPage(int direction, int page_count)
{
    const PageLayout &layout = _stack->layout();
    const double top = _stack->scrollTop();
    const double screen = std::max(1.0, _stack->viewportHeight() - 2 * PageLayout::PAGE_GAP);
    // A page's stop lies one gap above its top, so the line probed is a gap and one pixel further
    // down. Standing exactly on a stop thus finds the page that starts there and not the one
    // before.
    const int page_at_top = layout.pageAtLine(top + PageLayout::PAGE_GAP + 1);
    const auto page_start = [&layout](int page) { return layout.pageRect(page).top() - PageLayout::PAGE_GAP; };
    double target;
    if (direction > 0) {
        // With a gap of 10, a viewport of 800 and the next stop at 1000, a press moves from 0 to
        // 780, and the next one to 1000 instead of 1560.
        target = top + screen;
        if (page_at_top < page_count)
            target = std::min(target, page_start(page_at_top + 1));
    } else {
        target = top - screen;
        const double start = page_start(page_at_top);
        // In the middle of a page, its own start is the farthest stop back. Within a pixel of that
        // start the limit becomes the previous page's start, as the key would otherwise stop
        // moving.
        if (start < top - 1)
            target = std::max(target, start);
        else if (page_at_top > 1)
            target = std::max(target, page_start(page_at_top - 1));
    }
    _stack->scrollByUser(target - top);
}

void PageScroller::scrollByWheel(const QWheelEvent *event, Position position)
{
    if (paged() && turnByWheelAtEdge(event, position))
        return;
    // Wheel deltas are positive away from the user, scroll offsets grow downwards, hence the minus
    // signs. Pixel deltas are taken as they are; otherwise 120 units make a notch, so -120 at
    // three lines a notch scrolls down by three times `SCROLL_STEP`.
    double pixels = 0;
    if (!event->pixelDelta().isNull())
        pixels = -event->pixelDelta().y();
    else
        pixels = -event->angleDelta().y() / 120.0 * QApplication::wheelScrollLines() * PageStack::SCROLL_STEP;
    _stack->scrollByUser(pixels);
}

bool PageScroller::turnByWheelAtEdge(const QWheelEvent *event, Position position)
{
    constexpr int NOTCH = 120;
    const int delta = event->angleDelta().y();
    const int direction = delta < 0 ? 1 : -1;
    const bool at_edge = atEdge(direction);
    const int page = pageAfterTurn(direction, position);
    // Any event that cannot turn the page clears the count, so travel spent scrolling towards the
    // edge does not count towards the turn. A purely sideways wheel step has a vertical delta of 0
    // and ends here too.
    if (delta == 0 || !at_edge || page < 1 || page > position.count) {
        _wheel_at_edge = 0;
        return false;
    }
    // A change of direction starts counting again.
    if ((_wheel_at_edge > 0) != (direction > 0))
        _wheel_at_edge = 0;
    // Three touchpad steps of -40 add up to 40, 80 and 120. The first two return true, so nothing
    // else scrolls on them, and the third turns the page.
    _wheel_at_edge += direction * std::abs(delta);
    if (std::abs(_wheel_at_edge) < NOTCH)
        return true;
    // Travel beyond the notch is dropped: one event of 240 turns a single page.
    _wheel_at_edge = 0;
    turnPageFromEdge(direction, direction > 0 ? Target::Top : Target::Bottom, position);
    return true;
}

void PageScroller::aim(int page, Target target, const QPointF &point)
{
    _target = target;
    _page = page;
    _point = point;
}

// Page 0 matches no real page, so `isAimedAt` is false afterwards. The point can stay, as it is
// read only for `Target::Point`.
void PageScroller::forgetAim()
{
    _target = Target::Keep;
    _page = 0;
}

void PageScroller::applyAim(int page, const QTransform &points_to_scene)
{
    // An aim at another page stays pending, so an image of the old page that arrives in between
    // does not use it up.
    if (_target == Target::Keep || page != _page)
        return;
    if (_target == Target::Point) {
        scrollPointToTop(points_to_scene.map(_point));
    } else {
        QScrollBar *bar = _view->verticalScrollBar();
        bar->setValue(_target == Target::Top ? bar->minimum() : bar->maximum());
    }
    // Used once: when the same page is shown again, say at another zoom, the reader's own scroll
    // position is left alone.
    forgetAim();
}

bool PageScroller::applyAimOnStack(int page)
{
    if (_target == Target::Keep || page != _page)
        return false;
    if (_target == Target::Point)
        _stack->scrollPointToTop(page, _point, 0);
    else if (_target == Target::Top)
        _stack->scrollToPageTop(page);
    else
        _stack->scrollTo(_stack->maxScroll());
    forgetAim();
    return true;
}

void PageScroller::scrollPointToTop(const QPointF &scene_point)
{
    // The mapped position is relative to the viewport, so its y is just what the vertical bar
    // lacks. Sideways the view moves only if the point is out of sight, and puts it a quarter in:
    // at width 800 and x 1000 the bar moves by 800 and the point lands at 200.
    const QPoint shown = _view->mapFromScene(scene_point);
    QScrollBar *vertical = _view->verticalScrollBar();
    vertical->setValue(vertical->value() + shown.y());
    const int width = _view->viewport()->width();
    if (shown.x() < 0 || shown.x() >= width) {
        QScrollBar *horizontal = _view->horizontalScrollBar();
        horizontal->setValue(horizontal->value() + shown.x() - width / 4);
    }
}

// ---- hand drag ---------------------------------------------------------------------

// The graphics view pans sideways itself; in continuous mode the pages
// follow the pointer up and down too, as the single page does.
bool PageScroller::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (watched == _view->viewport())
            dragVertically(static_cast<QMouseEvent *>(event));
        break;
    default:
        break;
    }
    // The drag is only watched, not consumed, so the graphics view still gets the event and pans
    // sideways.
    return QObject::eventFilter(watched, event);
}

void PageScroller::dragVertically(const QMouseEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton && continuous() && _view->dragMode() == QGraphicsView::ScrollHandDrag)
            _drag_from = event->position();
        break;
    case QEvent::MouseMove:
        // A move without the left button, or after the mode has changed, ends the drag; otherwise
        // the next move would jump by the whole distance since the last known position.
        if (!_drag_from || !(event->buttons() & Qt::LeftButton) || !continuous()) {
            _drag_from.reset();
            break;
        }
        // Measured from the previous move, not from the press: a pointer going up from 300 to 270
        // scrolls 30 pixels further down.
        _stack->scrollByUser(_drag_from->y() - event->position().y());
        _drag_from = event->position();
        break;
    default:
        if (event->button() == Qt::LeftButton)
            _drag_from.reset();
        break;
    }
}
