#pragma once

#include <QStringList>

#include <cstdio>

// Captures everything written to standard output (the console log) while
// it lives, by pointing file descriptor 1 at a temporary file.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();

    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Output so far, split into lines without their line breaks.
    QStringList lines() const;
    QString text() const;
    // Only the console log's lines ("[INFO] ", "[WARNING] ", "[ERROR] "),
    // without anything the test framework printed meanwhile.
    QStringList logLines() const;

private:
    std::FILE *_file = nullptr;
    int _saved_stdout = -1;
};
