/*
 * Measures text search through TextSearchEngine and compares it with the time mutool takes to
 * extract the same text. measure() loads the engine modules once, counts the pages, then repeats
 * every timing in each run and keeps the medians; run() prints them. Searches answer by signal, so
 * each timing helper starts one and spins a local event loop until the final signal arrives.
 * Whether a search is cold or cached depends only on whether its TextSearchEngine is new, which is
 * why measure() works in small scopes. Failures travel in Figures::error, and a figure means
 * something only while that is empty.
 */
#include "SearchBench.h"

#include "core/EngineModuleLoader.h"
#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "document/TextSearchEngine.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

// Sorts its own copy, so the caller's list keeps its order. An even count gives the upper of the
// two middle values: for 4 runs, index 2, the third smallest.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Milliseconds from find() to the result on the GUI thread.
double timeSearch(TextSearchEngine &engine, const QString &query, TextSearchResult *result)
{
    QEventLoop loop;
    // With the loop as context object the connection ends when this function returns, so a later
    // signal cannot reach the captured locals.
    QObject::connect(&engine, &TextSearchEngine::searchFinished, &loop,
                     [&](const TextSearchResult &finished) {
                         *result = finished;
                         loop.quit();
                     });
    TextSearchRequest request;
    request.query = query;
    request.options.whole_word = true;
    QElapsedTimer timer;
    timer.start();
    engine.find(request);
    // The result has to arrive after this point, as a queued call: a quit() before exec() would
    // not end the loop.
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

// Milliseconds from findAll() to the first hits and to the end of the
// listing, in a freshly opened document.
void timeListing(TextSearchEngine &engine, const QString &query, bool whole_word, double *first_ms, double *all_ms,
                 int *hits)
{
    QEventLoop loop;
    QElapsedTimer timer;
    *first_ms = -1;
    *hits = 0;
    // The connections die with the loop here too. measure() lists twice on one engine, and the
    // first listing's handlers must be gone before the second starts counting.
    QObject::connect(&engine, &TextSearchEngine::hitsListed, &loop,
                     [&](quint64, const QList<TextPageHits> &batch, int, int) {
                         for (const TextPageHits &page : batch)
                             *hits += int(page.hits.size());
                         // Batches without a hit do not stop the first clock. When nothing is
                         // found at all, the -1 stays.
                         if (*first_ms < 0 && *hits > 0)
                             *first_ms = timer.nsecsElapsed() / 1e6;
                     });
    QObject::connect(&engine, &TextSearchEngine::listingFinished, &loop, [&] {
        *all_ms = timer.nsecsElapsed() / 1e6;
        loop.quit();
    });
    timer.start();
    engine.findAll(query, TextSearchOptions{false, whole_word});
    loop.exec();
}

// The clock includes starting the process. A program that cannot start, runs past ten minutes or
// exits with a code other than 0 sets `error` and returns 0, so callers must look at `error`
// before using the time.
double timeMutoolText(const QString &mutool, const QString &path, QString *error)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(mutool, {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                           QStringLiteral("txt"), QStringLiteral("-o"), QStringLiteral("/dev/null"), path});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        *error = QStringLiteral("mutool draw -F txt failed: %1").arg(QString::fromLocal8Bit(process.readAllStandardError()));
        return 0;
    }
    return timer.nsecsElapsed() / 1e6;
}

PdfEngine *loadFullEngine(QString *error)
{
    const EngineModuleLoader loader(EngineModuleLoader::defaultSearchFolders());
    Facilities settled;
    settled.full_engine = loader.load(FULL_ENGINE_MODULE);
    settled.basic_engine = loader.load(BASIC_ENGINE_MODULE);
    // The facilities are settled before the check below, so a missing full engine is still
    // recorded as null. The returned engine is used after the local loader is gone.
    settle_facilities(settled);
    if (!settled.full_engine)
        *error = QStringLiteral("the full engine module did not load");
    return settled.full_engine;
}

} // namespace

SearchBench::Figures SearchBench::measure(const QString &path, int runs, const QString &mutool)
{
    Figures figures;
    PdfEngine *engine = loadFullEngine(&figures.error);
    if (!engine)
        return figures;
    int pages = 0;
    {
        // Opened only to count the pages. The scope closes it again before the first timing.
        std::unique_ptr<PdfEngineDocument> document = engine->open(path, &figures.error);
        if (!document || !document->pageCount(&pages, &figures.error))
            return figures;
    }
    figures.pages = pages;

    QList<double> mutool_ms, first_ms, second_ms, hit_ms, list_first_ms, list_all_ms, many_ms;
    for (int run = 0; run < runs; ++run) {
        mutool_ms << timeMutoolText(mutool, path, &figures.error);
        if (!figures.error.isEmpty())
            return figures;

        TextSearchResult result;
        {
            TextSearchEngine search;
            search.setDocument(path, pages, engine);
            first_ms << timeSearch(search, QStringLiteral("zeppelin"), &result);
            // The absent word must really be absent, since a hit could end the search before the
            // last page and the time would no longer stand for the whole document.
            if (result.outcome != TextSearchResult::Outcome::NotFound) {
                figures.error = QStringLiteral("the absent word was found or the search failed");
                return figures;
            }
            // Another word in the same engine: the page text is already there, but the previous
            // query's answer is of no use.
            second_ms << timeSearch(search, QStringLiteral("aardvark"), &result);
        }
        {
            TextSearchEngine search;
            search.setDocument(path, pages, engine);
            hit_ms << timeSearch(search, QStringLiteral("Section"), &result);
            if (result.outcome != TextSearchResult::Outcome::Found || result.page != 1) {
                figures.error = QStringLiteral("the word on page 1 was not found there");
                return figures;
            }
        }
        {
            TextSearchEngine search;
            search.setDocument(path, pages, engine);
            double first = 0, all = 0;
            timeListing(search, QStringLiteral("Section"), true, &first, &all, &figures.list_hits);
            // Stored at once, because the second listing below overwrites both variables.
            list_first_ms << first;
            list_all_ms << all;
            // From the page text cache now: what the hits themselves cost.
            timeListing(search, QStringLiteral("e"), false, &first, &all, &figures.many_hits);
            many_ms << all;
        }
    }
    figures.mutool_text_ms = median(mutool_ms);
    figures.first_search_ms = median(first_ms);
    figures.second_search_ms = median(second_ms);
    figures.first_hit_ms = median(hit_ms);
    figures.list_first_rows_ms = median(list_first_ms);
    figures.list_all_ms = median(list_all_ms);
    figures.many_all_ms = median(many_ms);
    return figures;
}

// The targets are only printed. Missing one does not change the exit code, which is 1 only when
// measuring failed.
int SearchBench::run(const QString &path, int runs, const QString &mutool)
{
    const Figures figures = measure(path, runs, mutool);
    if (!figures.error.isEmpty()) {
        std::fprintf(stderr, "search benchmark: %s\n", qPrintable(figures.error));
        return 1;
    }
    // Below 1 means faster than mutool: 300 ms against 400 ms prints 0.75. The error check above
    // keeps the zeros of a failed measurement out of these divisions.
    const double ratio = figures.first_search_ms / figures.mutool_text_ms;
    const double second = figures.second_search_ms / figures.first_search_ms;
    std::printf("text search, %d pages, median of %d runs\n", figures.pages, runs);
    std::printf("  mutool draw -F txt (all pages):   %9.1f ms\n", figures.mutool_text_ms);
    std::printf("  absent word, first search:        %9.1f ms  (%.2f x mutool, target <= 1.00)\n",
                figures.first_search_ms, ratio);
    std::printf("  absent word, second search:       %9.1f ms  (%.3f x first, target <= 0.100)\n",
                figures.second_search_ms, second);
    std::printf("  first hit on page 1, new document:%9.1f ms  (target <= 50)\n", figures.first_hit_ms);
    std::printf("  find all (%d hits), first rows:   %9.1f ms  (target <= 100)\n", figures.list_hits,
                figures.list_first_rows_ms);
    std::printf("  find all, every row:              %9.1f ms  (%.2f x mutool, target <= 1.20)\n",
                figures.list_all_ms, figures.list_all_ms / figures.mutool_text_ms);
    std::printf("  find all \"e\" (%d hits), cached:  %9.1f ms\n", figures.many_hits, figures.many_all_ms);
    return 0;
}
