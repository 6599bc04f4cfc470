#pragma once

#include <functional>

// Runs a piece of work on a thread of its own while the calling (GUI)
// thread keeps handling events, and returns when the work is done.
class BackgroundTask
{
public:
    static void run(const std::function<void()> &work);
};
