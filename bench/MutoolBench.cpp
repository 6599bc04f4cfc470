/*
 * Runs `mutool draw` as a child process and turns the page times it prints, or the wall-clock time
 * of the whole process, into figures. The drawing calls go through runDraw, which puts the shared
 * options in front, waits for the exit and reports failure as false with a message. Apart from the
 * program name no state is kept, so each call starts a fresh process.
 */
#include "MutoolBench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

MutoolBench::MutoolBench(QString program) : _program(std::move(program)) {}

bool MutoolBench::available() const
{
    return !QStandardPaths::findExecutable(_program).isEmpty() || QFileInfo(_program).isExecutable();
}

QStringList MutoolBench::drawArguments()
{
    return {QStringLiteral("draw"), QStringLiteral("-D"), QStringLiteral("-r"), QStringLiteral("108"),
            QStringLiteral("-c"), QStringLiteral("rgb")};
}

bool MutoolBench::runDraw(const QStringList &arguments, QByteArray *output, QString *error, int timeoutMs) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(_program, drawArguments() + arguments);
    // False also when the program could not be started, so that case ends here too. The second
    // wait reaps the killed process before `process` is destroyed.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("mutool draw did not finish: %1").arg(process.errorString());
        return false;
    }
    *output = process.readAll();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("mutool draw failed: %1").arg(QString::fromLocal8Bit(*output).trimmed());
        return false;
    }
    return true;
}

QList<double> MutoolBench::pageTimesMs(const QString &path, int pages, QString *error) const
{
    QByteArray output;
    // With 3 pages the list is "1,1-3", which draws pages 1, 1, 2 and 3.
    const QString pageList = pages > 1 ? QStringLiteral("1,1-%1").arg(pages) : QStringLiteral("1,1");
    if (!runDraw({QStringLiteral("-s"), QStringLiteral("t"), path, pageList}, &output, error))
        return {};
    // "page {file} {number} {ms}ms", one line per page drawn.
    static const QRegularExpression pageLine(QStringLiteral("^page .* (\\d+) (\\d+)ms$"),
                                             QRegularExpression::MultilineOption);
    QList<double> times;
    auto lines = pageLine.globalMatch(QString::fromLocal8Bit(output));
    while (lines.hasNext())
        times.append(lines.next().captured(2).toDouble());
    // The count includes the extra drawing of page 1, so 3 pages must give 4 times. A line the
    // pattern missed ends up here instead of shifting later times to the wrong pages.
    if (times.size() != pages + 1) {
        *error = QStringLiteral("mutool draw reported %1 page times for %2 pages").arg(times.size() - 1).arg(pages);
        return {};
    }
    times.removeFirst();
    return times;
}

double MutoolBench::firstPageProcessMs(const QString &path, QString *error) const
{
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    if (!runDraw({path, QStringLiteral("1")}, &output, error))
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

// `finished` is also false when mutool exits with an error before the limit; the seconds returned
// are then the time it took to fail.
double MutoolBench::pageOneSeconds(const QString &path, int limitSeconds, bool *finished) const
{
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    QString error;
    *finished = runDraw({path, QStringLiteral("1")}, &output, &error, limitSeconds * 1000);
    return timer.nsecsElapsed() / 1e9;
}

bool MutoolBench::writePages(const QString &path, const QString &outDir, QString *error) const
{
    const QString pattern = QDir(outDir).filePath(QFileInfo(path).completeBaseName() + QStringLiteral("-mutool-%04d.png"));
    QByteArray output;
    return runDraw({QStringLiteral("-o"), pattern, path}, &output, error);
}
