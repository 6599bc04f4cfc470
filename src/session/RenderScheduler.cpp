#include "RenderScheduler.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"

#include <QMetaObject>

#include <algorithm>

RenderScheduler::RenderScheduler(QObject *parent)
    : QObject(parent)
{
    // Two threads: an aborted task can still be leaving the engine while the
    // next one waits for it at the engine lock.
    _pool.setMaxThreadCount(2);
}

RenderScheduler::~RenderScheduler()
{
    _queue.clear();
    if (_running)
        _running->task->cancel();
    _running.reset();
    // Tasks still queued end at their first check; a running one is aborted
    // inside its engine step.
    _pool.waitForDone();
}

void RenderScheduler::setDocument(PDFDocument *doc)
{
    if (_document)
        disconnect(_document, nullptr, this, nullptr);
    cancelAll();
    _cache.clear();
    _document = doc;
    if (!doc)
        return;
    connect(doc, &PDFDocument::documentClosed, this, &RenderScheduler::onDocumentClosed);
    connect(doc, &PDFDocument::documentLoaded, this, [this] { _cache.clear(); });
    connect(doc, &PDFDocument::rendersHeldChanged, this, &RenderScheduler::onRendersHeldChanged);
}

void RenderScheduler::onRendersHeldChanged(bool held)
{
    // A rasterisation under way may already read the changed file: it goes
    // back to the queue and waits with the rest.
    if (held && _running)
        _queue.push_back(abortRunning());
    if (!held)
        startNext();
}

void RenderScheduler::onDocumentClosed()
{
    // The document has cancelled its registered tasks already.
    _running.reset();
    _queue.clear();
    _cache.clear();
}

PageRasterKey RenderScheduler::keyFor(int page, double zoom) const
{
    // Only the GUI thread replaces the engine handle, so looking at it here
    // needs no lock.
    const bool rasterises = FULL_ENGINE_AVAILABLE() && _document && _document->engineDocument();
    return PageRasterKey{page, zoom, 1.0, rasterises};
}

void RenderScheduler::request(int page, double zoom, Priority priority)
{
    request(keyFor(page, zoom), priority);
}

void RenderScheduler::request(const PageRasterKey &key, Priority priority)
{
    if (!_document || !_document->isLoaded() || key.page < 1 || key.page > _document->pageCount())
        return;
    if (const QPixmap cached = _cache.find(key); !cached.isNull()) {
        emitLater(key, cached);
        return;
    }
    if (_running && _running->request.key == key) {
        _running->request.priority = std::max(_running->request.priority, priority);
        return;
    }
    if (auto found = queued(key); found != _queue.end()) {
        found->priority = std::max(found->priority, priority);
    } else {
        _queue.push_back(Request{key, priority, ++_last_order});
    }
    startNext();
}

QPixmap RenderScheduler::cachedImage(const PageRasterKey &key)
{
    return _cache.find(key);
}

void RenderScheduler::cancel(const PageRasterKey &key)
{
    if (auto found = queued(key); found != _queue.end())
        _queue.erase(found);
    if (_running && _running->request.key == key) {
        abortRunning();
        startNext();
    }
}

void RenderScheduler::cancelPagesOutside(int first, int last, Priority from)
{
    const auto left = [&](const Request &request) {
        return request.priority >= from && (request.key.page < first || request.key.page > last);
    };
    _queue.erase(std::remove_if(_queue.begin(), _queue.end(), left), _queue.end());
    if (_running && left(_running->request)) {
        abortRunning();
        startNext();
    }
}

void RenderScheduler::cancelAll()
{
    _queue.clear();
    if (_running)
        abortRunning();
}

bool RenderScheduler::isPending(const PageRasterKey &key) const
{
    return isRunning(key)
           || std::any_of(_queue.begin(), _queue.end(), [&](const Request &request) { return request.key == key; });
}

bool RenderScheduler::isRunning(const PageRasterKey &key) const
{
    return _running && _running->request.key == key;
}

QPixmap RenderScheduler::toPixmap(const QImage &image, const PageRasterKey &key)
{
    // Kept in the task's own format: the pixmap shares the raster instead of
    // converting it on the GUI thread into a second, 32-bit copy.
    QPixmap pixmap = QPixmap::fromImage(image, Qt::NoFormatConversion);
    // A raster made for a high-DPI screen keeps its logical size.
    pixmap.setDevicePixelRatio(key.device_pixel_ratio);
    return pixmap;
}

// ---- running --------------------------------------------------------------------

std::vector<RenderScheduler::Request>::iterator RenderScheduler::queued(const PageRasterKey &key)
{
    return std::find_if(_queue.begin(), _queue.end(), [&](const Request &request) { return request.key == key; });
}

std::vector<RenderScheduler::Request>::iterator RenderScheduler::bestQueued()
{
    return std::min_element(_queue.begin(), _queue.end(), [](const Request &a, const Request &b) {
        if (a.priority != b.priority)
            return a.priority > b.priority;
        return a.order < b.order;
    });
}

void RenderScheduler::startNext()
{
    if (_queue.empty() || !_document || !_document->isLoaded() || _document->rendersHeld())
        return;
    const auto best = bestQueued();
    if (_running) {
        if (_running->request.priority >= best->priority)
            return;
        // Gives way, and goes back to the queue behind what it gave way to.
        _queue.push_back(abortRunning());
    }
    const auto next = bestQueued();
    const Request request = *next;
    _queue.erase(next);
    start(request);
}

void RenderScheduler::start(const Request &request)
{
    auto task = std::make_shared<PDFRenderWorker>(_document, request.key.page, request.key.taskZoom());
    const quint64 token = ++_last_token;
    _running = std::make_unique<Running>(Running{request, task, token});
    ++_started;
    // Registered, so closing the document cancels it like any other task.
    _document->add_worker(task);
    connect(task->signals, &PDFRenderSignals::render_finished, this,
            [this, token](const QImage &image, int) { onTaskFinished(token, image); });
    _pool.start([this, task, token] {
        task->run();
        // A task that delivered nothing (cancelled, or failed without an
        // error page) must not keep the queue waiting.
        QMetaObject::invokeMethod(
            this, [this, token] { onTaskFinished(token, QImage()); }, Qt::QueuedConnection);
    });
}

void RenderScheduler::onTaskFinished(quint64 token, const QImage &image)
{
    if (!_running || _running->token != token)
        return;
    const PageRasterKey key = _running->request.key;
    const bool background = _running->request.priority < Priority::Behind;
    if (_document)
        _document->remove_worker(_running->task);
    _running.reset();
    if (!image.isNull()) {
        const QPixmap pixmap = toPixmap(image, key);
        _cache.insert(key, pixmap, background);
        Q_EMIT imageReady(key, pixmap);
    }
    startNext();
}

RenderScheduler::Request RenderScheduler::abortRunning()
{
    const Request request = _running->request;
    _running->task->cancel();
    if (_document)
        _document->remove_worker(_running->task);
    _running.reset();
    ++_aborted;
    return request;
}

void RenderScheduler::emitLater(const PageRasterKey &key, const QPixmap &image)
{
    QMetaObject::invokeMethod(
        this, [this, key, image] { Q_EMIT imageReady(key, image); }, Qt::QueuedConnection);
}
