#pragma once

#include <QEvent>
#include <QObject>

// Counts the events of one type that an object receives, from its creation on.
class EventCounter : public QObject
{
public:
    EventCounter(QObject *watched, QEvent::Type type);

    int count() const { return _count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QEvent::Type _type;
    int _count = 0;
};
