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

Q_DECLARE_METATYPE(TextSearchResult)
Q_DECLARE_METATYPE(std::shared_ptr<const PdfPageText>)

// Text search and page texts for selection, read on two threads of its own
// (one for searches, one for the page texts selection asks for, so that a
// long search never holds a selection up) from a document the engine opens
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

    // Reads one page's text (1-based) and answers with pageTextReady.
    void requestPageText(int page);
    // The page's text when it is already in the cache, or null.
    std::shared_ptr<const PdfPageText> cachedPageText(int page) const;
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

private:
    void startSession(const QString &path, const std::shared_ptr<const DocumentSource> &source, int page_count,
                       PdfEngine *engine);
    void deliverResult(const TextSearchResult &result);

    std::shared_ptr<TextSearchSession> _session;
    std::shared_ptr<std::atomic_bool> _cancelled;
    quint64 _last_id = 0;
    quint64 _running_id = 0;
    qint64 _text_budget;
    qint64 _layout_budget;
    // Last, so that they stop before anything their jobs may reach.
    WorkerThread _search_thread;
    WorkerThread _page_text_thread;
};
