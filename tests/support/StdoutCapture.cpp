/*
 * Swaps the descriptor under a C stream for that of a temporary file, so output is caught
 * whichever way it reaches the descriptor. Reading through text(), lines() or logLines() first
 * ends the capture, and later output goes to the console again. Without a temporary file nothing
 * is redirected and reads give empty text.
 */
#include "StdoutCapture.h"

#include <QByteArray>
#include <QString>
#include <QTest>

#ifdef _WIN32
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define fileno _fileno
#define close _close
#else
#include <unistd.h>
#endif

StdoutCapture::StdoutCapture(std::FILE *stream)
    : _stream(stream)
{
    // Text buffered earlier belongs to the console and must leave before the switch.
    std::fflush(_stream);
    _file = std::tmpfile();
    if (!_file)
        return;
    _saved_stdout = dup(fileno(_stream));
    dup2(fileno(_file), fileno(_stream));
}

StdoutCapture::~StdoutCapture()
{
    // The stream has to point at the console again before the captured text is replayed, or it
    // would land in the file.
    stop();
    if (_file && QTest::currentTestFailed()) {
        const QByteArray captured = readAll().toUtf8();
        std::fwrite(captured.constData(), 1, size_t(captured.size()), _stream);
        std::fflush(_stream);
    }
    if (_file)
        std::fclose(_file);
}

void StdoutCapture::stop() const
{
    std::fflush(_stream);
    // Already stopped, or never started: repeated calls do nothing more.
    if (_saved_stdout < 0)
        return;
    dup2(_saved_stdout, fileno(_stream));
    close(_saved_stdout);
    _saved_stdout = -1;
}

QString StdoutCapture::readAll() const
{
    if (!_file)
        return QString();
    QByteArray bytes;
    // Starting from the beginning each time lets the text be read repeatedly.
    std::rewind(_file);
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, _file)) > 0)
        bytes.append(buffer, qsizetype(read));
    return QString::fromUtf8(bytes);
}

QString StdoutCapture::text() const
{
    stop();
    return readAll();
}

QStringList StdoutCapture::lines() const
{
    QStringList result = text().split(QLatin1Char('\n'));
    // A final line feed leaves an empty piece: "a\nb\n" splits into "a", "b" and "".
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

QStringList StdoutCapture::logLines() const
{
    QStringList result;
    for (const QString &line : lines()) {
        if (line.startsWith(QLatin1String("[INFO] ")) || line.startsWith(QLatin1String("[WARNING] "))
            || line.startsWith(QLatin1String("[ERROR] ")))
            result.append(line);
    }
    return result;
}
