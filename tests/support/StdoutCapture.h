#pragma once

#include <QStringList>

#include <cstdio>

// Captures everything written to standard output (the console log), by
// pointing file descriptor 1 at a temporary file, until the first read or
// the end of its life. If the test failed meanwhile, the captured output
// (with the test framework's report) is written out again on destruction.
class StdoutCapture
{
public:
    // `stream` is stdout by default; stderr works the same way.
    explicit StdoutCapture(std::FILE *stream = stdout);
    ~StdoutCapture();

    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Output so far, split into lines without their line breaks.
    QStringList lines() const;
    QString text() const;
    // Only the console log's lines ("[INFO] ", "[WARNING] ", "[ERROR] "),
    // without anything the test framework printed meanwhile.
    QStringList logLines() const;

    // Points standard output back at the console.
    void stop() const;

private:
    QString readAll() const;

    std::FILE *_stream;
    std::FILE *_file = nullptr;
    mutable int _saved_stdout = -1;
};
