#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// Page turns in the page view itself, timed in process: from the turn
// request to the new image painted in the view's viewport. Cached turns
// read on page by page with rendering ahead as the reader has it; uncached
// turns have no cache and nothing rendered ahead.
struct PageTurnMeasurement
{
    QString error;
    double first_image_ms = 0;      // load to the fitted first page painted
    QList<double> cached_ms;        // one per page turned to, rendering ahead
    QList<double> uncached_ms;      // one per page turned to, nothing on hand
    int pages_read = 0;             // pages visited by the cached pass
    long rss_first_page_kb = 0;     // after the first page and the pages ahead
    long rss_after_reading_kb = 0;  // after the cached pass
    long engine_after_reading_kb = -1; // MuPDF's own share of it (-1: not known)

    QJsonObject toJson() const;
    static PageTurnMeasurement fromJson(const QJsonObject &json);
};

class PageTurnBench
{
public:
    static PageTurnMeasurement measure(const QString &path, int pages_to_read, int uncached_turns);
};
