#pragma once

#include "PageRasterCache.h"
#include "PageRasterKey.h"
#include "PageSizeProbe.h"
#include "document/DocumentMemoryBudget.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <vector>

class PDFDocument;
class PDFRenderWorker;
class RenderClient;

// Decides what one document rasterises, and in which order, for every
// client that shows its pages (the page view, the thumbnail list): one
// thread pool, one byte-bounded cache of finished images, and one queue
// ordered by priority.
//
// A client states the set of images it wants now (RenderClient::want); the
// new set replaces its old one, so what it no longer wants is withdrawn,
// queued or running, while other clients' wants stay. Clients wanting the
// same image share one rasterisation. The cache is looked up once per new
// want: a hit is answered at once to the caller; a miss is queued. One
// rasterisation runs at a time (the engine serialises them anyway); a want
// of higher priority aborts a running one of lower priority through its
// cookie, which goes back to the queue, so a slow page rendered ahead never
// holds back the page the user asked for. A finished image is inserted into
// the cache and delivered, once, to the clients that still want it.
//
// Printing and export keep their own job and engine handle, off this queue.
class RenderScheduler : public QObject
{
    Q_OBJECT

public:
    // Later entries leave the queue first. ThumbnailAhead: a thumbnail the
    // list is about to show as it follows the reader.
    enum class Priority { ThumbnailAhead, Thumbnail, Behind, Ahead, Visible };
    Q_ENUM(Priority)

    struct Want
    {
        PageRasterKey key;
        Priority priority = Priority::Visible;
    };
    // A want the cache answered at once.
    struct Answer
    {
        PageRasterKey key;
        QPixmap image;
    };

    // The page cache's limit, shared by every image of the document: its
    // share of the document's memory budget. Pages on screen stay shown
    // whatever it holds; it decides how many neighbours are kept at hand.
    static constexpr qint64 CACHE_BYTES = DocumentMemoryBudget::PAGE_IMAGES;

    explicit RenderScheduler(QObject *parent = nullptr);
    ~RenderScheduler() override;

    void setDocument(PDFDocument *doc);
    PDFDocument *document() const { return _document; }

    // What RenderClient::want does; wants are ignored while no document is
    // loaded, and wants for pages the document does not have.
    std::vector<Answer> setWants(RenderClient *client, const std::vector<Want> &wants);
    bool isWantedBy(const RenderClient *client, const PageRasterKey &key) const;
    int wantedCount(const RenderClient *client) const;

    // The colours every client's pages are drawn in now: part of the keys
    // they ask for. A change is heard as pageColoursChanged, on which the
    // clients ask for what they show anew; images in the old colours stay
    // cached, so switching back is immediate.
    void setPageColours(const PageColours &colours);
    const PageColours &pageColours() const { return _colours; }

    // The key page `page` at `zoom` (1.0 is 1.5 pixels per point) is
    // rendered under, for a screen of pixel ratio 1, in the colours in force.
    PageRasterKey keyFor(int page, double zoom) const;
    // Why the last render of `page` gave an error page instead of the page;
    // empty when it rendered (or has not been rendered).
    QString renderError(int page) const { return _render_errors.value(page); }
    // The image when it is cached (marked as just used), or a null pixmap.
    QPixmap cachedImage(const PageRasterKey &key);
    bool isCached(const PageRasterKey &key) const { return _cache.contains(key); }

    bool isPending(const PageRasterKey &key) const;
    bool isRunning(const PageRasterKey &key) const;
    int pendingCount() const { return static_cast<int>(_queue.size()) + (_running ? 1 : 0); }

    // Page `page` looks different now (its annotations changed): its images
    // go, a render of it under way starts again, and clients hear
    // pageDropped to want it anew.
    void dropPage(int page);

    // Out of sight (a tab behind another), only the images of `kept_page`
    // stay, and finished renders of other pages are delivered but not
    // kept; in sight again, the cache fills as before.
    void setOutOfSight(bool out_of_sight, int kept_page);

    PageRasterCache &cache() { return _cache; }
    const PageRasterCache &cache() const { return _cache; }
    QThreadPool &pool() { return _pool; }
    // The document's page sizes, which renders are planned with.
    PageSizeProbe &pageSizes() { return _page_sizes; }

    // Rasterisations started so far, how many of them were aborted, and
    // how many reported back (once each, whether they delivered or not).
    int startedCount() const { return _started; }
    int abortedCount() const { return _aborted; }
    int completedCount() const { return _completed; }

    // Turns a task's image into the pixmap kept and shown for `key`.
    static QPixmap toPixmap(const QImage &image, const PageRasterKey &key);

Q_SIGNALS:
    void pageDropped(int page);
    void pageColoursChanged();

private:
    struct Wanter
    {
        QPointer<RenderClient> client;
        Priority priority = Priority::Visible;
    };
    // One image to rasterise, and who wants it.
    struct Job
    {
        PageRasterKey key;
        std::vector<Wanter> wanters;
        quint64 order = 0; // first come, first served within a priority

        Priority priority() const;
        bool isBackground() const;
        Wanter *find(const RenderClient *client);
        const Wanter *find(const RenderClient *client) const;
        bool drop(const RenderClient *client);
    };
    struct Running
    {
        Job job;
        std::shared_ptr<PDFRenderWorker> task;
        quint64 token = 0;
    };

    void on_document_closed();
    void on_document_renders_held_changed(bool held);
    bool accepts(const PageRasterKey &key) const;
    // Takes `client` off every job whose key is not in `wants`, and updates
    // its priority on the others; jobs nobody wants any more go.
    void withdrawUnwanted(RenderClient *client, const std::vector<Want> &wants);
    void addWant(RenderClient *client, const Want &want, std::vector<Answer> &answers);
    Job *jobFor(const PageRasterKey &key);
    void cancelAll();
    void startNext();
    void start(const Job &job);
    void finishTask(quint64 token, const QImage &image);
    // Stops the running task; returns its job.
    Job abortRunning();
    std::vector<Job>::iterator bestQueued();

    QThreadPool _pool;
    PageRasterCache _cache{CACHE_BYTES};
    QHash<int, QString> _render_errors;
    PageSizeProbe _page_sizes;
    PDFDocument *_document = nullptr;
    PageColours _colours;
    std::vector<Job> _queue;
    std::unique_ptr<Running> _running;
    quint64 _last_order = 0;
    quint64 _last_token = 0;
    int _started = 0;
    int _aborted = 0;
    int _completed = 0;
    // The one page whose images are kept while out of sight; 0 in sight.
    int _kept_page = 0;
};
