#pragma once

#include "core/Facilities.h"

#include <QString>

#include <thread>

// Start-up's facility detection, run on a thread of its own so that the
// application object is built meanwhile. settle() waits for the result,
// writes the console report and settles the facilities for the run.
class StartupDetection
{
public:
    explicit StartupDetection(const QString &executableFolder);
    ~StartupDetection();
    StartupDetection(const StartupDetection &) = delete;
    StartupDetection &operator=(const StartupDetection &) = delete;

    void settle();

private:
    Facilities _found;
    std::thread _detecting;
};
