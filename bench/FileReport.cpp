/*
 * Reduces the raw timings and memory figures of one file to the numbers of a table row. Page times
 * are reduced twice: perPageMedians() first takes each page's median over the runs, then the
 * median or the maximum over the pages is taken. Figures that exist once per run go through
 * medianOver() instead. Nothing is cached, so each getter works from the stored runs again, and
 * row() formats the results under the columns of header().
 */
#include "FileReport.h"

#include "Statistics.h"

#include <QFileInfo>

FileReport::FileReport(QString path, QList<ReaderMeasurement> readerRuns, QList<QList<double>> mutoolRuns,
                       QList<double> mutoolFirstPageMs)
    : _path(std::move(path)), _reader(std::move(readerRuns)), _mutool(std::move(mutoolRuns)),
      _mutool_first_page(std::move(mutoolFirstPageMs))
{
}

QString FileReport::name() const { return QFileInfo(_path).fileName(); }

int FileReport::pages() const { return _reader.isEmpty() ? 0 : _reader.first().pages; }

// Runs {10, 20}, {12, 18} and {11, 40} give {11, 20}: the one slow 40 does not get through. The
// first run sets the number of pages; a shorter run counts as 0 for the pages it lacks, because
// value() returns the default there.
QList<double> FileReport::perPageMedians(const QList<QList<double>> &runs)
{
    QList<double> medians;
    if (runs.isEmpty())
        return medians;
    for (qsizetype page = 0; page < runs.first().size(); ++page) {
        QList<double> samples;
        for (const QList<double> &run : runs)
            samples.append(run.value(page));
        medians.append(medianOf(samples));
    }
    return medians;
}

namespace {
// Brings the reader's runs into the [run][page - 1] shape that _mutool already has.
QList<QList<double>> readerPageRuns(const QList<ReaderMeasurement> &runs)
{
    QList<QList<double>> pageRuns;
    for (const ReaderMeasurement &run : runs)
        pageRuns.append(run.page_ms);
    return pageRuns;
}

// Picks one figure per run through field and takes the median. The result is a double, so dividing
// it by 1024 keeps fractions: 1536 KB gives 1.5 MB.
template<typename Field>
double medianOver(const QList<ReaderMeasurement> &runs, Field field)
{
    QList<double> samples;
    for (const ReaderMeasurement &run : runs)
        samples.append(double(field(run)));
    return medianOf(samples);
}
} // namespace

double FileReport::openMs() const
{
    return medianOver(_reader, [](const ReaderMeasurement &run) { return run.open_ms; });
}

double FileReport::mutoolFirstPageMs() const { return medianOf(_mutool_first_page); }

double FileReport::readerPageMedianMs() const { return medianOf(perPageMedians(readerPageRuns(_reader))); }

// The worst page is the one with the highest median, not the slowest single sample.
double FileReport::readerPageWorstMs() const { return maximumOf(perPageMedians(readerPageRuns(_reader))); }

double FileReport::mutoolPageMedianMs() const { return medianOf(perPageMedians(_mutool)); }

double FileReport::mutoolPageWorstMs() const { return maximumOf(perPageMedians(_mutool)); }

double FileReport::renderRatio() const
{
    QList<double> mutoolTotals;
    for (const QList<double> &run : _mutool)
        mutoolTotals.append(sumOf(run));
    const double reader = medianOver(_reader, [](const ReaderMeasurement &run) { return run.totalMs(); });
    const double mutool = medianOf(mutoolTotals);
    // Reader totals of 300, 330 and 310 ms against 200, 210 and 190 ms give 310 / 200 = 1.55.
    // Without a positive mutool time the ratio is 0 rather than a division by zero.
    return mutool > 0 ? reader / mutool : 0;
}

double FileReport::storeLimitMb() const
{
    // A negative value stays negative after the division, which BenchRunner::run() relies on when
    // it tests for an unknown limit.
    return medianOver(_reader, [](const ReaderMeasurement &run) { return run.store_limit_kb; }) / 1024;
}

double FileReport::storePeakMb() const
{
    return medianOver(_reader, [](const ReaderMeasurement &run) { return run.store_peak_kb; }) / 1024;
}

double FileReport::enginePeakMb() const
{
    return medianOver(_reader, [](const ReaderMeasurement &run) { return run.engine_peak_kb; }) / 1024;
}

double FileReport::firstPageMb() const
{
    return medianOver(_reader, [](const ReaderMeasurement &run) { return run.rss_first_page_kb; }) / 1024;
}

double FileReport::allPagesMb() const
{
    return medianOver(_reader, [](const ReaderMeasurement &run) { return run.rss_all_pages_kb; }) / 1024;
}

double FileReport::peakMb() const
{
    return medianOver(_reader, [](const ReaderMeasurement &run) { return run.peak_kb; }) / 1024;
}

// The widths here and in row() must match column by column; a negative width aligns left. A name
// longer than 22 characters is not cut and pushes the rest of its row to the right.
QString FileReport::header()
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
        .arg(QStringLiteral("file"), -22)
        .arg(QStringLiteral("pages"), 5)
        .arg(QStringLiteral("open->img ms"), 12)
        .arg(QStringLiteral("mutool p1 ms"), 12)
        .arg(QStringLiteral("reader med/worst ms"), 19)
        .arg(QStringLiteral("mutool med/worst ms"), 19)
        .arg(QStringLiteral("ratio"), 6)
        .arg(QStringLiteral("RSS p1 MB"), 9)
        .arg(QStringLiteral("RSS all MB"), 10)
        .arg(QStringLiteral("peak MB"), 8);
}

QString FileReport::row() const
{
    // Joined first and padded as one text, so both numbers share a single 19-character column.
    const auto pair = [](double a, double b) {
        return QStringLiteral("%1/%2").arg(a, 0, 'f', 1).arg(b, 0, 'f', 1);
    };
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
        .arg(name(), -22)
        .arg(pages(), 5)
        .arg(openMs(), 12, 'f', 1)
        .arg(mutoolFirstPageMs(), 12, 'f', 1)
        .arg(pair(readerPageMedianMs(), readerPageWorstMs()), 19)
        .arg(pair(mutoolPageMedianMs(), mutoolPageWorstMs()), 19)
        .arg(renderRatio(), 6, 'f', 2)
        .arg(firstPageMb(), 9, 'f', 1)
        .arg(allPagesMb(), 10, 'f', 1)
        .arg(peakMb(), 8, 'f', 1);
}
