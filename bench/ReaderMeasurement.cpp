/*
 * Converts a measurement to JSON and back, so both functions must use the same key names. An error
 * text travels along with whatever figures were reached before it.
 */
#include "ReaderMeasurement.h"

#include "Statistics.h"

#include <QJsonArray>

// Covers the page pass only; open_ms is not added.
double ReaderMeasurement::totalMs() const { return sumOf(page_ms); }

QJsonObject ReaderMeasurement::toJson() const
{
    QJsonArray pagesArray;
    for (double value : page_ms)
        pagesArray.append(value);
    // The long values go in as doubles, the number type of JSON.
    return QJsonObject{
        {QStringLiteral("error"), error},
        {QStringLiteral("pages"), pages},
        {QStringLiteral("open_ms"), open_ms},
        {QStringLiteral("page_ms"), pagesArray},
        {QStringLiteral("rss_first_page_kb"), double(rss_first_page_kb)},
        {QStringLiteral("rss_all_pages_kb"), double(rss_all_pages_kb)},
        {QStringLiteral("peak_kb"), double(peak_kb)},
        {QStringLiteral("store_limit_kb"), double(store_limit_kb)},
        {QStringLiteral("store_peak_kb"), double(store_peak_kb)},
        {QStringLiteral("engine_peak_kb"), double(engine_peak_kb)},
    };
}

// Absent keys fall back to the struct's own defaults: zero or empty for most.
ReaderMeasurement ReaderMeasurement::fromJson(const QJsonObject &json)
{
    ReaderMeasurement measurement;
    measurement.error = json.value(QStringLiteral("error")).toString();
    measurement.pages = json.value(QStringLiteral("pages")).toInt();
    measurement.open_ms = json.value(QStringLiteral("open_ms")).toDouble();
    for (const QJsonValue &value : json.value(QStringLiteral("page_ms")).toArray())
        measurement.page_ms.append(value.toDouble());
    measurement.rss_first_page_kb = long(json.value(QStringLiteral("rss_first_page_kb")).toDouble());
    measurement.rss_all_pages_kb = long(json.value(QStringLiteral("rss_all_pages_kb")).toDouble());
    measurement.peak_kb = long(json.value(QStringLiteral("peak_kb")).toDouble());
    // The engine figures default to -1, so a missing key reads as unknown and not as zero use.
    measurement.store_limit_kb = long(json.value(QStringLiteral("store_limit_kb")).toDouble(-1));
    measurement.store_peak_kb = long(json.value(QStringLiteral("store_peak_kb")).toDouble(-1));
    measurement.engine_peak_kb = long(json.value(QStringLiteral("engine_peak_kb")).toDouble(-1));
    return measurement;
}
