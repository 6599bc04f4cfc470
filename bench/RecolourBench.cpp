/*
 * Measures what page colours cost, first per page through PageRenderer and then in the page view.
 * After an untimed pass over the document, run() renders each page in four colour settings, and
 * times the recolouring step alone on the image drawn without it. It then closes its document, and
 * measureSwitches() opens the file in a view to time changes to dark and back, once per scrolling
 * mode. Failures are reported on stderr with exit code 1.
 */
#include "RecolourBench.h"

#include "BenchChild.h"
#include "EventWait.h"
#include "PageRenderer.h"
#include "Statistics.h"
#include "document/PDFDocument.h"
#include "document/PageRecolour.h"
#include "session/DocumentSession.h"
#include "session/RenderScheduler.h"
#include "view/PDFView.h"

#include <QGraphicsView>

#include <QElapsedTimer>
#include <QImage>
#include <QThreadPool>

#include <cstdio>
#include <vector>

namespace {
// One colour setting with its times, pooled over all pages and runs.
struct Case
{
    const char *name;
    PageColours colours;
    QList<double> page_ms;
};
// From the switch until every page on screen shows an image in the new
// colours, painted.
double timedSwitch(PDFView &view, RenderScheduler &scheduler, const PageColours &colours, bool *ok)
{
    QElapsedTimer timer;
    timer.start();
    // Set on the scheduler shared through the session, not on the view; the view then reports that
    // it is rendering until the new images are in.
    scheduler.setPageColours(colours);
    *ok = EventWait::until([&] { return !view.isRendering(); });
    view.graphics_view->viewport()->repaint();
    return timer.nsecsElapsed() / 1e6;
}

// Page view at fit width in the main window's central area, on pages not
// shown before (the new colours not cached), then back (cached).
bool measureSwitches(const QString &path, bool continuous, int samples)
{
    PDFDocument document;
    DocumentSession session{document};
    PDFView view{session};
    view.resize(1200, 700);
    view.setFitWidthOnLoad(true);
    view.setContinuousScrolling(continuous);
    view.setDocument(&document);
    view.show();
    if (!document.load(path) || !EventWait::until([&] { return !view.currentPixmap().isNull() && !view.isRendering(); }))
        return false;
    RenderScheduler &scheduler = session.renderScheduler();
    QList<double> fresh_ms;
    QList<double> back_ms;
    // Spreads the samples over the document: 100 pages and 5 samples give a step of 16 and pages
    // 17, 33, 49, 65 and 81. With 3 pages the step is 1 and the page number is capped, so page 3
    // is used repeatedly.
    const int step = std::max(1, document.pageCount() / (samples + 1));
    for (int sample = 1; sample <= samples; ++sample) {
        view.goToPage(std::min(document.pageCount(), 1 + sample * step));
        if (!EventWait::until([&] { return !view.isRendering(); }))
            return false;
        QElapsedTimer settle; // pages ahead settle
        settle.start();
        // Keeps the event loop running for 200 ms, which a plain sleep would not, so that
        // renderings ahead can finish before the clock starts.
        EventWait::until([&] { return settle.elapsed() >= 200; });
        bool ok = false;
        fresh_ms.append(timedSwitch(view, scheduler, PageColours::make(PageColours::Mode::Dark), &ok));
        back_ms.append(timedSwitch(view, scheduler, PageColours(), &ok));
        if (!ok)
            return false;
    }
    std::printf("  switch, %s: to dark %.1f ms median (max %.1f), back %.1f ms median (max %.1f)\n",
                continuous ? "continuous" : "single page", medianOf(fresh_ms), maximumOf(fresh_ms),
                medianOf(back_ms), maximumOf(back_ms));
    return true;
}
} // namespace

int RecolourBench::run(const QString &path, int runs)
{
    QString error;
    // Has to come before any loading, so that the figures belong to the full engine.
    if (!BenchChild::settleFullEngine(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QThreadPool pool;
    pool.setMaxThreadCount(2); // as the page view's
    PDFDocument document;
    if (!document.load(path)) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(document.errorString()));
        return 1;
    }
    PageRenderer renderer(document, pool);
    const int pages = document.pageCount();
    QImage image;
    // An untimed pass, so that first-use costs such as font loading do not fall on the setting
    // measured first.
    for (int page = 1; page <= pages; ++page)
        renderer.render(page, &image);

    // The unchanged setting must stay first, because its total is the base for the percentages
    // below.
    std::vector<Case> cases{{"as drawn", PageColours(), {}},
                            {"dark, pictures kept", PageColours::make(PageColours::Mode::Dark), {}},
                            {"dark, all", PageColours::make(PageColours::Mode::Dark, {}, {}, false), {}},
                            {"sepia, pictures kept", PageColours::make(PageColours::Mode::Sepia), {}}};
    QList<double> pass_ms;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        for (int page = 1; page <= pages; ++page) {
            // All settings take turns on the same page, so a drift in machine speed does not fall
            // on one of them.
            for (Case &each : cases) {
                renderer.setColours(each.colours);
                timer.start();
                if (!renderer.render(page, &image)) {
                    std::fprintf(stderr, "page %d delivered nothing\n", page);
                    return 1;
                }
                each.page_ms.append(timer.nsecsElapsed() / 1e6);
                // Only an image still in its drawn colours is used for timing the pass alone.
                // apply() changes it in place, which is harmless after its render time has been
                // recorded, as the next render replaces it.
                if (!each.colours.changesPixels()) {
                    timer.start();
                    PageRecolour::apply(image, PageColours::make(PageColours::Mode::Dark, {}, {}, false));
                    pass_ms.append(timer.nsecsElapsed() / 1e6);
                }
            }
        }
    }
    // Totals are compared with the unchanged setting: 230 ms against 200 ms prints +15.0 %. A base
    // of zero prints 0.0 and avoids the division.
    const double base = sumOf(cases.front().page_ms);
    std::printf("page colours on %s (%d pages, %d runs)\n", qPrintable(path), pages, runs);
    for (const Case &each : cases)
        std::printf("  %-22s median %.2f ms, total %+.1f %%\n", each.name, medianOf(each.page_ms),
                    base > 0 ? (sumOf(each.page_ms) / base - 1) * 100 : 0.0);
    std::printf("  recolouring pass alone: median %.2f ms per page\n", medianOf(pass_ms));
    // Closed before the view measurements open the same file in documents of their own.
    document.close();
    for (const bool continuous : {false, true}) {
        if (!measureSwitches(path, continuous, 5)) {
            std::fprintf(stderr, "the page view never showed the switched pages\n");
            return 1;
        }
    }
    return 0;
}
