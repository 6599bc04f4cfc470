/*
 * Runs PreparedDocument::prepare on a detached thread and posts the result to the receiver's event
 * loop. Each start makes its own Mailbox, whose mutex guards the pointer back to the receiver.
 * Clearing that pointer stops a delivery not yet posted, and comparing mailboxes stops one already
 * queued.
 */
#include "BackgroundPreparation.h"

#include "DocumentSource.h"
#include "PreparedDocument.h"

#include <QEventLoop>
#include <QMetaObject>

#include <mutex>
#include <thread>

// Shared by the thread and this object: the thread delivers only while the
// object has not gone.
struct BackgroundPreparation::Mailbox
{
    std::mutex mutex;
    BackgroundPreparation *receiver = nullptr;
};

BackgroundPreparation::BackgroundPreparation(QObject *parent)
    : QObject(parent)
{
}

BackgroundPreparation::~BackgroundPreparation()
{
    if (_mailbox) {
        // Waits for a delivery being posted, so the receiver cannot vanish in the middle of
        // invokeMethod.
        const std::lock_guard<std::mutex> locker(_mailbox->mutex);
        _mailbox->receiver = nullptr;
    }
}

void BackgroundPreparation::start(const QString &path, std::shared_ptr<const DocumentSource> previous, Done done)
{
    if (_mailbox) {
        // A result of an earlier start still on its way is no longer wanted.
        const std::lock_guard<std::mutex> locker(_mailbox->mutex);
        _mailbox->receiver = nullptr;
    }
    _mailbox = std::make_shared<Mailbox>();
    _mailbox->receiver = this;
    _running = true;
    std::shared_ptr<Mailbox> mailbox = _mailbox;
    // The captured previous keeps the old source alive while prepare uses its raw pointer.
    std::thread([mailbox, path, previous = std::move(previous), done = std::move(done)] {
        std::shared_ptr<PreparedDocument> prepared(PreparedDocument::prepare(path, previous.get()).release());
        const std::lock_guard<std::mutex> locker(mailbox->mutex);
        BackgroundPreparation *receiver = mailbox->receiver;
        if (!receiver)
            return;
        QMetaObject::invokeMethod(
            receiver,
            [receiver, mailbox, prepared, done] {
                // A later start has replaced the mailbox, so this result is stale.
                if (receiver->_mailbox != mailbox)
                    return;
                // Cleared before done runs, so that done sees isRunning as false and may call
                // start again.
                receiver->_running = false;
                done(prepared);
            },
            Qt::QueuedConnection);
    }).detach();
}

std::shared_ptr<PreparedDocument> BackgroundPreparation::prepareWhileWaiting(const QString &path)
{
    BackgroundPreparation preparation;
    QEventLoop loop;
    std::shared_ptr<PreparedDocument> result;
    bool finished = false;
    // The callback captures locals by reference, which works because this function waits for it in
    // the loop below.
    preparation.start(path, nullptr, [&](std::shared_ptr<PreparedDocument> prepared) {
        result = std::move(prepared);
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}
