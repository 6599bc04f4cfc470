/*
 * Turns a fuzzer's bytes into a file and loads it without a background thread.
 */
#include "FuzzInput.h"

#include "document/PDFDocument.h"
#include "document/PreparedDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

QString FuzzInput::write(const uint8_t *data, size_t size)
{
    // The process id keeps fuzzers running side by side off each other's file.
    static const QString path = QDir::temp().filePath(
        QStringLiteral("merolin-fuzz-%1.pdf").arg(QCoreApplication::applicationPid()));
    // Truncating matters: a short input must not keep the tail of a longer one before it.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

void FuzzInput::silenceConsoleLog()
{
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        ::dup2(devNull, STDOUT_FILENO);
        ::close(devNull);
    }
}

bool FuzzInput::load(PDFDocument *document, const QString &path)
{
    std::shared_ptr<PreparedDocument> prepared(PreparedDocument::prepare(path, nullptr).release());
    return document->load(path, {}, std::move(prepared));
}
