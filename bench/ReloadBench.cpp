/*
 * Opens a private copy of the PDF in a temporary folder with a document, session, view and
 * DocumentReloader, then rewrites that copy once per run and waits for the page to come back. No
 * code here asks for the reload: the loop only writes the file and watches two signals, first the
 * reloader's, then the view's. A run that ends on another page, or without the page shown, stops
 * the benchmark with exit code 1. The source file itself is only read.
 */
#include "ReloadBench.h"

#include "BenchInputWriter.h"
#include "EventWait.h"
#include "Statistics.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "view/PDFView.h"
#include "workflow/DocumentReloader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
constexpr qint64 GENERATED_SIZE = 1024 * 1024;
constexpr int PAGE_READ = 3;


QByteArray generatedDocument()
{
    int pages = 20;
    QByteArray bytes = BenchInputWriter::textDocument(pages);
    while (bytes.size() < GENERATED_SIZE) {
        // Scales the page count by the size still missing: if 20 pages came to 50000 bytes, 20 *
        // 1048576 / 50000 is 419.4, so 420 pages are tried next. The + 1 makes the count grow on
        // each pass even when the ratio is barely above 1.
        pages = int(pages * double(GENERATED_SIZE) / bytes.size()) + 1;
        bytes = BenchInputWriter::textDocument(pages);
    }
    return bytes;
}

// Written anew in place, as an editor or a build writing its output does.
bool rewrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
} // namespace

int ReloadBench::run(const QString &source, int runs)
{
    QByteArray original;
    if (source.isEmpty()) {
        original = generatedDocument();
    } else {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(source));
            return 1;
        }
        original = file.readAll();
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("reloaded.pdf"));
    if (!folder.isValid() || !rewrite(path, original))
        return 1;

    // Each object is built on ones declared before it, so this order also tears them down from the
    // reloader back to the document.
    PDFDocument document;
    DocumentSession session{document};
    PDFView view{session};
    view.setFitWidthOnLoad(true);
    view.setDocument(&document);
    view.resize(1200, 800);
    view.show();
    DocumentReloader reloader(session, &view);
    if (!document.load(path) || !EventWait::until([&] { return !view.currentPixmap().isNull() && !view.isRendering(); })) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    view.setCurrentPage(qMin(PAGE_READ, document.pageCount()));
    EventWait::until([&] { return !view.isRendering(); });

    QList<double> times;
    for (int run = 1; run <= runs; ++run) {
        // Each version differs from the one before (a comment after the end).
        const QByteArray version = original + "\n% version " + QByteArray::number(run) + "\n";
        // Two flags keep the order of events: an image of the same page painted before the reload
        // still shows the old version, so it counts only once `reloaded` is set.
        bool reloaded = false;
        bool shown_after = false;
        const int page = view.currentPage();
        const auto on_reloaded = QObject::connect(&reloader, &DocumentReloader::reloaded, [&] { reloaded = true; });
        const auto on_shown = QObject::connect(&view, &PDFView::pageImageShown, [&](int shown) {
            if (reloaded && shown == page)
                shown_after = true;
        });
        if (!rewrite(path, version))
            return 1;
        QElapsedTimer since_last_write;
        since_last_write.start();
        const bool ok = EventWait::until([&] { return shown_after && !view.isRendering(); });
        // Painting is forced at once, so that its cost falls inside the measured time.
        view.graphicsView()->viewport()->repaint();
        const double elapsed = since_last_write.nsecsElapsed() / 1e6;
        QObject::disconnect(on_reloaded);
        QObject::disconnect(on_shown);
        if (!ok || view.currentPage() != page) {
            std::fprintf(stderr, "run %d: the reload did not show page %d again\n", run, page);
            return 1;
        }
        times << elapsed;
        // The next version comes after the reader has settled on this one.
        QElapsedTimer pause;
        pause.start();
        EventWait::until([&] { return pause.elapsed() > 2 * DocumentReloader::QUIET_MS; });
    }
    std::printf("reload of a %.1f MB file rewritten in place, page %d on screen again after the last write: "
                "median %.0f ms [%.0f-%.0f] over %d runs (the reader waits %d ms of quiet first)\n",
                original.size() / 1048576.0, PAGE_READ, medianOf(times), *std::min_element(times.begin(), times.end()),
                maximumOf(times), int(times.size()), DocumentReloader::QUIET_MS);
    return 0;
}
