#include "HandedRequestQueue.h"

#include <QApplication>

HandedRequestQueue::HandedRequestQueue(QObject *parent)
    : QObject(parent)
{
    _retry.setInterval(RETRY_MS);
    _retry.setSingleShot(true);
    connect(&_retry, &QTimer::timeout, this, &HandedRequestQueue::deliver);
}

void HandedRequestQueue::push(const InstanceMessage &message)
{
    _pending.append(message);
    // Not from inside the socket's signal: the reader may be in the middle
    // of processing events for a command of its own.
    _retry.start(0);
}

bool HandedRequestQueue::readerBusy() const
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    return _busy && _busy();
}

void HandedRequestQueue::deliver()
{
    if (_pending.isEmpty())
        return;
    if (readerBusy()) {
        _retry.start(RETRY_MS);
        return;
    }
    const InstanceMessage message = _pending.takeFirst();
    Q_EMIT ready(message);
    if (!_pending.isEmpty())
        _retry.start(0);
}
