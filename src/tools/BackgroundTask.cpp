#include "BackgroundTask.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <thread>

void BackgroundTask::run(const std::function<void()> &work)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done.store(true);
        // An empty call queued to the waiting thread ends its wait.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
}
