/*
 * Tests the condition before handling events in slices of about 5 ms, so one that already holds
 * returns true at once, even with a limit of 0.
 */
#include "EventWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

bool EventWait::until(const std::function<bool()> &done, int limit_ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limit_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
