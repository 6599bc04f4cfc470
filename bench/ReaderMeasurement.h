#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// What the reader's own classes achieved on one file in one fresh process.
// Passed from the measuring child process to the report as JSON.
struct ReaderMeasurement
{
    QString error;              // empty on success
    int pages = 0;
    double open_ms = 0;         // load (analysis + engine open) + first image delivered
    QList<double> page_ms;      // [page - 1]: one page through a render task
    long rss_first_page_kb = 0; // resident size after the first image
    long rss_all_pages_kb = 0;  // resident size after every page once
    long peak_kb = 0;           // peak resident size until every page was drawn once
    // The engine's store: its limit and the most it held after any page;
    // all of MuPDF's memory at its peak (-1: the engine cannot tell).
    long store_limit_kb = -1;
    long store_peak_kb = -1;
    long engine_peak_kb = -1;

    double totalMs() const;
    QJsonObject toJson() const;
    static ReaderMeasurement fromJson(const QJsonObject &json);
};
