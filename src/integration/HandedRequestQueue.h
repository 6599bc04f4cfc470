#pragma once

#include "InstanceMessage.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// Requests handed over by other starts wait here while the reader is busy
// (a modal dialog open, a command under way) and come out one at a time,
// in order, once it is free again.
class HandedRequestQueue : public QObject
{
    Q_OBJECT

public:
    explicit HandedRequestQueue(QObject *parent = nullptr);

    // Besides a modal dialog or an open popup, what else counts as busy.
    void setBusyCheck(std::function<bool()> busy) { _busy = std::move(busy); }
    void push(const InstanceMessage &message);
    int pendingCount() const { return int(_pending.size()); }

    static constexpr int RETRY_MS = 200;

Q_SIGNALS:
    void ready(const InstanceMessage &message);

private:
    bool readerBusy() const;
    void deliver();

    QList<InstanceMessage> _pending;
    std::function<bool()> _busy;
    QTimer _retry;
};
