#include "FirstFrameHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <utility>

FirstFrameHold::FirstFrameHold(QWidget *window, std::function<void()> before_showing)
    : QObject(window)
    , _window(window)
    , _before_showing(std::move(before_showing))
{
}

void FirstFrameHold::hold(int longest_ms)
{
    if (_holding || !_window)
        return;
    _holding = true;
    _window->setUpdatesEnabled(false);
    QTimer::singleShot(longest_ms, this, &FirstFrameHold::release);
}

void FirstFrameHold::release()
{
    if (!_holding || !_window)
        return;
    _holding = false;
    if (_before_showing)
        _before_showing();
    _window->setUpdatesEnabled(true);
    // What was marked to paint while the window held its updates is owed
    // a paint request that never comes: an update() alone would leave the
    // window blank. The request goes behind the layouts the open asked for,
    // as Qt's own does, so that they are done within this frame rather than
    // repainted in another.
    QCoreApplication::postEvent(_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}
