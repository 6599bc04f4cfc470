#pragma once

#include <thread>

// Loads the system's font configuration on a thread of its own while the
// application object is built, so that the first text drawn (the splash
// screen's) finds it loaded instead of reading it on the GUI thread.
class FontWarmUp
{
public:
    FontWarmUp();

private:
    std::jthread _loading; // joined as the warm-up goes
};
