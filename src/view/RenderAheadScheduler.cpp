#include "RenderAheadScheduler.h"

#include "PageRasterCache.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"

#include <QThreadPool>

#include <algorithm>

namespace {
// Below every request of the user in the pool's queue.
constexpr int RENDER_AHEAD_PRIORITY = -1;
// Neighbours worth rendering ahead: the next page and the previous one.
constexpr int NEIGHBOURS = 2;
} // namespace

RenderAheadScheduler::RenderAheadScheduler(QThreadPool &pool, const PageRasterCache &cache, QObject *parent)
    : QObject(parent)
    , _pool(pool)
    , _cache(cache)
{
}

RenderAheadScheduler::~RenderAheadScheduler()
{
    abandon();
}

void RenderAheadScheduler::setDocument(PDFDocument *doc)
{
    cancel();
    _document = doc;
}

void RenderAheadScheduler::setEnabled(bool enabled)
{
    _enabled = enabled;
    if (!enabled)
        cancel();
}

bool RenderAheadScheduler::start_next(int current, int total, qint64 page_bytes, const KeyForPage &key_for)
{
    if (!_enabled || !_document || !_document->isLoaded() || _task || page_bytes <= 0)
        return false;
    // Only as many neighbours as the cache holds beside the page on screen,
    // so rendering ahead never pushes out what it just rendered.
    const qint64 room = _cache.byteLimit() / page_bytes - 1;
    const int wanted = static_cast<int>(std::min<qint64>(NEIGHBOURS, room));
    const int candidates[NEIGHBOURS] = {current + 1, current - 1};
    for (int i = 0; i < wanted; ++i) {
        const int page = candidates[i];
        if (page < 1 || page > total)
            continue;
        const PageRasterKey key = key_for(page);
        if (_cache.contains(key))
            continue;
        start(key);
        return true;
    }
    return false;
}

void RenderAheadScheduler::start(const PageRasterKey &key)
{
    auto task = std::make_shared<PDFRenderWorker>(_document, key.page, key.task_zoom());
    const quint64 token = ++_last_token;
    _task = task;
    _key = key;
    _token = token;
    ++_started;
    // Registered, so closing the document cancels it like any other task.
    _document->add_worker(task);
    connect(task->signals, &PDFRenderSignals::render_finished, this,
            [this, token](const QImage &image, int) { on_task_finished(token, image); });
    PDFRenderWorker::start_on(_pool, task, RENDER_AHEAD_PRIORITY);
}

void RenderAheadScheduler::on_task_finished(quint64 token, const QImage &image)
{
    if (token != _token || !_task)
        return;
    const PageRasterKey key = _key;
    if (_document)
        _document->remove_worker(_task);
    _task.reset();
    _token = 0;
    Q_EMIT pageRendered(key, image);
}

void RenderAheadScheduler::cancel()
{
    if (_task) {
        _task->cancel();
        if (_document)
            _document->remove_worker(_task);
    }
    forget();
}

void RenderAheadScheduler::abandon()
{
    if (_task)
        _task->cancel();
    forget();
}

void RenderAheadScheduler::forget()
{
    _task.reset();
    _token = 0;
}
