#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A thread of its own that runs the jobs posted to it, one after the other.
// Built on the standard primitives, so that ThreadSanitizer follows every
// hand-off between the poster and the thread (it cannot see inside Qt's
// futex-based locks). The thread starts with the first job.
class WorkerThread
{
public:
    WorkerThread() = default;
    // Drops the jobs not started yet and waits for the one running.
    ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    void post(std::function<void()> job);
    // Blocks until every job posted so far has run.
    void waitForIdle();

private:
    void run();

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::function<void()>> _jobs;
    bool _busy = false;
    bool _stopping = false;
    std::thread _thread;
};
