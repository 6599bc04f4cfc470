/*
 * Renders PDF pages to images on a background thread, so that painting need not wait for them. A
 * look at a page returns the image held and, if that is missing or too small, queues a request.
 * The thread takes the front request, renders it and posts the result back to the GUI thread,
 * which stores it, evicts old images over the budget and emits pageReady. The queue and the table
 * of asked pages are shared under _mutex; the images and byte counts are not locked.
 */
#include "PreviewPageCache.h"

#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "document/DocumentSource.h"

#include <algorithm>

namespace {
qint64 imageBytes(const QImage &image)
{
    return image.sizeInBytes();
}
} // namespace

PreviewPageCache::PreviewPageCache(std::shared_ptr<const DocumentSource> source, qint64 budget, QObject *parent)
    : QObject(parent)
    , _source(std::move(source))
    , _budget(budget)
{
    // Made before the thread starts, because renderLoop reads _cookie without a lock. Without a
    // full engine it stays null, and so does every image rendered.
    if (PdfEngine *engine = facilities().full_engine)
        _cookie = engine->createCookie();
    _thread = std::thread([this] { renderLoop(); });
}

PreviewPageCache::~PreviewPageCache()
{
    {
        std::lock_guard<std::mutex> locker(_mutex);
        _stopping = true;
        _waiting.clear();
    }
    // The GUI thread does not wait for a page nobody will see.
    if (_cookie)
        _cookie->abort();
    _wake.notify_all();
    // The thread uses the members, so it must end before they are destroyed.
    _thread.join();
}

// One side is enough, since a page scaled into the box keeps its proportions and may fill only
// one. For a box 1000 wide, an image 800 wide fits: 800 * 5 = 1000 * 4.
bool PreviewPageCache::fits(const QImage &image, const QSize &box) const
{
    // Within a fifth of the box is sharp enough; a little zoom renders nothing.
    return !image.isNull()
           && (image.width() * 5 >= box.width() * 4 || image.height() * 5 >= box.height() * 4);
}

QImage PreviewPageCache::page(int page, const QSize &box)
{
    const QImage held = _images.value(page);
    if (!held.isNull())
        touch(page);
    if (!fits(held, box))
        ask(page, box, true);
    // May be too small for the box; it serves until pageReady announces the sharper one.
    return held;
}

void PreviewPageCache::prefetch(int page, const QSize &box)
{
    if (!fits(_images.value(page), box))
        ask(page, box, false);
}

void PreviewPageCache::ask(int page, const QSize &box, bool shown)
{
    if (box.isEmpty())
        return;
    {
        std::lock_guard<std::mutex> locker(_mutex);
        const auto asked = _asked.constFind(page);
        const bool waiting = asked != _asked.constEnd();
        // Here both sides must match, as two boxes are compared. A request for 1000 x 1400 also
        // covers 1200 x 1700: 5000 >= 4800 and 7000 >= 6800.
        if (waiting && asked->width() * 5 >= box.width() * 4 && asked->height() * 5 >= box.height() * 4) {
            if (!shown)
                return;
            // Shown now: to the front, if it still waits.
            const auto found = std::find_if(_waiting.begin(), _waiting.end(),
                                            [page](const Request &request) { return request.page == page; });
            if (found == _waiting.end() || found == _waiting.begin())
                return;
            const Request request = *found;
            _waiting.erase(found);
            _waiting.push_front(request);
            return;
        }
        if (waiting) {
            std::erase_if(_waiting, [page](const Request &request) { return request.page == page; });
        }
        _asked.insert(page, box);
        if (shown)
            _waiting.push_front({page, box});
        else
            _waiting.push_back({page, box});
        // The back goes first, so a prefetch added to a full queue is itself dropped. Leaving it
        // in _asked would block later requests for that page.
        while (int(_waiting.size()) > MAX_WAITING) {
            _asked.remove(_waiting.back().page);
            _waiting.pop_back();
        }
    }
    _wake.notify_one();
}

void PreviewPageCache::touch(int page)
{
    // Keeps a page listed once, so that each entry in _recent matches one held image.
    _recent.removeOne(page);
    _recent.append(page);
}

void PreviewPageCache::store(int page, const QSize &box, const QImage &image)
{
    {
        // Asked no more once held, so a look meanwhile asks nothing twice;
        // a larger one asked since still waits.
        std::lock_guard<std::mutex> locker(_mutex);
        const auto asked = _asked.constFind(page);
        if (asked != _asked.constEnd() && *asked == box)
            _asked.erase(asked);
    }
    // A failed render keeps the older image and emits nothing, so it does not set off a repaint
    // that would ask again at once.
    if (image.isNull())
        return;
    _held_bytes -= imageBytes(_images.value(page));
    _images.insert(page, image);
    _held_bytes += imageBytes(image);
    touch(page);
    // The pages shown longest ago go first; the new one always stays.
    while (_held_bytes > _budget && _recent.size() > 1) {
        const int oldest = _recent.takeFirst();
        _held_bytes -= imageBytes(_images.take(oldest));
    }
    _peak_bytes = std::max(_peak_bytes, _held_bytes);
    Q_EMIT pageReady(page);
}

void PreviewPageCache::renderLoop()
{
    PdfEngine *engine = facilities().full_engine;
    QString error;
    // Opened, used and closed on this thread only.
    std::unique_ptr<PdfEngineDocument> document = engine && _source ? _source->open(engine, &error) : nullptr;
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> locker(_mutex);
            _wake.wait(locker, [this] { return _stopping || !_waiting.empty(); });
            if (_stopping)
                return;
            request = _waiting.front();
            _waiting.pop_front();
        }
        // Rendered outside the lock, so the GUI thread can go on queueing meanwhile.
        QImage image;
        QSizeF points;
        if (document && document->pageSize(request.page - 1, &points, &error) && !points.isEmpty()) {
            // The smaller ratio keeps the whole page inside the box: 595 x 842 points in 800 x
            // 1000 pixels gives min(1.345, 1.188), an image about 707 x 1000.
            const double scale = std::min(request.box.width() / points.width(), request.box.height() / points.height());
            if (!document->renderPage(request.page - 1, scale, _cookie.get(), &image, &error))
                image = QImage();
        }
        // Dropped unseen when the cache has gone meanwhile.
        QMetaObject::invokeMethod(
            this, [this, request, image] { store(request.page, request.box, image); }, Qt::QueuedConnection);
    }
}
