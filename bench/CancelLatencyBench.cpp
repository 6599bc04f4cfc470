/*
 * Times how quickly a running render gives up the engine lock after a cancel. measure() watches
 * the lock from outside: a failed tryLock() shows that the render task is inside the engine, and a
 * successful one that it is not. The order matters, since the lock must be seen taken, and still
 * be taken after the settle time, before cancel() has anything to interrupt.
 */
#include "CancelLatencyBench.h"

#include "PageRenderer.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"

#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QThreadPool>

namespace {
// True once another thread holds the lock (the task entered its engine step).
bool waitUntilLockTaken(QMutex &lock, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (!lock.tryLock())
            return true;
        // The probe lets go at once and sleeps 200 microseconds, which gives the render task a
        // chance to take the lock.
        lock.unlock();
        QThread::usleep(200);
    }
    return false;
}
} // namespace

CancelLatency CancelLatencyBench::measure(const QString &path, int settleMs)
{
    CancelLatency result;
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    PDFDocument document;
    if (!document.load(path)) {
        result.error = QStringLiteral("load failed: %1").arg(document.errorString());
        return result;
    }
    PageRenderer renderer(document, pool);
    const auto worker = renderer.start(1);
    if (!waitUntilLockTaken(document.engineLock(), 10000)) {
        result.error = QStringLiteral("the render task never took the engine lock");
        return result;
    }
    QElapsedTimer timer;
    timer.start();
    QThread::msleep(settleMs);
    // If the lock is free by now, the page was finished early and a cancel time would mean
    // nothing, so this is an error.
    if (document.engineLock().tryLock()) {
        document.engineLock().unlock();
        result.error = QStringLiteral("the page rendered in under %1 ms; nothing to cancel").arg(settleMs);
        return result;
    }
    // Records the time that really passed, since msleep() may sleep longer than asked.
    result.settle_ms = timer.nsecsElapsed() / 1e6;

    timer.restart();
    worker->cancel();
    // Blocks until the render task lets go of the lock, so the elapsed time is the cancel latency.
    document.engineLock().lock();
    result.lock_free_ms = timer.nsecsElapsed() / 1e6;
    document.engineLock().unlock();

    timer.restart();
    document.close();
    result.close_ms = timer.nsecsElapsed() / 1e6;

    // Ends the pool's tasks before the image is asked for, and before the document and renderer
    // they work with go out of scope.
    pool.waitForDone();
    QImage image;
    result.delivered = renderer.waitFor(worker, &image, 200);
    return result;
}
