#pragma once

#include <QString>

// How the workflow names files: absolute normalised paths for storage and
// comparison, the last path component for display.
class DocumentPath
{
public:
    // Absolute, "." and ".." resolved, native separators.
    static QString normalised(const QString &path);
    // The last component, extension included.
    static QString fileName(const QString &path);
};
