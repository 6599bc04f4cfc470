/*
 * Callers queue jobs that one lazily started thread takes in order, with one mutex guarding the
 * shared state and one condition variable waking both the thread and those waiting for idle.
 */
#include "WorkerThread.h"

WorkerThread::~WorkerThread()
{
    // Outlives the lock and the join, so dropped jobs are destroyed without the mutex held.
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard<std::mutex> locker(_mutex);
        _stopping = true;
        dropped.swap(_jobs);
    }
    _changed.notify_all();
    if (_thread.joinable())
        _thread.join();
}

void WorkerThread::post(std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> locker(_mutex);
        _jobs.push_back(std::move(job));
        if (!_thread.joinable())
            _thread = std::thread([this] { run(); });
    }
    _changed.notify_all();
}

void WorkerThread::waitForIdle()
{
    std::unique_lock<std::mutex> locker(_mutex);
    // A running job has already left the queue, so an empty queue alone doesn't mean idle.
    _changed.wait(locker, [this] { return _jobs.empty() && !_busy; });
}

void WorkerThread::run()
{
    std::unique_lock<std::mutex> locker(_mutex);
    for (;;) {
        _changed.wait(locker, [this] { return _stopping || !_jobs.empty(); });
        if (_stopping)
            return;
        std::function<void()> job = std::move(_jobs.front());
        _jobs.pop_front();
        _busy = true;
        // Unlocked while the job runs, so that it can itself post more jobs without deadlocking.
        locker.unlock();
        job();
        job = nullptr; // what the job holds goes before the thread counts as idle
        locker.lock();
        _busy = false;
        _changed.notify_all();
    }
}
