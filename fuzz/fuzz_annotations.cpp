// Annotations, as the annotation tool gets and makes them: load, list every
// annotation of the first pages and read each of its properties; for a
// share of inputs add a highlight over part of the first page (and delete
// one of the file's own), write the document into memory as a save does,
// open those bytes again and list the first page once more. The saved file
// must load and hold the new highlight: a save never writes a file MuPDF
// refuses. The whole input is the file; its hash picks the share.
#include "FuzzCheck.h"
#include "FuzzEngines.h"
#include "FuzzInput.h"

#include "core/PdfEngine.h"
#include "document/PDFDocument.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
namespace Limits = PdfAnnotationLimits;

// Pages whose annotations are listed, as the annotation tool asks for the
// pages in sight.
constexpr int ANNOTATION_PAGES = 4;
// One input in this many is changed and saved.
constexpr uint32_t SAVE_SHARE = 4;

uint32_t hashOf(const uint8_t *data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

bool finite(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

void checkAnnotation(const PdfAnnotation &annotation)
{
    FUZZ_CHECK(annotation.id >= 0);
    // Links, form fields and pop-ups belong to other readers.
    FUZZ_CHECK(annotation.type != QLatin1String("Link") && annotation.type != QLatin1String("Widget")
               && annotation.type != QLatin1String("Popup"));
    // Normalised: never a negative size, whatever order /Rect gives.
    FUZZ_CHECK(!(annotation.rect.width() < 0) && !(annotation.rect.height() < 0));
    FUZZ_CHECK(annotation.opacity >= 0 && annotation.opacity <= 1);
    if (annotation.color.isValid())
        FUZZ_CHECK(annotation.color.alphaF() >= 0 && annotation.color.alphaF() <= 1);
    FUZZ_CHECK(annotation.author.size() <= PdfNavigationLimits::MAX_TITLE_LENGTH);
    FUZZ_CHECK(annotation.contents.size() <= Limits::MAX_CONTENTS);
    FUZZ_CHECK(annotation.contents.isEmpty() || !annotation.contents.back().isHighSurrogate()
               || annotation.contents.size() == Limits::MAX_CONTENTS);
    FUZZ_CHECK(annotation.quad_points.size() % 4 == 0 && annotation.quad_points.size() <= Limits::MAX_QUAD_POINTS);
    // Read as the tool reads them, to draw the marks and their tips.
    QRectF marked;
    for (const QPointF &corner : annotation.quad_points) {
        if (finite(corner))
            marked |= QRectF(corner, QSizeF(0.01, 0.01));
    }
    (void)annotation.type.toLower();
    (void)annotation.color.name();
    (void)annotation.author.toUtf8();
    (void)annotation.printable;
}

QList<PdfAnnotation> listed(PdfEngineDocument *engine, int page_index)
{
    QList<PdfAnnotation> annotations;
    QString error;
    if (!engine->pageAnnotations(page_index, &annotations, &error))
        FUZZ_CHECK(annotations.isEmpty() && !error.isEmpty());
    FUZZ_CHECK(annotations.size() <= Limits::MAX_PAGE_ANNOTATIONS);
    for (const PdfAnnotation &annotation : annotations)
        checkAnnotation(annotation);
    return annotations;
}

int highlights(const QList<PdfAnnotation> &annotations, int corners)
{
    int count = 0;
    for (const PdfAnnotation &annotation : annotations)
        count += annotation.type == QLatin1String("Highlight") && annotation.quad_points.size() == corners;
    return count;
}

// What a failed check compared, for the report.
void describe(const char *what, const QList<PdfAnnotation> &annotations)
{
    std::fprintf(stderr, "%s: %d annotations\n", what, int(annotations.size()));
    for (const PdfAnnotation &annotation : annotations)
        std::fprintf(stderr, "  %d %s corners %d\n", annotation.id, qPrintable(annotation.type),
                     int(annotation.quad_points.size()));
}

// A highlight over one or two lines of the page's upper half, where the
// input's hash puts them.
PdfNewAnnotation highlightFor(uint32_t hash, const QSizeF &page)
{
    PdfNewAnnotation highlight;
    highlight.type = QStringLiteral("Highlight");
    const double width = std::isfinite(page.width()) && page.width() > 1 ? page.width() : 612;
    const double height = std::isfinite(page.height()) && page.height() > 1 ? page.height() : 792;
    const int lines = 1 + int(hash >> 8) % 2;
    for (int line = 0; line < lines; ++line) {
        const double top = height * ((hash >> (12 + 3 * line)) % 8) / 16.0;
        highlight.quads.append(QRectF(width * 0.1, top, width * 0.6, height / 40));
    }
    highlight.contents = QStringLiteral("Fuzz note");
    highlight.author = QStringLiteral("Merolin");
    return highlight;
}

// Changes the first page, saves into memory and opens the saved bytes.
void roundTrip(PdfEngineDocument *engine, uint32_t hash, int page_count)
{
    QString error;
    const QList<PdfAnnotation> before = listed(engine, 0);
    QSizeF page;
    if (!engine->pageSize(0, &page, &error))
        return;
    const PdfNewAnnotation highlight = highlightFor(hash, page);
    int id = 0;
    if (!engine->addAnnotation(0, highlight, &id, &error))
        return; // a page MuPDF cannot load takes no annotation
    FUZZ_CHECK(id > 0);
    int removed = 0;
    if ((hash >> 2) % 2 == 1) {
        for (const PdfAnnotation &annotation : before) {
            if (annotation.id > 0 && annotation.id != id) {
                removed = engine->deleteAnnotation(0, annotation.id, &error) ? 1 : 0;
                break;
            }
        }
    }
    const int corners = 4 * int(highlight.quads.size());
    const QList<PdfAnnotation> changed = listed(engine, 0);
    // The new one is listed (a file's dangling references to the number it
    // took list it more than once; a deletion there may take it too).
    const bool listed_new = std::any_of(changed.begin(), changed.end(), [&](const PdfAnnotation &annotation) {
        return annotation.id == id && annotation.type == QLatin1String("Highlight")
               && annotation.quad_points.size() == corners;
    });
    if (!listed_new && removed == 0) {
        describe("before", before);
        describe("changed", changed);
        std::fprintf(stderr, "added %d\n", id);
        FUZZ_CHECK(listed_new);
    }

    QByteArray saved;
    if (!engine->saveToMemory(PdfSaveOptions{}, &saved, &error))
        return; // refused to write: the save says so, the file stays
    FUZZ_CHECK(!saved.isEmpty());
    QString reopen_error;
    const std::unique_ptr<PdfEngineDocument> reopened = FuzzEngines::fullEngine()->openData(saved, &reopen_error);
    if (!reopened)
        std::fprintf(stderr, "saved file refused: %s\n", qPrintable(reopen_error));
    FUZZ_CHECK(reopened != nullptr);
    int saved_pages = 0;
    FUZZ_CHECK(reopened->pageCount(&saved_pages, &reopen_error));
    FUZZ_CHECK(saved_pages == page_count);
    const QList<PdfAnnotation> after = listed(reopened.get(), 0);
    if (highlights(after, corners) != highlights(changed, corners)) {
        describe("changed", changed);
        describe("saved", after);
        FUZZ_CHECK(highlights(after, corners) == highlights(changed, corners));
    }
    if (changed.size() < Limits::MAX_PAGE_ANNOTATIONS && after.size() != changed.size()) {
        describe("changed", changed);
        describe("saved", after);
        FUZZ_CHECK(after.size() == changed.size());
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzEngines::startOffscreen(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    settle_facilities(FuzzEngines::full());
    const QString path = FuzzInput::write(data, size);

    PDFDocument document;
    if (!FuzzInput::load(&document, path))
        return 0;
    const uint32_t hash = hashOf(data, size);
    {
        QMutexLocker locker(&document.engineLock());
        PdfEngineDocument *engine = document.engineDocument();
        int page_count = 0;
        QString error;
        if (engine && !engine->isLocked() && engine->pageCount(&page_count, &error) && page_count > 0) {
            for (int page = 0; page < std::min(page_count, ANNOTATION_PAGES); ++page)
                listed(engine, page);
            if (hash % SAVE_SHARE == 0)
                roundTrip(engine, hash, page_count);
        }
    }
    document.close();
    return 0;
}
