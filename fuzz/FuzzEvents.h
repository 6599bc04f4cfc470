#pragma once

#include <QCoreApplication>
#include <QEventLoop>

// Runs the GUI thread's events until `done` holds: results of the reader's
// worker threads arrive as queued calls, as they do in the window. A
// result that never comes is a hang, which libFuzzer's -timeout reports.
template<typename Done>
void runEventsUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
