/*
 * Drives the whole benchmark and prints its results. For each file, run() has benchFile() collect
 * reader and mutool timings into a FileReport and, if an output folder is set, compares the page
 * images. The table and its detail lines follow once the files are through, then the page view
 * figures, the optional cancel latency and the median overhead. Reader-side figures come from
 * child processes through runChild(), which returns their JSON, while mutool is driven from this
 * process through _mutool.
 */
#include "BenchRunner.h"

#include "FileReport.h"
#include "ImageComparison.h"
#include "PageTurnBench.h"
#include "Statistics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {
void say(const QString &line)
{
    // Flushed line by line, so results appear as they come even when stdout is a pipe or a file.
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Progress goes to stderr and so stays out of results redirected from stdout.
void note(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
}
} // namespace

// _mutool reads _options.mutool, not the parameter, which has been moved from by then. This relies
// on _options being declared before _mutool in the class, as members are initialized in that
// order.
BenchRunner::BenchRunner(Options options) : _options(std::move(options)), _mutool(_options.mutool) {}

// Starts this same executable with --child and reads back the JSON it leaves in a scratch folder.
// The default limit of 1800000 ms is 30 minutes. Problems found here come back as an object with
// "error" set, the shape the child itself uses, so callers have one key to check.
QJsonObject BenchRunner::runChild(const QStringList &arguments, int timeoutMs) const
{
    // Declared before child, so the folder is removed after the process object is gone.
    QTemporaryDir scratch;
    const QString resultPath = scratch.filePath(QStringLiteral("result.json"));
    QProcess child;
    // The child's own log lines are of no interest here.
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--child")} + arguments + QStringList{QStringLiteral("--result"), resultPath});
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        // Gives the killed process time to end before child is destroyed.
        child.waitForFinished();
        return {{QStringLiteral("error"), QStringLiteral("measuring process timed out")}};
    }
    QFile result(resultPath);
    if (!result.open(QIODevice::ReadOnly))
        return {{QStringLiteral("error"), QStringLiteral("measuring process ended with %1 and left no result")
                                              .arg(child.exitCode())}};
    return QJsonDocument::fromJson(result.readAll()).object();
}

// Alternates the reader and mutool within each run, so a slow spell of the machine tends to touch
// both sides. The first failure drops the whole file and leaves *report as it was; on success the
// caller owns the new report.
bool BenchRunner::benchFile(const QString &path, FileReport **report)
{
    QList<ReaderMeasurement> readerRuns;
    QList<QList<double>> mutoolRuns;
    QList<double> mutoolFirstPage;
    for (int run = 0; run < _options.runs; ++run) {
        note(QStringLiteral("%1: run %2 of %3").arg(QFileInfo(path).fileName()).arg(run + 1).arg(_options.runs));
        const ReaderMeasurement reader = ReaderMeasurement::fromJson(runChild({QStringLiteral("reader"), path}));
        if (!reader.error.isEmpty()) {
            say(QStringLiteral("%1: reader failed: %2").arg(path, reader.error));
            return false;
        }
        readerRuns.append(reader);
        QString error;
        // The page count comes from the reader's measurement, which is why the reader goes first.
        const QList<double> pageTimes = _mutool.pageTimesMs(path, reader.pages, &error);
        const double firstPage = _mutool.firstPageProcessMs(path, &error);
        if (!error.isEmpty()) {
            say(QStringLiteral("%1: %2").arg(path, error));
            return false;
        }
        mutoolRuns.append(pageTimes);
        mutoolFirstPage.append(firstPage);
    }
    *report = new FileReport(path, readerRuns, mutoolRuns, mutoolFirstPage);
    return true;
}

void BenchRunner::comparePages(const QString &path, int pages)
{
    QString error;
    const QJsonObject written = runChild({QStringLiteral("pages"), path, QStringLiteral("--out"), _options.out_dir});
    // mutool is asked only if the reader's images were written, so at most one of the two error
    // texts printed below is filled.
    if (!written.value(QStringLiteral("error")).toString().isEmpty() || !_mutool.writePages(path, _options.out_dir, &error)) {
        say(QStringLiteral("%1: page images not written: %2 %3")
                .arg(QFileInfo(path).fileName(), written.value(QStringLiteral("error")).toString(), error));
        return;
    }
    // completeBaseName() drops just the last suffix, so a.b.pdf is looked up as a.b. The share of
    // differing pixels is printed as a percentage: 0.0125 becomes 1.250%.
    const ImageDifference difference = ImageComparison::compareFolder(_options.out_dir, QFileInfo(path).completeBaseName(), pages);
    say(QStringLiteral("%1: reader vs mutool images: %2 pages, %3 size mismatches, largest channel difference %4, "
                       "%5% of pixels off by more than 2")
            .arg(QFileInfo(path).fileName())
            .arg(difference.pages_compared)
            .arg(difference.size_mismatches)
            .arg(difference.max_channel_diff)
            .arg(difference.differing_pixels * 100, 0, 'f', 3));
}

void BenchRunner::measureView(const QString &path)
{
    QList<double> cached, uncached, first, rssFirst, rssRead, engineRead;
    int pagesRead = 0;
    for (int run = 0; run < _options.runs; ++run) {
        note(QStringLiteral("%1: page view run %2 of %3").arg(QFileInfo(path).fileName()).arg(run + 1).arg(_options.runs));
        const PageTurnMeasurement result = PageTurnMeasurement::fromJson(
            runChild({QStringLiteral("view"), path, QStringLiteral("--pages"), QString::number(_options.view_pages),
                      QStringLiteral("--uncached"), QString::number(_options.uncached_turns)}));
        if (!result.error.isEmpty()) {
            say(QStringLiteral("%1: page view failed: %2").arg(path, result.error));
            return;
        }
        // Single turns of all runs are pooled, while the figures below add one value per run: 5
        // runs with 20 uncached turns each give n=100 but only 5 memory samples.
        cached += result.cached_ms;
        uncached += result.uncached_ms;
        first.append(result.first_image_ms);
        rssFirst.append(result.rss_first_page_kb / 1024.0);
        rssRead.append(result.rss_after_reading_kb / 1024.0);
        engineRead.append(result.engine_after_reading_kb / 1024.0);
        pagesRead = result.pages_read;
    }
    say(QStringLiteral("%1: page view: turn to a page rendered ahead %2 ms median (max %3, n=%4); to a page not on "
                       "hand %5 ms median (max %6, n=%7); open to fitted first page %8 ms")
            .arg(QFileInfo(path).fileName())
            .arg(medianOf(cached), 0, 'f', 2)
            .arg(maximumOf(cached), 0, 'f', 2)
            .arg(cached.size())
            .arg(medianOf(uncached), 0, 'f', 2)
            .arg(maximumOf(uncached), 0, 'f', 2)
            .arg(uncached.size())
            .arg(medianOf(first), 0, 'f', 1));
    // The growth factor divides one median by the other: 150 MiB after reading against 100 MiB
    // after the first page gives 1.50.
    say(QStringLiteral("%1: page view memory: %2 MiB after the first page, %3 MiB after reading %4 pages (%5 x), "
                       "%6 MiB of it MuPDF's")
            .arg(QFileInfo(path).fileName())
            .arg(medianOf(rssFirst), 0, 'f', 1)
            .arg(medianOf(rssRead), 0, 'f', 1)
            .arg(pagesRead)
            .arg(medianOf(rssRead) / medianOf(rssFirst), 0, 'f', 2)
            .arg(medianOf(engineRead), 0, 'f', 1));
}

// Takes three samples whatever _options.runs says; an error in one ends the measurement without a
// summary line.
void BenchRunner::measureCancel()
{
    QList<double> lockFree, close;
    for (int run = 0; run < 3; ++run) {
        const QJsonObject result = runChild({QStringLiteral("cancel"), _options.cancel_file, QStringLiteral("--settle"),
                                             QString::number(_options.settle_ms)});
        const QString error = result.value(QStringLiteral("error")).toString();
        if (!error.isEmpty()) {
            say(QStringLiteral("cancel latency: %1").arg(error));
            return;
        }
        if (result.value(QStringLiteral("delivered")).toBool())
            say(QStringLiteral("cancel latency: the cancelled task still delivered an image"));
        lockFree.append(result.value(QStringLiteral("lock_free_ms")).toDouble());
        close.append(result.value(QStringLiteral("close_ms")).toDouble());
    }
    bool finished = false;
    // mutool gets 120 s. If finished stays false, the time is printed with "more than " before it.
    const double uncancelled = _mutool.pageOneSeconds(_options.cancel_file, 120, &finished);
    say(QStringLiteral("cancel latency on %1 (cancelled after %2 ms of drawing): engine lock free after %3 ms "
                       "(worst %4 ms), close() after that %5 ms; mutool draws the whole page in %6%7 s")
            .arg(QFileInfo(_options.cancel_file).fileName())
            .arg(_options.settle_ms)
            .arg(medianOf(lockFree), 0, 'f', 2)
            .arg(maximumOf(lockFree), 0, 'f', 2)
            .arg(medianOf(close), 0, 'f', 2)
            .arg(finished ? QString() : QStringLiteral("more than "))
            .arg(uncancelled, 0, 'f', 1));
}

int BenchRunner::run()
{
    if (!_mutool.available()) {
        say(QStringLiteral("mutool not found: %1").arg(_options.mutool));
        return 2;
    }
    if (!_options.out_dir.isEmpty())
        QDir().mkpath(_options.out_dir);
    std::vector<std::unique_ptr<FileReport>> reports;
    bool allMeasured = true;
    for (const QString &file : _options.files) {
        const QString path = QFileInfo(file).absoluteFilePath();
        FileReport *report = nullptr;
        // A file that fails is left out of the table and the others go on; the exit code is then
        // 1.
        if (!benchFile(path, &report)) {
            allMeasured = false;
            continue;
        }
        // Takes ownership. The raw pointer used below stays valid, since the report itself does
        // not move when the vector grows.
        reports.emplace_back(report);
        if (!_options.out_dir.isEmpty())
            comparePages(path, report->pages());
    }

    say(FileReport::header());
    QList<double> ratios;
    for (const auto &report : reports) {
        say(report->row());
        ratios.append(report->renderRatio());
    }
    for (const auto &report : reports) {
        say(QStringLiteral("%1: open to first image %2 x mutool's page 1 alone; peak memory after all pages %3 x "
                           "the memory after the first page")
                .arg(report->name())
                .arg(report->openMs() / report->mutoolFirstPageMs(), 0, 'f', 2)
                .arg(report->peakMb() / report->firstPageMb(), 0, 'f', 2));
        // A negative limit means it is not known, and the line is left out.
        if (report->storeLimitMb() >= 0)
            say(QStringLiteral("%1: engine store %2 MB at most after a page (limit %3 MB); MuPDF's memory at its "
                               "peak %4 MB")
                    .arg(report->name())
                    .arg(report->storePeakMb(), 0, 'f', 1)
                    .arg(report->storeLimitMb(), 0, 'f', 1)
                    .arg(report->enginePeakMb(), 0, 'f', 1));
    }
    // Goes over the requested files again, including those benchFile() gave up on. Failures here
    // and in measureCancel() are printed but leave the exit code alone.
    for (const QString &file : _options.files)
        measureView(QFileInfo(file).absoluteFilePath());
    if (!_options.cancel_file.isEmpty())
        measureCancel();
    say(QStringLiteral("render overhead vs MuPDF: %1").arg(medianOf(ratios), 0, 'f', 2));
    return allMeasured ? 0 : 1;
}
