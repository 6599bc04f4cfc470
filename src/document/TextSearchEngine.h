#pragma once

#include "TextMatcher.h"
#include "core/PdfEngine.h"
#include "core/WorkerThread.h"

#include <QHash>
#include <QMetaType>
#include <QObject>

#include <atomic>
#include <memory>

class DocumentSource;
class PDFDocument;
class PdfEngine;
struct TextSearchSession;

struct TextSearchRequest
{
    QString query;
    TextSearchOptions options;
    int from_page = 1;  // 1-based: the page the search starts on
    int from_hit = -1;  // the current hit on that page; -1: none, the whole page counts
    bool backward = false;
};

struct TextSearchResult
{
    enum class Outcome { Found, NotFound, Cancelled, Failed };

    quint64 id = 0;
    TextSearchRequest request;
    Outcome outcome = Outcome::NotFound;
    QString error; // Failed: why
    int page = 0;  // Found: 1-based
    int hit_index = -1;
    QList<TextHit> page_hits;                  // every hit on `page`
    std::shared_ptr<const PdfPageText> layout; // `page`'s text and boxes (may be null)
    bool wrapped = false;                      // went past the end (or the start, backward)
    QHash<int, int> hits_per_page;             // 1-based pages read by this search, with their hits
    int page_limit = 0;                        // pages that exist, as far as the search knows
};

// The hits of one page (1-based), as a listing of every hit finds them.
struct TextPageHits
{
    int page = 0;
    QList<TextHit> hits;
};

Q_DECLARE_METATYPE(TextSearchResult)
Q_DECLARE_METATYPE(QList<TextPageHits>)
Q_DECLARE_METATYPE(std::shared_ptr<const PdfPageText>)

// Text search and page texts for selection, read on threads of its own
// (one for searches, one for the page texts selection asks for, so that a
// long search never holds a selection up, and one for listing every hit) from a document the engine opens
// for it alone (never the one the page view renders from). Page texts read once are kept in a byte-bounded cache, so
// the next search in the same document is fast. Lives on the GUI thread;
// results come back as queued signals.
class TextSearchEngine : public QObject
{
    Q_OBJECT

public:
    explicit TextSearchEngine(QObject *parent = nullptr);
    ~TextSearchEngine() override;

    // Follows the model: searches the document it loads, with the full
    // engine or else the basic one, and forgets it when it closes.
    void attach(PDFDocument *document);
    // Searches `path` (opened on first use) with `engine`; `page_count` is
    // the most pages the search visits. A null engine leaves nothing to
    // search with.
    void setDocument(const QString &path, int page_count, PdfEngine *engine);
    // The same for an open document: its handle comes from `source` (its
    // version and password), never from whatever the path names now.
    void setDocument(const std::shared_ptr<const DocumentSource> &source, int page_count, PdfEngine *engine);
    void clearDocument();
    bool hasEngine() const;
    bool hasDocument() const;

    // Starts a search, cancelling the one running; returns its id.
    quint64 find(const TextSearchRequest &request);
    void cancel();
    bool isSearching() const { return _running_id != 0; }

    // Lists every hit of `query` from the first page to the last, on a
    // thread of its own so that a find() meanwhile neither waits for it nor
    // stops it; replaces the listing running and returns its id. Hits come
    // in page order through hitsListed, the first batch as soon as a page
    // has any; listingFinished ends a listing that was not cancelled.
    quint64 findAll(const QString &query, const TextSearchOptions &options);
    void cancelFindAll();
    bool isListing() const { return _listing_id != 0; }

    // Reads one page's text (1-based) and answers with pageTextReady.
    void requestPageText(int page);
    // The page's text when it is already in the cache, or null.
    std::shared_ptr<const PdfPageText> cachedPageText(int page) const;
    // The page's plain text when it is in the cache (kept longer than boxes).
    bool cachedText(int page, QString *text) const;
    qint64 cacheBytes() const;
    // Applies from the next setDocument.
    void setCacheBudget(qint64 text_bytes, qint64 layout_bytes);
    // Blocks until no task runs (tests and benchmarks only).
    void waitForIdle();

Q_SIGNALS:
    void searchProgress(quint64 id, int pages_done, int pages_total);
    void searchFinished(const TextSearchResult &result);
    // `layout` is null when the page cannot be read.
    void pageTextReady(int page, const std::shared_ptr<const PdfPageText> &layout);
    // A listing's hits since its last batch, with how far it has read.
    void hitsListed(quint64 id, const QList<TextPageHits> &batch, int pages_done, int pages_total);
    // `outcome` is Found or NotFound, or Failed with `error`.
    void listingFinished(quint64 id, TextSearchResult::Outcome outcome, const QString &error);

private:
    void startSession(const QString &path, const std::shared_ptr<const DocumentSource> &source, int page_count,
                       PdfEngine *engine);
    void deliverResult(const TextSearchResult &result);
    void deliverListingEnd(quint64 id, TextSearchResult::Outcome outcome, const QString &error);

    std::shared_ptr<TextSearchSession> _session;
    std::shared_ptr<std::atomic_bool> _cancelled;
    quint64 _last_id = 0;
    quint64 _running_id = 0;
    std::shared_ptr<std::atomic_bool> _listing_cancelled;
    quint64 _listing_id = 0;
    qint64 _text_budget;
    qint64 _layout_budget;
    // Last, so that they stop before anything their jobs may reach.
    WorkerThread _search_thread;
    WorkerThread _page_text_thread;
    WorkerThread _listing_thread;
};
