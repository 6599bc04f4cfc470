/*
 * Sends the log levels through writeLine(), which adds the prefix and writes under one mutex
 * shared by all threads.
 */
#include "Logger.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {
QMutex &outputMutex()
{
    static QMutex mutex;
    return mutex;
}

void writeLine(const char *prefix, const QString &message)
{
    // Render threads log too; keep their lines whole.
    QMutexLocker locker(&outputMutex());
    const QByteArray text = message.toUtf8();
    std::fprintf(stdout, "%s%s\n", prefix, text.constData());
    // Flushed per line, so output reaches a pipe or file at once and is not lost in a later crash.
    std::fflush(stdout);
}
} // namespace

void Logger::info(const QString &message) { writeLine("[INFO] ", message); }
void Logger::warning(const QString &message) { writeLine("[WARNING] ", message); }
void Logger::error(const QString &message) { writeLine("[ERROR] ", message); }
void Logger::plain(const QString &message) { writeLine("", message); }
