/*
 * Measures how long a link preview takes to appear, with a real window and page view beside it.
 * The engine is settled, the document loaded and its first page awaited; then internal links with
 * distinct target pages are gathered. One popup, fed by the view's own render scheduler, shows
 * these targets one after another, each timed from showFor() to the painted image. Waits go
 * through EventWait, which keeps events running and gives up after its default limit.
 */
#include "LinkPreviewBench.h"

#include "BenchChild.h"
#include "EventWait.h"
#include "Statistics.h"
#include "document/PDFDocument.h"
#include "navigation/LinkPreviewPopup.h"
#include "session/DocumentNavigation.h"
#include "session/DocumentSession.h"
#include "view/PDFView.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QSet>

#include <cstdio>

namespace {
constexpr int PAGES_SCANNED = 60;
} // namespace

int LinkPreviewBench::run(const QString &path, int links)
{
    QString error;
    if (!BenchChild::settleFullEngine(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    PDFDocument document;
    DocumentSession session{document};
    QMainWindow window;
    auto *view = new PDFView(session, &window);
    window.setCentralWidget(view);
    view->setDocument(&document);
    window.resize(1200, 900);
    window.show();
    // Waiting until no render is running keeps the work for page 1 out of the first preview's
    // time.
    if (!document.load(path)
        || !EventWait::until([&] { return !view->currentPixmap().isNull() && !view->isRendering(); })) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }

    // Internal links of the first pages, one per target page.
    DocumentNavigation navigation(&document);
    QList<PdfLink> targets;
    // Starts with page 1, which the view already shows. Links to pages 5, 5, 1 and 9 thus give the
    // targets 5 and 9.
    QSet<int> target_pages{1};
    for (int page = 1; page <= std::min(PAGES_SCANNED, view->pageCount()) && targets.size() < links; ++page) {
        std::shared_ptr<const PdfPageLinks> read;
        // If the wait runs out, read stays null and the page is passed over.
        EventWait::until([&] { return (read = navigation.links(page)) != nullptr; });
        for (const PdfLink &link : read ? read->links : QList<PdfLink>()) {
            if (link.isInternal() && link.page > 0 && !target_pages.contains(link.page) && targets.size() < links) {
                target_pages.insert(link.page);
                targets << link;
            }
        }
    }
    if (targets.isEmpty()) {
        std::fprintf(stderr, "no internal links in the first %d pages of %s\n", PAGES_SCANNED, qPrintable(path));
        return 1;
    }

    LinkPreviewPopup popup(view->renderScheduler());
    QList<double> shown_ms;
    for (const PdfLink &link : targets) {
        bool shown = false;
        // Connected before showFor(), so a signal sent during that call is caught as well. The
        // lambda refers to this iteration's shown, so the connection must be cut before the
        // iteration ends.
        const auto connection = QObject::connect(&popup, &LinkPreviewPopup::previewShown, [&] { shown = true; });
        QElapsedTimer timer;
        timer.start();
        popup.showFor(link, view->zoomFactor(), view->screenPixelRatio(), QPoint(200, 200));
        if (!shown && !EventWait::until([&] { return shown; })) {
            std::fprintf(stderr, "the preview of page %d never came\n", link.page);
            return 1;
        }
        // Paints at once instead of queuing an update, so drawing the popup is part of the time.
        popup.repaint();
        shown_ms << timer.nsecsElapsed() / 1e6;
        QObject::disconnect(connection);
        popup.dismiss();
    }
    std::printf("link preview (%s, %lld targets at %.0f%%):\n", qPrintable(path), static_cast<long long>(targets.size()),
                view->zoomFactor() * 100);
    std::printf("  target's image in the popup:             %8.1f ms median (max %.1f)\n", medianOf(shown_ms),
                maximumOf(shown_ms));
    document.close();
    return 0;
}
