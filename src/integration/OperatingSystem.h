#pragma once

#include <QString>

// The operating system's name and release as users know them: "Windows"
// with its major version, "Linux" or "Darwin" with the kernel release.
class OperatingSystem
{
public:
    static QString name();
    static QString release();
};
