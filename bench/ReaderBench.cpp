/*
 * Measures the document and render classes without a window. measure() loads the file, renders
 * page 1, then renders every page one at a time, reading the process's memory between these
 * stages; writePages() repeats the rendering on its own document to save images. Both stop at the
 * first page that fails.
 */
#include "ReaderBench.h"

#include "PageRenderer.h"
#include "ProcessMemory.h"
#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "document/PDFDocument.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>

namespace {
// The page view's pool: at most two threads.
void configureLikeTheView(QThreadPool &pool) { pool.setMaxThreadCount(2); }

QString pageImageName(const QString &path, int page, const QString &who)
{
    return QStringLiteral("%1-%2-%3.png")
        .arg(QFileInfo(path).completeBaseName(), who)
        .arg(page, 4, 10, QLatin1Char('0'));
}
} // namespace

ReaderMeasurement ReaderBench::measure(const QString &path)
{
    ReaderMeasurement result;
    QThreadPool pool;
    configureLikeTheView(pool);
    PDFDocument document;
    PageRenderer renderer(document, pool);

    QElapsedTimer timer;
    timer.start();
    if (!document.load(path)) {
        result.error = QStringLiteral("load failed: %1").arg(document.errorString());
        return result;
    }
    QImage image;
    if (!renderer.render(1, &image)) {
        result.error = QStringLiteral("page 1 delivered nothing");
        return result;
    }
    result.open_ms = timer.nsecsElapsed() / 1e6;
    result.pages = document.pageCount();
    // The image is released first, so that its pixels are not counted as held memory.
    image = QImage();
    result.rss_first_page_kb = ProcessMemory::residentKb();

    // Page 1 is rendered again here: its first drawing is in open_ms, so page_ms[0] leaves out the
    // costs of first use.
    for (int page = 1; page <= result.pages; ++page) {
        timer.restart();
        if (!renderer.render(page, &image)) {
            result.error = QStringLiteral("page %1 delivered nothing").arg(page);
            return result;
        }
        result.page_ms.append(timer.nsecsElapsed() / 1e6);
        image = QImage(); // the view keeps only the current page
    }
    result.rss_all_pages_kb = ProcessMemory::residentKb();
    result.peak_kb = ProcessMemory::peakResidentKb();
    PdfEngineStoreCensus census;
    // Without a census the three engine figures stay at -1. Its byte counts are cut to whole
    // kilobytes.
    if (facilities().full_engine && facilities().full_engine->storeCensus(&census)) {
        result.store_limit_kb = long(census.limit / 1024);
        result.store_peak_kb = long(census.peak_bytes / 1024);
        result.engine_peak_kb = long(census.heap_peak / 1024);
    }
    document.close();
    return result;
}

bool ReaderBench::writePages(const QString &path, const QString &outDir, QString *error)
{
    QThreadPool pool;
    configureLikeTheView(pool);
    PDFDocument document;
    if (!document.load(path)) {
        *error = document.errorString();
        return false;
    }
    PageRenderer renderer(document, pool);
    // Files saved before a failing page are left in place.
    for (int page = 1; page <= document.pageCount(); ++page) {
        QImage image;
        const QString target = QDir(outDir).filePath(pageImageName(path, page, QStringLiteral("reader")));
        if (!renderer.render(page, &image) || !image.save(target)) {
            *error = QStringLiteral("cannot render or save page %1 to %2").arg(page).arg(target);
            return false;
        }
    }
    return true;
}
