/*
 * Measures page sizes on a single pool thread and hands each result back through the event loop,
 * so the tables are touched only on this object's own thread. A generation number ties every task
 * and answer to the document state it was asked for; a reset raises it, which makes older work
 * stop or be ignored.
 */
#include "PageSizeProbe.h"

#include "core/PdfEngine.h"
#include "document/PDFDocument.h"

#include <QMetaObject>
#include <QMutexLocker>

PageSizeProbe::PageSizeProbe(QObject *parent)
    : QObject(parent)
{
    _pool.setMaxThreadCount(1);
}

PageSizeProbe::~PageSizeProbe()
{
    // The raised generation stops a running task at its next check, and the wait is needed because
    // tasks use `this`.
    ++*_generation;
    _pool.clear();
    _pool.waitForDone();
}

void PageSizeProbe::setDocument(PDFDocument *doc)
{
    if (_document)
        disconnect(_document, nullptr, this, nullptr);
    _document = doc;
    reset();
    if (doc) {
        connect(doc, &PDFDocument::documentClosed, this, &PageSizeProbe::reset);
        connect(doc, &PDFDocument::documentLoaded, this, &PageSizeProbe::reset);
    }
}

void PageSizeProbe::reset()
{
    ++*_generation;
    _pool.clear();
    _asked.clear();
    _sizes.clear();
}

void PageSizeProbe::measure(const QList<int> &pages)
{
    if (!_document || !_document->isLoaded() || !_document->engineDocument())
        return;
    QList<int> wanted;
    for (int page : pages) {
        if (page >= 1 && page <= _document->pageCount() && !_asked.contains(page)) {
            // Marked when asked, not when answered, so a page repeated in the list or still being
            // measured is not queued twice.
            _asked.insert(page);
            wanted << page;
        }
    }
    if (wanted.isEmpty())
        return;
    const quint64 generation = *_generation;
    auto current = _generation;
    PDFDocument *document = _document;
    _pool.start([this, wanted, generation, current, document] {
        for (int page : wanted) {
            if (*current != generation)
                return;
            QSizeF points;
            {
                QMutexLocker locker(&document->engineLock());
                // The document may have closed since the question was asked.
                PdfEngineDocument *engine_document = document->engineDocument();
                // Checked again because a reset may have come while this thread waited for the
                // lock.
                if (!engine_document || *current != generation)
                    return;
                QString error;
                // The engine counts pages from 0, so page 1 is index 0.
                if (!engine_document->pageSize(page - 1, &points, &error))
                    points = QSizeF();
            }
            // The probe outlives its tasks: its pool is waited for first.
            QMetaObject::invokeMethod(
                this, [this, generation, page, points] { deliver(generation, page, points); },
                Qt::QueuedConnection);
        }
    });
}

void PageSizeProbe::deliver(quint64 generation, int page, const QSizeF &points)
{
    // Catches answers already in the event queue when the reset happened.
    if (generation != *_generation)
        return;
    _sizes.insert(page, points);
    Q_EMIT pageMeasured(page, points);
}
