/*
 * Queues outline and link reads on a one-thread pool and hands each result back to the GUI thread
 * through a queued call. A request passes from waiting (while renders are held) to pending or
 * requested, and then to the stored result. Every read carries the generation it was started in; a
 * reset or a hold raises the counter, so a late result no longer matches and is dropped. All
 * members are touched on the GUI thread only, so the tasks work on captured copies.
 */
#include "DocumentNavigation.h"

#include "core/Facilities.h"
#include "core/Logger.h"
#include "document/DocumentSource.h"
#include "document/PDFDocument.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutexLocker>

#include <utility>

namespace {

// The basic engine's handle is the task's own; the full engine's is the
// document's, used under its lock.
bool readOutlineFrom(PDFDocument *document, const std::shared_ptr<const DocumentSource> &source, bool full,
                     QList<PdfOutlineEntry> *entries, QString *error)
{
    if (full) {
        QMutexLocker locker(&document->engineLock());
        PdfEngineDocument *engine_document = document->engineDocument();
        // With no engine document this returns false and leaves the error text empty.
        return engine_document && engine_document->outline(entries, error);
    }
    PdfEngine *basic = facilities().basic_engine;
    if (!basic || !source)
        return false;
    // The open document's own source: its password and the version on screen.
    const std::unique_ptr<PdfEngineDocument> own = source->open(basic, error);
    return own && own->outline(entries, error);
}

} // namespace

DocumentNavigation::DocumentNavigation(PDFDocument *document, QObject *parent)
    : QObject(parent)
    , _document(document)
{
    // One reader, behind the page renders.
    _pool.setMaxThreadCount(1);
    connect(document, &PDFDocument::documentLoaded, this, &DocumentNavigation::reset);
    connect(document, &PDFDocument::documentClosed, this, &DocumentNavigation::reset);
    connect(document, &PDFDocument::rendersHeldChanged, this, &DocumentNavigation::on_document_renders_held_changed);
}

DocumentNavigation::~DocumentNavigation()
{
    ++_generation;
    // Dropping the queued reads first leaves at most the one already running to wait for.
    _pool.clear();
    _pool.waitForDone();
}

void DocumentNavigation::reset()
{
    // Clearing the pool cannot stop a read that is already running. If that read started at
    // generation 4, this makes it 5 and its result is refused on arrival.
    ++_generation;
    _pool.clear();
    _outline_requested = false;
    _outline_known = false;
    _outline.clear();
    _links.clear();
    _links_order.clear();
    _links_pending.clear();
    _outline_waiting = false;
    _links_waiting.clear();
    // Listeners hear this with an empty outline and outlineKnown() false, so the signal does not
    // by itself mean that a read has finished.
    Q_EMIT outlineReady();
}

void DocumentNavigation::on_document_renders_held_changed(bool held)
{
    if (held) {
        // A read under way may already see the changed file: what it brings
        // is dropped, and it is asked for again once the file is known.
        ++_generation;
        _pool.clear();
        // An outline already read is kept. For an unfinished one the requested flag must be
        // cleared, or readOutline() would return early when the hold ends.
        if (_outline_requested && !_outline_known) {
            _outline_requested = false;
            _outline_waiting = true;
        }
        for (int page : std::as_const(_links_pending))
            waitForLinks(page);
        // The dropped results never reach acceptLinks(), which would take these pages off the
        // list; left on it, they would be refused as still pending.
        _links_pending.clear();
        return;
    }
    // Both waiting records are emptied before the requests are repeated, since a request made
    // during a hold writes to them again.
    const bool outline_wanted = std::exchange(_outline_waiting, false);
    const QList<int> pages = std::exchange(_links_waiting, {});
    if (outline_wanted)
        readOutline();
    for (int page : pages)
        requestLinks(page);
}

void DocumentNavigation::waitForLinks(int page)
{
    if (!_links_waiting.contains(page))
        _links_waiting.append(page);
}

bool DocumentNavigation::readsLinks() const
{
    return FULL_ENGINE_AVAILABLE() && _document->isLoaded();
}

void DocumentNavigation::readOutline()
{
    if (_outline_requested || !_document->isLoaded())
        return;
    if (_document->rendersHeld()) {
        // The requested flag stays unset here, so the call made after the hold gets past the first
        // check.
        _outline_waiting = true;
        return;
    }
    _outline_requested = true;
    const bool full = FULL_ENGINE_AVAILABLE();
    if (!full && !BASIC_ENGINE_AVAILABLE()) {
        // With no engine an empty outline is accepted at once, so outlineReady is emitted before
        // this function returns.
        acceptOutline(_generation, {}, 0);
        return;
    }
    const quint64 generation = _generation;
    PDFDocument *document = _document;
    // Taken here: only the GUI thread replaces the document's source.
    const std::shared_ptr<const DocumentSource> source = _document->source();
    // The destructor waits for the task, so `this` outlives it; a queued
    // call to a destroyed receiver is dropped.
    _pool.start(
        [this, document, source, full, generation] {
            QElapsedTimer timer;
            timer.start();
            QList<PdfOutlineEntry> entries;
            QString error;
            if (!readOutlineFrom(document, source, full, &entries, &error))
                Logger::warning(QStringLiteral("Outline not read: %1").arg(error));
            const qint64 ms = timer.elapsed();
            // A failed read is delivered too: the outline then counts as known and is not read
            // again until a reset.
            QMetaObject::invokeMethod(
                this, [this, generation, entries, ms] { acceptOutline(generation, entries, ms); },
                Qt::QueuedConnection);
        },
        QThread::LowPriority);
}

void DocumentNavigation::acceptOutline(quint64 generation, const QList<PdfOutlineEntry> &entries,
                                       qint64 ms)
{
    if (generation != _generation)
        return;
    _outline = entries;
    _outline_known = true;
    if (!entries.isEmpty())
        Logger::info(QStringLiteral("Outline read in %1 ms").arg(ms));
    Q_EMIT outlineReady();
}

std::shared_ptr<const PdfPageLinks> DocumentNavigation::links(int page)
{
    const auto found = _links.constFind(page);
    if (found != _links.constEnd())
        return *found;
    requestLinks(page);
    return nullptr;
}

void DocumentNavigation::requestLinks(int page)
{
    if (!readsLinks() || page < 1 || page > _document->pageCount() || _links_pending.contains(page))
        return;
    if (_document->rendersHeld()) {
        waitForLinks(page);
        return;
    }
    _links_pending.append(page);
    const quint64 generation = _generation;
    PDFDocument *document = _document;
    _pool.start(
        [this, document, page, generation] {
            // Created before the read, so a page whose read fails still gets a non-null result and
            // links() does not ask for it on every call.
            auto links = std::make_shared<PdfPageLinks>();
            QString error;
            {
                // The lock covers only the engine's work and is released before the result is
                // posted. The engine counts pages from 0.
                QMutexLocker locker(&document->engineLock());
                PdfEngineDocument *engine_document = document->engineDocument();
                if (engine_document && !engine_document->pageLinks(page - 1, links.get(), &error))
                    Logger::warning(QStringLiteral("Links of page %1 not read: %2").arg(page).arg(error));
            }
            std::shared_ptr<const PdfPageLinks> result = std::move(links);
            QMetaObject::invokeMethod(
                this, [this, generation, page, result] { acceptLinks(generation, page, result); },
                Qt::QueuedConnection);
        },
        QThread::LowPriority);
}

void DocumentNavigation::acceptLinks(quint64 generation, int page,
                                     const std::shared_ptr<const PdfPageLinks> &links)
{
    if (generation != _generation)
        return;
    _links_pending.removeOne(page);
    _links.insert(page, links);
    // Each page stands in the order list once, so dropping the oldest entry cannot remove links
    // that have just arrived. The order is that of arrival, not of use: when a 33rd page comes in,
    // the first to arrive goes, even if it was looked up a moment ago. A caller still holding its
    // pointer keeps those links alive.
    _links_order.removeOne(page);
    _links_order.append(page);
    while (_links_order.size() > LINK_PAGES_KEPT)
        _links.remove(_links_order.takeFirst());
    Q_EMIT linksReady(page);
}
