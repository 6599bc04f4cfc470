#pragma once

#include "PageRasterCache.h"
#include "document/DocumentMemoryBudget.h"
#include "PageRasterKey.h"

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QThreadPool>

#include <memory>
#include <vector>

class PDFDocument;
class PDFRenderWorker;

// Decides what one document rasterises, and in which order, for everything
// that shows its pages (the page view, thumbnails, printing): one thread
// pool, one byte-bounded cache of finished images, and a queue ordered by
// priority. Requests for the same image are merged. One rasterisation runs
// at a time (the engine serialises them anyway); a request of higher
// priority aborts a running one of lower priority through its cookie, which
// goes back to the queue, so a slow page rendered ahead never holds back the
// page the user asked for.
//
// Results arrive as `imageReady`, always from the event loop, also for a
// request the cache answers at once; only a supplied image arrives at once.
class RenderScheduler : public QObject
{
    Q_OBJECT

public:
    // Later entries leave the queue first. ThumbnailAhead: a thumbnail the
    // list is about to show as it follows the reader.
    enum class Priority { ThumbnailAhead, Print, Thumbnail, Behind, Ahead, Visible };
    Q_ENUM(Priority)

    // The page cache's limit, shared by every image of the document: its
    // share of the document's memory budget. Pages on screen stay shown
    // whatever it holds; it decides how many neighbours are kept at hand.
    static constexpr qint64 CACHE_BYTES = DocumentMemoryBudget::PAGE_IMAGES;

    explicit RenderScheduler(QObject *parent = nullptr);
    ~RenderScheduler() override;

    void setDocument(PDFDocument *doc);
    PDFDocument *document() const { return _document; }

    // Asks for an image; a no-op while no document is loaded.
    void request(const PageRasterKey &key, Priority priority);
    // The simple form, for thumbnails and printing: page `page` at `zoom`
    // (1.0 is 1.5 pixels per point), for a screen of pixel ratio 1.
    void request(int page, double zoom, Priority priority);
    // The key `request(page, zoom, ...)` answers under.
    PageRasterKey keyFor(int page, double zoom) const;
    // The image when it is cached (marked as just used), or a null pixmap.
    QPixmap cachedImage(const PageRasterKey &key);
    bool isCached(const PageRasterKey &key) const { return _cache.contains(key); }

    // Withdraws a request; a running rasterisation of it is aborted.
    void cancel(const PageRasterKey &key);
    // Withdraws the requests at `priority` or above (the pages of a view)
    // for pages outside first..last: pages that left the viewport.
    void cancelPagesOutside(int first, int last, Priority from = Priority::Behind);
    void cancelAll();

    bool isPending(const PageRasterKey &key) const;
    bool isRunning(const PageRasterKey &key) const;
    int pendingCount() const { return static_cast<int>(_queue.size()) + (_running ? 1 : 0); }

    PageRasterCache &cache() { return _cache; }
    const PageRasterCache &cache() const { return _cache; }
    QThreadPool &pool() { return _pool; }

    // Rasterisations started so far, and how many of them were aborted.
    int startedCount() const { return _started; }
    int abortedCount() const { return _aborted; }

    // Turns a task's image into the pixmap kept and shown for `key`.
    static QPixmap toPixmap(const QImage &image, const PageRasterKey &key);

Q_SIGNALS:
    void imageReady(const PageRasterKey &key, const QPixmap &image);

private:
    struct Request
    {
        PageRasterKey key;
        Priority priority = Priority::Visible;
        quint64 order = 0; // first come, first served within a priority
    };
    struct Running
    {
        Request request;
        std::shared_ptr<PDFRenderWorker> task;
        quint64 token = 0;
    };

    void onDocumentClosed();
    void onRendersHeldChanged(bool held);
    void startNext();
    void start(const Request &request);
    void onTaskFinished(quint64 token, const QImage &image);
    // Stops the running task; returns its request.
    Request abortRunning();
    void emitLater(const PageRasterKey &key, const QPixmap &image);
    std::vector<Request>::iterator queued(const PageRasterKey &key);
    std::vector<Request>::iterator bestQueued();

    QThreadPool _pool;
    PageRasterCache _cache{CACHE_BYTES};
    PDFDocument *_document = nullptr;
    std::vector<Request> _queue;
    std::unique_ptr<Running> _running;
    quint64 _last_order = 0;
    quint64 _last_token = 0;
    int _started = 0;
    int _aborted = 0;
};
