#include "PagePanner.h"

#include "PageGraphicsView.h"
#include "PageStack.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

PagePanner::PagePanner(PageGraphicsView *view, PageStack *stack, QObject *parent)
    : QObject(parent)
    , _view(view)
    , _viewport(view->viewport())
    , _stack(stack)
{
    _viewport->installEventFilter(this);
}

void PagePanner::setHandTool(bool on)
{
    if (on == _hand_tool)
        return;
    _hand_tool = on;
    _from.reset();
    // Qt's own drag and the continuous pages' drag follow the left button
    // only off the text; with the hand, this class takes it everywhere.
    _view->setDragMode(on ? QGraphicsView::NoDrag : QGraphicsView::ScrollHandDrag);
    if (on)
        showHand(false);
    else
        _view->viewport()->unsetCursor();
}

bool PagePanner::pans(Qt::MouseButton button) const
{
    return button == Qt::MiddleButton || (button == Qt::LeftButton && _hand_tool);
}

bool PagePanner::eventFilter(QObject *watched, QEvent *event)
{
    // Compared, not asked of the view: the viewport's last events come
    // while the view is being destroyed.
    if (watched != _viewport)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return press(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return move(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return release(static_cast<QMouseEvent *>(event));
    case QEvent::Enter:
        if (_hand_tool)
            showHand(false);
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool PagePanner::press(const QMouseEvent *event)
{
    if (_from || !pans(event->button()))
        return false;
    _button = event->button();
    _from = event->position();
    showHand(true);
    return true;
}

bool PagePanner::move(const QMouseEvent *event)
{
    if (!_from) {
        // The pointer over the page says what a left drag does.
        if (_hand_tool && event->buttons() == Qt::NoButton)
            showHand(false);
        return false;
    }
    if (!(event->buttons() & _button)) {
        // The release went elsewhere (outside the window).
        _from.reset();
        return false;
    }
    panBy(*_from - event->position());
    _from = event->position();
    return true;
}

bool PagePanner::release(const QMouseEvent *event)
{
    if (!_from || event->button() != _button)
        return false;
    _from.reset();
    if (_hand_tool)
        showHand(false);
    else
        _view->viewport()->unsetCursor();
    return true;
}

// The page moves with the pointer: dragging up shows what lies below.
void PagePanner::panBy(const QPointF &delta)
{
    QScrollBar *horizontal = _view->horizontalScrollBar();
    horizontal->setValue(horizontal->value() + static_cast<int>(std::lround(delta.x())));
    if (_stack->isActive()) {
        _stack->scrollByUser(delta.y());
        return;
    }
    QScrollBar *vertical = _view->verticalScrollBar();
    vertical->setValue(vertical->value() + static_cast<int>(std::lround(delta.y())));
}

void PagePanner::showHand(bool closed)
{
    _view->viewport()->setCursor(closed ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}
