/*
 * Wraps event delivery so that an exception is reported with the event and the receiver it came
 * from, and the event then counts as not handled.
 */
#include "ReaderApplication.h"

#include "app/ExceptionHandler.h"

#include <QEvent>
#include <QMetaEnum>

ReaderApplication::ReaderApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool ReaderApplication::notify(QObject *receiver, QEvent *event)
{
    // Both are read before delivery, since a handler may delete the receiver; the class name is
    // static text and outlives it.
    const QEvent::Type type = event ? event->type() : QEvent::None;
    const char *class_name = receiver ? receiver->metaObject()->className() : nullptr;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        QString event_name = QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(type));
        // Types without an enum key, such as 1001, appear as "event 1001".
        if (event_name.isEmpty())
            event_name = QStringLiteral("event %1").arg(int(type));
        const QString receiver_name = class_name ? QString::fromLatin1(class_name) : QStringLiteral("no receiver");
        ExceptionHandler::handleCurrentException(
            QStringLiteral("Raised while delivering %1 to %2").arg(event_name, receiver_name));
        return false;
    }
}
