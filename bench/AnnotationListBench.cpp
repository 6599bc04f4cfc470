/*
 * Times how the annotation list fills from one generated, annotated PDF. The engines are settled
 * before any document is opened; the input is then written once to a temporary folder, and each
 * run loads it into a new document, model and reader. A local event loop drives the run: batches
 * from the reader go into the model while a 1 ms timer records the gaps between event turns.
 * Medians over the runs are printed, and the number of rows listed decides the exit code.
 */
#include "AnnotationListBench.h"

#include "BenchInputWriter.h"
#include "core/EngineModuleLoader.h"
#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "document/PDFDocument.h"
#include "navigation/AnnotationListModel.h"
#include "navigation/AnnotationListReader.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int PAGES = 900;
constexpr int ANNOTATIONS = 2000;

// Sorts its own copy, so the caller's list keeps its order. An even count gives the upper of the
// two middle values: 10, 20, 30, 40 gives 30.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

bool writeInput(PdfEngine *engine, const QString &folder, QString *path, QString *error)
{
    const QString plain = folder + QStringLiteral("/plain.pdf");
    QFile file(plain);
    if (!file.open(QIODevice::WriteOnly) || file.write(BenchInputWriter::textDocument(PAGES)) < 0) {
        *error = QStringLiteral("cannot write %1").arg(plain);
        return false;
    }
    // The engine opens the file by path, so the bytes must be flushed and the handle released
    // first.
    file.close();
    std::unique_ptr<PdfEngineDocument> document = engine->open(plain, error);
    if (!document)
        return false;
    for (int i = 0; i < ANNOTATIONS; ++i) {
        PdfNewAnnotation annotation;
        // Pages are filled round robin: 2000 annotations over 900 pages give the first 200 pages
        // three each and the others two. As PAGES is even, the page index has the parity of i, so
        // a page holds either highlights or squares, not both.
        const int page = i % PAGES;
        if (i % 2 == 0) {
            annotation.type = QStringLiteral("Highlight");
            // i / PAGES is the round, 0 to 2, so the marks of one page sit at 120, 132 and 144
            // without overlapping.
            annotation.quads = {QRectF(72, 120 + (i / PAGES) * 12, 300, 12)};
        } else {
            annotation.type = QStringLiteral("Square");
            annotation.rect = QRectF(100, 400 + (i / PAGES) * 20, 200, 15);
            annotation.contents = QStringLiteral("Note number %1 about this page").arg(i);
            annotation.author = QStringLiteral("Bench");
        }
        int id = 0;
        if (!document->addAnnotation(page, annotation, &id, error))
            return false;
    }
    *path = folder + QStringLiteral("/annotated.pdf");
    PdfSaveOptions options;
    options.incremental = false;
    return document->saveTo(*path, options, error);
}
} // namespace

int AnnotationListBench::run(int runs)
{
    const EngineModuleLoader loader(EngineModuleLoader::defaultSearchFolders());
    Facilities settled;
    settled.full_engine = loader.load(FULL_ENGINE_MODULE);
    settled.basic_engine = loader.load(BASIC_ENGINE_MODULE);
    settle_facilities(settled);
    QTemporaryDir folder;
    QString path, error;
    if (!settled.full_engine || !folder.isValid() || !writeInput(settled.full_engine, folder.path(), &path, &error)) {
        std::fprintf(stderr, "annotation list benchmark: %s\n",
                     qPrintable(error.isEmpty() ? QStringLiteral("no engine") : error));
        return 1;
    }

    QList<double> first_ms, all_ms, stall_ms;
    int listed = 0;
    for (int run = 0; run < runs; ++run) {
        PDFDocument document;
        if (!document.load(path)) {
            std::fprintf(stderr, "annotation list benchmark: %s\n", qPrintable(document.errorString()));
            return 1;
        }
        AnnotationListModel model;
        AnnotationListReader reader(document);
        QEventLoop loop;
        QElapsedTimer timer, since_turn;
        double first = -1, longest_turn = 0;
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
            // The timer can fire only when the loop is free, so the time between two ticks shows
            // how long a turn held the thread. The 1 ms interval itself is part of the figure.
            longest_turn = std::max(longest_turn, since_turn.nsecsElapsed() / 1e6);
            since_turn.restart();
        });
        QObject::connect(&reader, &AnnotationListReader::pagesRead, &loop,
                         [&](int from, int to, const QList<AnnotationListEntry> &entries, int) {
                             model.replacePages(from, to, entries);
                             // Taken at the first batch that yields rows; -1 marks that none has
                             // come yet.
                             if (first < 0 && model.rowCount() > 0)
                                 first = timer.nsecsElapsed() / 1e6;
                         });
        QObject::connect(&reader, &AnnotationListReader::finished, &loop, &QEventLoop::quit);
        // Failure ends the loop too, which would otherwise go on waiting for finished.
        QObject::connect(&reader, &AnnotationListReader::failed, &loop, &QEventLoop::quit);
        timer.start();
        since_turn.start();
        ticks.start();
        reader.start();
        loop.exec();
        all_ms << timer.nsecsElapsed() / 1e6;
        first_ms << first;
        stall_ms << longest_turn;
        listed = model.rowCount();
    }
    std::printf("annotation list, %d pages, %d annotations listed, median of %d runs\n", PAGES, listed, runs);
    std::printf("  first entries:                    %9.1f ms  (target <= 100)\n", median(first_ms));
    std::printf("  every entry:                      %9.1f ms  (target <= 2000)\n", median(all_ms));
    std::printf("  longest GUI turn while filling:   %9.1f ms  (target <= 16)\n", median(stall_ms));
    return listed == ANNOTATIONS ? 0 : 1;
}
