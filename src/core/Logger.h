#pragma once

#include <QString>

// The console log: one line per event on standard output, no time stamp.
class Logger
{
public:
    static void info(const QString &message);
    static void warning(const QString &message);
    static void error(const QString &message);
    // Unprefixed line, used by the start-up facility report.
    static void plain(const QString &message);
};
