#pragma once

#include "ReaderMeasurement.h"

#include <QString>

// Drives PDFDocument and PDFRenderWorker on a two-thread pool, as the page
// view does, and times them: open to first image, then every page in turn.
// Meant for a fresh process per run, so that every run starts as cold as a
// mutool run and the memory figures belong to that file alone.
class ReaderBench
{
public:
    static ReaderMeasurement measure(const QString &path);
    // Renders every page once more and writes it as {outDir}/{base}-reader-{page}.png.
    static bool writePages(const QString &path, const QString &outDir, QString *error);
};
