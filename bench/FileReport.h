#pragma once

#include "ReaderMeasurement.h"

#include <QList>
#include <QString>

// One row of the benchmark table: the reader's runs and mutool's runs on
// one file, reduced to medians.
class FileReport
{
public:
    FileReport(QString path, QList<ReaderMeasurement> readerRuns, QList<QList<double>> mutoolRuns,
               QList<double> mutoolFirstPageMs);

    QString name() const;
    int pages() const;
    double openMs() const;             // reader: load + first image
    double mutoolFirstPageMs() const;  // whole mutool process, page 1 alone
    double readerPageMedianMs() const; // over pages, of each page's median over runs
    double readerPageWorstMs() const;
    double mutoolPageMedianMs() const;
    double mutoolPageWorstMs() const;
    // Median over runs of the time for all pages, reader over mutool. Summed
    // first because mutool prints whole milliseconds, too coarse for a ratio
    // of single pages that take a few milliseconds.
    double renderRatio() const;
    double firstPageMb() const;
    double allPagesMb() const;
    double peakMb() const;
    // The engine's store: its limit, the most it held after any page, and
    // all of the engine's memory at its peak; negative when not known.
    double storeLimitMb() const;
    double storePeakMb() const;
    double enginePeakMb() const;

    static QString header();
    QString row() const;

private:
    static QList<double> perPageMedians(const QList<QList<double>> &runs);

    QString _path;
    QList<ReaderMeasurement> _reader;
    QList<QList<double>> _mutool; // [run][page - 1]
    QList<double> _mutool_first_page;
};
