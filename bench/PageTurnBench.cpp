/*
 * Drives a real PDFView through one document in a fixed order: first page, a forward pass with
 * rendering ahead, then a backward pass with rendering ahead and the page cache switched off. The
 * order matters, since the memory figures are taken before the cache is emptied and the backward
 * pass starts from the page where the forward one stopped. Each failed step sets the error text
 * and returns what was measured so far. The JSON functions carry the result as text between
 * processes or into a report.
 */
#include "PageTurnBench.h"

#include "EventWait.h"
#include "ProcessMemory.h"
#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "view/PDFView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QJsonArray>

#include <functional>

namespace {


// The turn is over once the new page's image is painted in the viewport.
double timedTurn(PDFView &view, int page, bool *ok)
{
    // The clock starts before the request, so the view's own work in goToPage() is part of the
    // turn.
    QElapsedTimer timer;
    timer.start();
    view.goToPage(page);
    *ok = EventWait::until([&] { return !view.isRendering(); });
    // Paints synchronously, so that the time ends with the page in the viewport and not with a
    // queued update.
    view.graphics_view->viewport()->repaint();
    return timer.nsecsElapsed() / 1e6;
}

// The cache key includes the zoom and the screen's pixel ratio, so a page cached at another zoom
// does not count as on hand.
bool pageCached(const PDFView &view, int page)
{
    const double ratio = view.graphics_view->viewport()->devicePixelRatioF();
    return view.pageCache().contains(PageRasterKey{page, view.zoomFactor(), ratio, true});
}

// Rendering ahead has done what it can for the page on screen.
bool waitForPagesAhead(const PDFView &view)
{
    // The next page must be cached, unless this is the last one; the previous page may be missing
    // once no rendering ahead is outstanding. On page 5 of 10, page 6 has to be there, while page
    // 4 is waited for only as long as work is pending.
    const int page = view.currentPage();
    return EventWait::until([&] {
        return (page >= view.pageCount() || pageCached(view, page + 1))
               && (page <= 1 || pageCached(view, page - 1) || view.renderAheadCount() == 0);
    });
}

QJsonArray toArray(const QList<double> &values)
{
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

QList<double> fromArray(const QJsonValue &value)
{
    QList<double> values;
    for (const QJsonValue &item : value.toArray())
        values.append(item.toDouble());
    return values;
}
} // namespace

// JSON numbers are doubles, so the long values are converted; kilobyte counts stay exact up to
// 2^53.
QJsonObject PageTurnMeasurement::toJson() const
{
    return {{QStringLiteral("error"), error},
            {QStringLiteral("first_image_ms"), first_image_ms},
            {QStringLiteral("cached_ms"), toArray(cached_ms)},
            {QStringLiteral("uncached_ms"), toArray(uncached_ms)},
            {QStringLiteral("pages_read"), pages_read},
            {QStringLiteral("rss_first_page_kb"), double(rss_first_page_kb)},
            {QStringLiteral("rss_after_reading_kb"), double(rss_after_reading_kb)},
            {QStringLiteral("engine_after_reading_kb"), double(engine_after_reading_kb)}};
}

// Missing keys give zero, an empty list or an empty text, except for the engine's memory, where a
// missing key gives -1 for not known.
PageTurnMeasurement PageTurnMeasurement::fromJson(const QJsonObject &json)
{
    PageTurnMeasurement measurement;
    measurement.error = json.value(QStringLiteral("error")).toString();
    measurement.first_image_ms = json.value(QStringLiteral("first_image_ms")).toDouble();
    measurement.cached_ms = fromArray(json.value(QStringLiteral("cached_ms")));
    measurement.uncached_ms = fromArray(json.value(QStringLiteral("uncached_ms")));
    measurement.pages_read = json.value(QStringLiteral("pages_read")).toInt();
    measurement.rss_first_page_kb = long(json.value(QStringLiteral("rss_first_page_kb")).toDouble());
    measurement.rss_after_reading_kb = long(json.value(QStringLiteral("rss_after_reading_kb")).toDouble());
    measurement.engine_after_reading_kb = long(json.value(QStringLiteral("engine_after_reading_kb")).toDouble(-1));
    return measurement;
}

PageTurnMeasurement PageTurnBench::measure(const QString &path, int pages_to_read, int uncached_turns)
{
    PageTurnMeasurement result;
    PDFDocument document;
    DocumentSession session{document};
    // The main window's central area on a 1600 x 1000 screen.
    PDFView view{session};
    view.resize(1200, 700);
    view.setFitWidthOnLoad(true);
    view.setDocument(&document);
    view.show();

    QElapsedTimer timer;
    timer.start();
    if (!document.load(path)) {
        result.error = QStringLiteral("load failed: %1").arg(document.errorString());
        return result;
    }
    // The load has succeeded by now, but the image arrives later through the event loop.
    if (!EventWait::until([&] { return !view.currentPixmap().isNull() && !view.isRendering(); })) {
        result.error = QStringLiteral("the first page never arrived");
        return result;
    }
    view.graphics_view->viewport()->repaint();
    result.first_image_ms = timer.nsecsElapsed() / 1e6;
    // The result is not checked: the memory is read after the wait whether or not the neighbouring
    // pages arrived.
    waitForPagesAhead(view);
    result.rss_first_page_kb = ProcessMemory::residentKb();

    // Page 1 is already on screen, so reading 40 pages means turning to pages 2 to 40: 39 times in
    // cached_ms and 40 in pages_read. A shorter document lowers the limit.
    const int last = std::min(view.pageCount(), pages_to_read);
    for (int page = 2; page <= last; ++page) {
        bool ok = false;
        result.cached_ms.append(timedTurn(view, page, &ok));
        // The wait for the neighbours falls outside the timed turn and makes the next turn find
        // its page in the cache.
        if (!ok || !waitForPagesAhead(view)) {
            result.error = QStringLiteral("page %1 never arrived").arg(page);
            return result;
        }
    }
    result.pages_read = last;
    result.rss_after_reading_kb = ProcessMemory::residentKb();
    // With no full engine, or one that cannot give a census, the field keeps its -1.
    PdfEngineStoreCensus census;
    if (facilities().full_engine && facilities().full_engine->storeCensus(&census))
        result.engine_after_reading_kb = long(census.heap_bytes / 1024);

    // Nothing on hand: every turn waits for its page to be rasterised.
    view.setRenderAhead(false);
    view.setPageCacheLimit(0);
    // Walks back from the last page read: from page 40, ten turns visit pages 39 to 30. It ends
    // early at page 1, so uncached_ms may hold fewer entries than asked for.
    for (int turn = 0; turn < uncached_turns && view.currentPage() > 1; ++turn) {
        bool ok = false;
        result.uncached_ms.append(timedTurn(view, view.currentPage() - 1, &ok));
        if (!ok) {
            result.error = QStringLiteral("page %1 never arrived").arg(view.currentPage());
            return result;
        }
    }
    return result;
}
