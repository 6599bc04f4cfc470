#include "TextSearchEngine.h"

#include "DocumentSource.h"

#include "PDFDocument.h"
#include "PageTextCache.h"
#include "core/Facilities.h"

#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <climits>
#include <mutex>

// What the search threads share with the GUI thread for one document. Tasks
// keep it alive while they run, so closing the document never waits for
// more than the page being read.
struct TextSearchSession
{
    TextSearchSession(const QString &file, std::shared_ptr<const DocumentSource> document_source, int pages,
                      PdfEngine *pdf_engine, qint64 text_budget, qint64 layout_budget)
        : path(file)
        , source(std::move(document_source))
        , page_count(pages)
        , engine(pdf_engine)
        , cache(text_budget, layout_budget)
    {
    }

    ~TextSearchSession()
    {
        const std::lock_guard<std::mutex> locker(engine_lock);
        document.reset();
    }

    const QString path;
    // The open document's version and password; null for a bare path.
    const std::shared_ptr<const DocumentSource> source;
    const int page_count;
    PdfEngine *const engine;

    // Serialises every use of `document`, which is opened on first use.
    std::mutex engine_lock; // followed by ThreadSanitizer, unlike QMutex
    std::unique_ptr<PdfEngineDocument> document;
    bool open_tried = false;
    QString open_error;
    // Pages that exist: the smaller of both counts, less pages missing at
    // the end of a page tree that claims more than it holds.
    std::atomic<int> page_limit{0};

    PageTextCache cache;
};

namespace {

constexpr int PROGRESS_INTERVAL_MS = 40;

bool pageReadable(TextSearchSession &session, int index)
{
    auto layout = std::make_shared<PdfPageText>();
    QString error;
    if (!session.document->pageTextLayout(index, layout.get(), &error))
        return false;
    session.cache.insert(index, layout);
    return true;
}

// A page tree may claim more pages than it holds. When the last page it
// claims cannot be read, the pages that exist are found by bisection: the
// last readable page, assuming those that exist come first.
int pagesThatExist(TextSearchSession &session, int claimed)
{
    if (claimed <= 0 || pageReadable(session, claimed - 1))
        return claimed;
    int readable = -1;    // index known readable (or -1)
    int unreadable = claimed - 1;
    while (unreadable - readable > 1) {
        const int middle = readable + (unreadable - readable) / 2;
        if (pageReadable(session, middle))
            readable = middle;
        else
            unreadable = middle;
    }
    // With no readable page at all, every page is still tried (and skipped).
    return readable >= 0 ? readable + 1 : claimed;
}

// The search's own handle on the session's document: the open document's
// version and password when it came with its source.
std::unique_ptr<PdfEngineDocument> openEngineDocument(const TextSearchSession &session,
                                                      QString *error)
{
    if (session.source)
        return session.source->open(session.engine, error);
    return session.engine->open(session.path, error);
}

// Opens the session's document on first use, under its lock.
bool openDocument(TextSearchSession &session, QString *error)
{
    const std::lock_guard<std::mutex> locker(session.engine_lock);
    if (!session.open_tried) {
        session.open_tried = true;
        session.document = openEngineDocument(session, &session.open_error);
        int count = 0;
        QString count_error;
        if (session.document) {
            if (!session.document->pageCount(&count, &count_error))
                count = session.page_count;
            session.page_limit = pagesThatExist(session, std::min(session.page_count, count));
        }
    }
    if (!session.document && error)
        *error = session.open_error;
    return session.document != nullptr;
}

// The page's text with boxes (zero-based), from the cache or the engine.
std::shared_ptr<const PdfPageText> readLayout(TextSearchSession &session, int index)
{
    if (auto cached = session.cache.layout(index))
        return cached;
    auto layout = std::make_shared<PdfPageText>();
    {
        const std::lock_guard<std::mutex> locker(session.engine_lock);
        if (!session.document)
            return nullptr;
        QString error;
        if (!session.document->pageTextLayout(index, layout.get(), &error))
            return nullptr;
    }
    session.cache.insert(index, layout);
    return layout;
}

bool readText(TextSearchSession &session, int index, QString *text)
{
    if (session.cache.text(index, text))
        return true;
    const std::shared_ptr<const PdfPageText> layout = readLayout(session, index);
    if (!layout)
        return false;
    *text = layout->text;
    return true;
}

// Which of a page's hits the search lands on, or -1.
int chooseHit(const QList<TextHit> &hits, const TextSearchRequest &request, bool first_visit,
              bool final_visit)
{
    const int count = int(hits.size());
    if (count == 0)
        return -1;
    const int current = request.from_hit;
    if (first_visit && current >= 0) {
        // Only hits beyond the current one, in the search's direction.
        if (request.backward)
            return current > 0 ? std::min(current, count) - 1 : -1;
        return current + 1 < count ? current + 1 : -1;
    }
    if (final_visit) {
        // Back on the start page after going round: the hits before it.
        if (request.backward)
            return current < count ? count - 1 : -1;
        return current >= 0 ? 0 : -1;
    }
    return request.backward ? count - 1 : 0;
}

class SearchTask
{
public:
    SearchTask(std::shared_ptr<TextSearchSession> session, TextSearchRequest request, quint64 id,
               std::shared_ptr<std::atomic_bool> cancelled, QPointer<TextSearchEngine> owner)
        : _session(std::move(session))
        , _request(std::move(request))
        , _id(id)
        , _cancelled(std::move(cancelled))
        , _owner(std::move(owner))
    {
    }

    TextSearchResult run()
    {
        TextSearchResult result;
        result.id = _id;
        result.request = _request;
        QString error;
        if (!openDocument(*_session, &error)) {
            result.outcome = TextSearchResult::Outcome::Failed;
            result.error = error;
            return result;
        }
        search(&result);
        result.page_limit = _session->page_limit;
        return result;
    }

private:
    void search(TextSearchResult *result)
    {
        const TextMatcher matcher(_request.query, _request.options);
        const int first_limit = _session->page_limit;
        if (first_limit <= 0 || matcher.isEmpty()) {
            result->outcome = TextSearchResult::Outcome::NotFound;
            return;
        }
        const int begin = std::clamp(_request.from_page - 1, 0, first_limit - 1);
        QElapsedTimer since_progress;
        since_progress.start();
        for (int step = 0;; ++step) {
            if (*_cancelled) {
                result->outcome = TextSearchResult::Outcome::Cancelled;
                return;
            }
            const int limit = _session->page_limit;
            // The start page is read twice when the search began at a hit on it.
            const int last_step = _request.from_hit >= 0 ? limit : limit - 1;
            if (limit <= 0 || step > last_step) {
                result->outcome = TextSearchResult::Outcome::NotFound;
                return;
            }
            const int start = begin % limit;
            const int index = _request.backward ? ((start - step) % limit + limit) % limit
                                                : (start + step) % limit;
            const bool wrapped = _request.backward ? start - step < 0 : start + step >= limit;
            QString text;
            if (!readText(*_session, index, &text))
                continue; // a page that cannot be read is skipped
            const QList<TextHit> hits = matcher.findAll(text);
            result->hits_per_page.insert(index + 1, int(hits.size()));
            const int chosen = chooseHit(hits, _request, step == 0, step > 0 && index == start);
            if (chosen >= 0) {
                result->outcome = TextSearchResult::Outcome::Found;
                result->page = index + 1;
                result->hit_index = chosen;
                result->page_hits = hits;
                result->wrapped = wrapped;
                result->layout = readLayout(*_session, index);
                return;
            }
            if (since_progress.elapsed() >= PROGRESS_INTERVAL_MS) {
                since_progress.restart();
                reportProgress(step + 1, limit);
            }
        }
    }

    void reportProgress(int done, int total)
    {
        const quint64 id = _id;
        QMetaObject::invokeMethod(_owner, [owner = _owner, id, done, total] {
            if (owner)
                Q_EMIT owner->searchProgress(id, done, total);
        }, Qt::QueuedConnection);
    }

    std::shared_ptr<TextSearchSession> _session;
    TextSearchRequest _request;
    quint64 _id;
    std::shared_ptr<std::atomic_bool> _cancelled;
    QPointer<TextSearchEngine> _owner;
};

// Reads every page in order for the hits of one query, handing them to the
// GUI thread in batches: the first as soon as a page has hits, then at most
// every PROGRESS_INTERVAL_MS, so that a word on every page does not flood
// the event loop.
class ListingTask
{
public:
    ListingTask(std::shared_ptr<TextSearchSession> session, QString query, TextSearchOptions options, quint64 id,
                std::shared_ptr<std::atomic_bool> cancelled, QPointer<TextSearchEngine> owner)
        : _session(std::move(session))
        , _query(std::move(query))
        , _options(options)
        , _id(id)
        , _cancelled(std::move(cancelled))
        , _owner(std::move(owner))
    {
    }

    // How it ended: Found or NotFound, Cancelled, or Failed with `error`.
    TextSearchResult::Outcome run(QString *error)
    {
        if (!openDocument(*_session, error))
            return TextSearchResult::Outcome::Failed;
        const TextMatcher matcher(_query, _options);
        bool found = false;
        bool sent_any = false;
        QList<TextPageHits> batch;
        QElapsedTimer since_batch;
        since_batch.start();
        int index = 0;
        for (; !matcher.isEmpty() && index < _session->page_limit; ++index) {
            if (*_cancelled)
                return TextSearchResult::Outcome::Cancelled;
            QString text;
            if (!readText(*_session, index, &text))
                continue; // a page that cannot be read has no hits to list
            QList<TextHit> hits = matcher.findAll(text);
            if (!hits.isEmpty()) {
                found = true;
                batch.append(TextPageHits{index + 1, std::move(hits)});
            }
            if ((!sent_any && found) || since_batch.elapsed() >= PROGRESS_INTERVAL_MS) {
                sent_any = sent_any || found;
                send(std::exchange(batch, {}), index + 1);
                since_batch.restart();
            }
        }
        send(batch, index);
        return found ? TextSearchResult::Outcome::Found : TextSearchResult::Outcome::NotFound;
    }

private:
    void send(const QList<TextPageHits> &batch, int done)
    {
        const int total = _session->page_limit;
        QMetaObject::invokeMethod(_owner, [owner = _owner, id = _id, batch, done, total] {
            if (owner)
                Q_EMIT owner->hitsListed(id, batch, done, total);
        }, Qt::QueuedConnection);
    }

    std::shared_ptr<TextSearchSession> _session;
    QString _query;
    TextSearchOptions _options;
    quint64 _id;
    std::shared_ptr<std::atomic_bool> _cancelled;
    QPointer<TextSearchEngine> _owner;
};

} // namespace

TextSearchEngine::TextSearchEngine(QObject *parent)
    : QObject(parent)
    , _cancelled(std::make_shared<std::atomic_bool>(false))
    , _listing_cancelled(std::make_shared<std::atomic_bool>(false))
    , _text_budget(PageTextCache::DEFAULT_TEXT_BUDGET)
    , _layout_budget(PageTextCache::DEFAULT_LAYOUT_BUDGET)
{
    qRegisterMetaType<TextSearchResult>();
    qRegisterMetaType<std::shared_ptr<const PdfPageText>>();
    qRegisterMetaType<QList<TextPageHits>>();
}

TextSearchEngine::~TextSearchEngine()
{
    // The threads stop after the page they are reading, as members go.
    *_cancelled = true;
    *_listing_cancelled = true;
}

void TextSearchEngine::attach(PDFDocument *document)
{
    const auto follow = [this, document] {
        PdfEngine *engine = facilities().full_engine ? facilities().full_engine
                                                     : facilities().basic_engine;
        setDocument(document->source(), document->pageCount(), engine);
    };
    connect(document, &PDFDocument::documentLoaded, this, follow);
    connect(document, &PDFDocument::documentClosed, this, &TextSearchEngine::clearDocument);
    if (document->isLoaded())
        follow();
}

void TextSearchEngine::setDocument(const QString &path, int page_count, PdfEngine *engine)
{
    startSession(path, nullptr, page_count, engine);
}

void TextSearchEngine::setDocument(const std::shared_ptr<const DocumentSource> &source, int page_count,
                                   PdfEngine *engine)
{
    if (!source) {
        clearDocument();
        return;
    }
    startSession(source->path(), source, page_count, engine);
}

void TextSearchEngine::startSession(const QString &path, const std::shared_ptr<const DocumentSource> &source,
                                     int page_count, PdfEngine *engine)
{
    clearDocument();
    if (!engine || path.isEmpty())
        return;
    _session = std::make_shared<TextSearchSession>(path, source, std::max(0, page_count), engine,
                                                   _text_budget, _layout_budget);
    _session->page_limit = std::max(0, page_count);
}

void TextSearchEngine::clearDocument()
{
    cancel();
    cancelFindAll();
    // Running tasks keep the session until their page is read.
    _session.reset();
}

bool TextSearchEngine::hasEngine() const
{
    return facilities().full_engine || facilities().basic_engine;
}

bool TextSearchEngine::hasDocument() const
{
    return _session != nullptr;
}

quint64 TextSearchEngine::find(const TextSearchRequest &request)
{
    cancel();
    const quint64 id = ++_last_id;
    _running_id = id;
    if (!_session) {
        TextSearchResult result;
        result.id = id;
        result.request = request;
        result.outcome = TextSearchResult::Outcome::Failed;
        result.error = QStringLiteral("No document to search");
        QMetaObject::invokeMethod(this, [this, result] { deliverResult(result); },
                                  Qt::QueuedConnection);
        return id;
    }
    _cancelled = std::make_shared<std::atomic_bool>(false);
    auto task = std::make_shared<SearchTask>(_session, request, id, _cancelled,
                                             QPointer<TextSearchEngine>(this));
    QPointer<TextSearchEngine> owner(this);
    _search_thread.post([task, owner] {
        const TextSearchResult result = task->run();
        QMetaObject::invokeMethod(owner, [owner, result] {
            if (owner)
                owner->deliverResult(result);
        }, Qt::QueuedConnection);
    });
    return id;
}

void TextSearchEngine::deliverResult(const TextSearchResult &result)
{
    // A search superseded or cancelled since says nothing.
    if (result.id != _running_id)
        return;
    _running_id = 0;
    Q_EMIT searchFinished(result);
}

void TextSearchEngine::cancel()
{
    *_cancelled = true;
    _running_id = 0;
}

quint64 TextSearchEngine::findAll(const QString &query, const TextSearchOptions &options)
{
    cancelFindAll();
    const quint64 id = ++_last_id;
    _listing_id = id;
    if (!_session) {
        QMetaObject::invokeMethod(this, [this, id] {
            deliverListingEnd(id, TextSearchResult::Outcome::Failed, QStringLiteral("No document to search"));
        }, Qt::QueuedConnection);
        return id;
    }
    _listing_cancelled = std::make_shared<std::atomic_bool>(false);
    auto task = std::make_shared<ListingTask>(_session, query, options, id, _listing_cancelled,
                                              QPointer<TextSearchEngine>(this));
    QPointer<TextSearchEngine> owner(this);
    _listing_thread.post([task, owner, id] {
        QString error;
        const TextSearchResult::Outcome outcome = task->run(&error);
        QMetaObject::invokeMethod(owner, [owner, id, outcome, error] {
            if (owner)
                owner->deliverListingEnd(id, outcome, error);
        }, Qt::QueuedConnection);
    });
    return id;
}

void TextSearchEngine::cancelFindAll()
{
    *_listing_cancelled = true;
    _listing_id = 0;
}

void TextSearchEngine::deliverListingEnd(quint64 id, TextSearchResult::Outcome outcome, const QString &error)
{
    // A listing replaced or cancelled since says nothing more.
    if (id != _listing_id || outcome == TextSearchResult::Outcome::Cancelled)
        return;
    _listing_id = 0;
    Q_EMIT listingFinished(id, outcome, error);
}

void TextSearchEngine::requestPageText(int page)
{
    if (!_session) {
        QMetaObject::invokeMethod(this, [this, page] {
            Q_EMIT pageTextReady(page, nullptr);
        }, Qt::QueuedConnection);
        return;
    }
    std::shared_ptr<TextSearchSession> session = _session;
    QPointer<TextSearchEngine> owner(this);
    _page_text_thread.post([session, owner, page] {
        std::shared_ptr<const PdfPageText> layout;
        if (openDocument(*session, nullptr) && page >= 1)
            layout = readLayout(*session, page - 1);
        QMetaObject::invokeMethod(owner, [owner, session, page, layout] {
            // Only for the document still open.
            if (owner && owner->_session == session)
                Q_EMIT owner->pageTextReady(page, layout);
        }, Qt::QueuedConnection);
    });
}

std::shared_ptr<const PdfPageText> TextSearchEngine::cachedPageText(int page) const
{
    return _session && page >= 1 ? _session->cache.layout(page - 1) : nullptr;
}

bool TextSearchEngine::cachedText(int page, QString *text) const
{
    return _session && page >= 1 && _session->cache.text(page - 1, text);
}

qint64 TextSearchEngine::cacheBytes() const
{
    return _session ? _session->cache.bytes() : 0;
}

void TextSearchEngine::setCacheBudget(qint64 text_bytes, qint64 layout_bytes)
{
    _text_budget = text_bytes;
    _layout_budget = layout_bytes;
}

void TextSearchEngine::waitForIdle()
{
    _search_thread.waitForIdle();
    _page_text_thread.waitForIdle();
    _listing_thread.waitForIdle();
}
