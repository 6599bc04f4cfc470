#pragma once

#include <thread>

// Loads Qt's image format plugins on a thread of its own while the splash
// screen is built. The first icon the main window reads (the menu bar's
// own) would otherwise load every one of them on the GUI thread: Qt asks
// each plugin before its built-in readers, whatever the format.
class ImageFormatWarmUp
{
public:
    ImageFormatWarmUp();

private:
    std::jthread _loading; // joined as the warm-up goes
};
