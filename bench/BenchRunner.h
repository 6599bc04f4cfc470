#pragma once

#include "MutoolBench.h"

#include <QJsonObject>
#include <QStringList>

class FileReport;

// The reporting side: runs the reader's measurements in child processes and
// mutool beside them, and prints one row per file, then the cancel latency
// and, last, the median render overhead against MuPDF.
class BenchRunner
{
public:
    struct Options
    {
        QStringList files;
        int runs = 5;
        QString out_dir;          // empty: write no PNGs
        QString cancel_file;      // empty: no cancel measurement
        int settle_ms = 500;
        QString mutool = QStringLiteral("mutool");
        int view_pages = 300;     // pages read page by page in the page view
        int uncached_turns = 20;  // turns with nothing cached or rendered ahead
    };

    explicit BenchRunner(Options options);
    int run();

private:
    bool benchFile(const QString &path, FileReport **report);
    void comparePages(const QString &path, int pages);
    void measureCancel();
    void measureView(const QString &path);
    QJsonObject runChild(const QStringList &arguments, int timeoutMs = 1800000) const;

    Options _options;
    MutoolBench _mutool;
};
