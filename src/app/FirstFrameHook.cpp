/*
 * install() puts a one-shot event filter on the window. The first expose event that finds the
 * window exposed takes the filter off, schedules its deletion and runs the action.
 */
#include "FirstFrameHook.h"

#include <QEvent>
#include <QWindow>

#include <utility>

FirstFrameHook::FirstFrameHook(QWindow *window, std::function<void()> action)
    : QObject(window)
    , _action(std::move(action))
{
}

void FirstFrameHook::install(QWindow *window, std::function<void()> action)
{
    if (!window || !action)
        return;
    window->installEventFilter(new FirstFrameHook(window, std::move(action)));
}

bool FirstFrameHook::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = qobject_cast<QWindow *>(watched);
    if (event->type() == QEvent::Expose && window && window->isExposed()) {
        // Taken off before the action runs, so an expose raised from inside the action cannot run
        // it again.
        window->removeEventFilter(this);
        deleteLater();
        // The window draws its frame right after this filter.
        _action();
    }
    // The window still needs the expose event to draw.
    return false;
}
