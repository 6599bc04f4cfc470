/*
 * Collects annotations on a worker thread and hands them to the reader's own thread as list
 * entries. A walk covers the pages in short runs: a run reads some pages under the engine lock and
 * queues its result to the reader's thread, and only from there is the next run posted, which
 * leaves room for rereading single pages in between. A shared generation counter, raised by
 * stop(), cancels work: jobs and results with an older number give up.
 */
#include "AnnotationListReader.h"

#include "core/PdfEngine.h"
#include "core/WorkerThread.h"
#include "document/PDFDocument.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QPolygonF>

#include <algorithm>

namespace {
bool marksText(const QString &type)
{
    return type == QLatin1String("Highlight") || type == QLatin1String("Underline")
           || type == QLatin1String("StrikeOut") || type == QLatin1String("Squiggly");
}

// Parts of other annotations, not annotations of their own to list.
bool listed(const PdfAnnotation &annotation)
{
    return annotation.type != QLatin1String("Popup");
}
} // namespace

// One pass over the document, shared by its successive runs. The worker changes it during a run,
// and the next run is posted only after the result has arrived, so two threads never work on it at
// once and it needs no lock.
struct AnnotationListReader::Walk
{
    quint64 generation = 0;
    int next = 0; // zero-based page read next
    int total = 0;
};

AnnotationListEntry AnnotationListEntry::from(int page, const PdfAnnotation &annotation, const PdfPageText *page_text)
{
    AnnotationListEntry entry;
    entry.page = page;
    entry.id = annotation.id;
    entry.type = annotation.type.isEmpty() ? QStringLiteral("Unknown") : annotation.type;
    entry.color = annotation.color;
    entry.author = annotation.author.simplified().left(MAX_TEXT);
    entry.rect = annotation.rect;
    entry.text = firstWords(annotation.contents);
    if (entry.text.isEmpty() && page_text && marksText(annotation.type))
        entry.text = firstWords(markedText(*page_text, annotation.quad_points));
    return entry;
}

QString AnnotationListEntry::firstWords(const QString &text)
{
    // Only the start is looked at: a note may be a hundred thousand characters.
    const QStringList words = text.left(MAX_TEXT * 4).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString first = words.mid(0, FIRST_WORDS).join(QLatin1Char(' '));
    if (first.size() > MAX_TEXT)
        first = first.left(MAX_TEXT - 1);
    // A result shorter than all the words joined was cut: one word of 150 characters is cut to
    // 119, and the ellipsis makes it 120.
    if (words.size() > FIRST_WORDS || first.size() < words.join(QLatin1Char(' ')).size())
        first += QChar(0x2026);
    return first;
}

QString AnnotationListEntry::markedText(const PdfPageText &page_text, const QList<QPointF> &quad_points)
{
    QList<QRectF> pieces;
    // Four points make one piece, and its bounding box does not depend on their order. An
    // incomplete last group is left out, so 9 points give 2 pieces.
    for (qsizetype at = 0; at + 3 < quad_points.size(); at += 4)
        pieces << QPolygonF(quad_points.mid(at, 4)).boundingRect();
    if (pieces.isEmpty())
        return QString();
    QString marked;
    // Text and boxes are matched by index, so the shorter one sets the limit. The loop stops at
    // 480 characters, as firstWords looks at no more.
    const qsizetype count = std::min(page_text.text.size(), page_text.boxes.size());
    for (qsizetype i = 0; i < count && marked.size() < MAX_TEXT * 4; ++i) {
        const PdfTextBox &box = page_text.boxes.at(i);
        const QChar unit = page_text.text.at(i);
        if (box.isEmpty()) {
            // Spaces and line ends between marked words.
            if (!marked.isEmpty() && !marked.endsWith(QLatin1Char(' ')))
                marked += QLatin1Char(' ');
            continue;
        }
        // The centre decides, so a character that a piece only brushes, perhaps from the next
        // line, is not taken.
        const QPointF centre = box.rect().center();
        if (std::any_of(pieces.cbegin(), pieces.cend(), [&](const QRectF &piece) { return piece.contains(centre); }))
            marked += unit;
        else if (!marked.isEmpty() && !marked.endsWith(QLatin1Char(' ')))
            marked += QLatin1Char(' ');
    }
    return marked.simplified();
}

AnnotationListReader::AnnotationListReader(PDFDocument &document, QObject *parent)
    : QObject(parent)
    , _document(document)
    , _generation(std::make_shared<std::atomic<quint64>>(0))
    , _worker(std::make_unique<WorkerThread>())
{
    qRegisterMetaType<QList<AnnotationListEntry>>();
}

AnnotationListReader::~AnnotationListReader()
{
    // The order matters: stop() makes a running walk give up at its next check, then the worker
    // goes while the members its jobs use through `this` still exist.
    stop();
    _worker.reset();
}

void AnnotationListReader::start()
{
    stop();
    auto walk = std::make_shared<Walk>();
    walk->generation = *_generation;
    walk->total = _document.pageCount();
    _reading = true;
    postRun(walk);
}

void AnnotationListReader::stop()
{
    ++*_generation;
    _reading = false;
}

// On the worker: one page, under the document's lock. False when there is
// no document to read from (a page that cannot be read has none listed).
bool AnnotationListReader::readPage(int index, QList<AnnotationListEntry> *entries)
{
    // Held for one page at a time, so others can have the engine between pages. The engine pointer
    // is fetched under the lock and not kept.
    QMutexLocker locker(&_document.engineLock());
    PdfEngineDocument *engine = _document.engineDocument();
    if (!engine)
        return false;
    QList<PdfAnnotation> annotations;
    QString error;
    if (!engine->pageAnnotations(index, &annotations, &error))
        return true;
    // The page's text is fetched only if a text mark has no contents of its own.
    const bool needs_text = std::any_of(annotations.cbegin(), annotations.cend(), [](const PdfAnnotation &annotation) {
        return annotation.contents.trimmed().isEmpty() && marksText(annotation.type);
    });
    PdfPageText page_text;
    QString text_error;
    const bool has_text = needs_text && engine->pageTextLayout(index, &page_text, &text_error);
    for (const PdfAnnotation &annotation : annotations) {
        if (listed(annotation))
            entries->append(AnnotationListEntry::from(index + 1, annotation, has_text ? &page_text : nullptr));
    }
    return true;
}

void AnnotationListReader::postRun(const std::shared_ptr<Walk> &walk)
{
    // Shared, so that a queued result can still check the counter after the reader is gone. It is
    // checked at the start, before each page and on delivery, since stop() may come in between.
    const std::shared_ptr<std::atomic<quint64>> generation = _generation;
    QPointer<AnnotationListReader> owner(this);
    _worker->post([this, owner, walk, generation] {
        if (*generation != walk->generation)
            return;
        QElapsedTimer timer;
        timer.start();
        const int first = walk->next;
        QList<AnnotationListEntry> entries;
        QString error;
        bool failed_all = false;
        while (walk->next < walk->total && walk->next - first < RUN_PAGES && timer.elapsed() < RUN_MS) {
            if (*generation != walk->generation)
                return;
            if (!readPage(walk->next, &entries)) {
                error = QStringLiteral("Annotations are listed with the full PDF engine only");
                failed_all = true;
                break;
            }
            ++walk->next;
            // The first annotations show at once.
            if (first == 0 && !entries.isEmpty())
                break;
        }
        // One past the last zero-based page read, which is that page's 1-based number: if the
        // first listed annotation is on page 3, the first run can report pages 1 to 3.
        const int last = walk->next;
        const bool done = failed_all || walk->next >= walk->total;
        const quint64 id = walk->generation;
        QMetaObject::invokeMethod(owner, [owner, generation, id, first, last, entries, done, error, walk] {
            if (!owner || *generation != id)
                return;
            if (!error.isEmpty()) {
                owner->_reading = false;
                Q_EMIT owner->failed(error);
                return;
            }
            // Pages without annotations are reported too, so that old rows go and progress shows.
            // A document of no pages goes straight to finished.
            if (last > first || !entries.isEmpty())
                Q_EMIT owner->pagesRead(first + 1, last, entries, walk->total);
            if (done) {
                owner->_reading = false;
                Q_EMIT owner->finished();
            } else {
                // This queues behind any reread posted meanwhile, which is therefore read first.
                owner->postRun(walk);
            }
        }, Qt::QueuedConnection);
    });
}

void AnnotationListReader::rereadPage(int page)
{
    const std::shared_ptr<std::atomic<quint64>> generation = _generation;
    const quint64 id = *generation;
    const int total = _document.pageCount();
    QPointer<AnnotationListReader> owner(this);
    _worker->post([this, owner, generation, id, page, total] {
        if (*generation != id || page < 1 || page > total)
            return;
        QList<AnnotationListEntry> entries;
        readPage(page - 1, &entries);
        // A reread can overtake the walk: page 50, reread while the walk is at page 20, is
        // reported now and again when the walk gets there, so receivers must replace a page's
        // rows, not append to them.
        QMetaObject::invokeMethod(owner, [owner, generation, id, page, entries, total] {
            if (owner && *generation == id)
                Q_EMIT owner->pagesRead(page, page, entries, total);
        }, Qt::QueuedConnection);
    });
}

void AnnotationListReader::waitForIdle()
{
    _worker->waitForIdle();
}
