/*
 * Filters the watched object's events, counting those of the wanted type and passing every one on.
 */
#include "EventCounter.h"

EventCounter::EventCounter(QObject *watched, QEvent::Type type)
    : _type(type)
{
    watched->installEventFilter(this);
}

bool EventCounter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == _type)
        ++_count;
    return QObject::eventFilter(watched, event);
}
