#pragma once

#include <QString>

// A file rewritten on disk while it is open, timed in process through the
// reader's own reload path: from the end of the last write to the page the
// reader was on painted again from the new version.
class ReloadBench
{
public:
    // `path` empty: a generated text document of about 1 MB.
    static int run(const QString &path, int runs);
};
