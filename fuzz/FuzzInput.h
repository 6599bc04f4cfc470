#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// One fuzz input as a file on disk, since the document core reads files by
// path. The same file is rewritten for every input of a run.
class PDFDocument;

class FuzzInput
{
public:
    // Writes `data` to this process's input file and returns its path.
    static QString write(const uint8_t *data, size_t size);
    // Points standard output at /dev/null: the console log of every input
    // would slow the run and bury libFuzzer's own report (on stderr).
    static void silenceConsoleLog();
    // Loads `path` into `document` as the window does, but prepares it on
    // this thread: the detached thread of a background preparation may
    // still be ending when libFuzzer looks for leaks after the input.
    static bool load(PDFDocument *document, const QString &path);
};
