#include "DropForwarder.h"

#include <QEvent>
#include <QWidget>

DropForwarder::DropForwarder(QWidget *source, QWidget *target)
    : QObject(source)
    , _target(target)
{
    source->installEventFilter(this);
}

bool DropForwarder::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        if (!_target)
            break;
        // Straight to the target's handlers: sent through the application
        // the event would come back here as the drag's current target.
        static_cast<QObject *>(_target.data())->event(event);
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
