#include "PageRequestController.h"

#include "session/PageRasterCache.h"
#include "session/RenderScheduler.h"

#include <algorithm>

namespace {
// Pages ahead are rendered this long after the page on screen has arrived,
// so that it is painted first.
constexpr int RENDER_AHEAD_DELAY_MS = 30;
// Farther pages are dropped this long after a page is shown: handing a
// raster's memory back takes about a fifth of a page turn's work, so it waits
// until the new page has been painted.
constexpr int CACHE_TRIM_DELAY_MS = 30;
} // namespace

PageRequestController::PageRequestController(RenderScheduler &scheduler, Pages pages, QObject *parent)
    : QObject(parent)
    , _scheduler(scheduler)
    , _pages(std::move(pages))
{
    connect(&_scheduler, &RenderScheduler::imageReady, this, &PageRequestController::onImageReady);
    _render_ahead_timer.setSingleShot(true);
    _render_ahead_timer.setInterval(RENDER_AHEAD_DELAY_MS);
    connect(&_render_ahead_timer, &QTimer::timeout, this, &PageRequestController::renderAhead);
    _cache_trim_timer.setSingleShot(true);
    _cache_trim_timer.setInterval(CACHE_TRIM_DELAY_MS);
    connect(&_cache_trim_timer, &QTimer::timeout, this, &PageRequestController::dropFarPages);
}

void PageRequestController::requestCurrentPage()
{
    ++_request_count;
    const int page = _pages.current();
    const PageRasterKey key = _pages.keyFor(page);
    if (key != _pending_key)
        cancelPending();
    _pending_key = key;

    const QPixmap cached = _scheduler.cachedImage(key);
    if (!cached.isNull()) {
        accept(cached, key);
        scheduleRenderAhead();
        return;
    }

    _is_rendering = true;
    Q_EMIT loadingStarted();
    // Pages ahead that are no neighbours of this one any more give way at
    // once, a rasterisation in progress included. A page being rendered
    // ahead that is this one answers this request.
    _scheduler.cancelPagesOutside(page - 1, page + 1, RenderScheduler::Priority::Behind);
    if (!_scheduler.isRunning(key))
        ++_task_count;
    _scheduler.request(key, RenderScheduler::Priority::Visible);
}

// A new request cancels the pending one, unless it asks for the same image.
void PageRequestController::cancelPending()
{
    if (_is_rendering)
        _scheduler.cancel(_pending_key);
}

void PageRequestController::dropPending()
{
    _is_rendering = false;
    _pending_key = PageRasterKey{};
    _render_ahead_timer.stop();
    _cache_trim_timer.stop();
}

void PageRequestController::reset()
{
    dropPending();
    _shown_key = PageRasterKey{};
    _shown_bytes = 0;
}

bool PageRequestController::isShownForOtherScreen(double device_pixel_ratio) const
{
    return _shown_key.page > 0 && _shown_key.device_pixel_ratio != device_pixel_ratio;
}

void PageRequestController::adoptShown(const QPixmap &image, const PageRasterKey &key)
{
    _shown_key = image.isNull() ? PageRasterKey{} : key;
    _shown_bytes = PageRasterCache::bytesOf(image);
}

void PageRequestController::onImageReady(const PageRasterKey &key, const QPixmap &image)
{
    if (!_pages.active())
        return;
    if (_is_rendering && key == _pending_key && key.page == _pages.current())
        accept(image, key);
    scheduleRenderAhead();
}

// The view shows the image while the request still counts as pending, then
// the controller is idle.
void PageRequestController::accept(const QPixmap &image, const PageRasterKey &key)
{
    adoptShown(image, key);
    _cache_trim_timer.start();
    Q_EMIT imageAccepted(image, key);
    _is_rendering = false;
}

void PageRequestController::setRenderAhead(bool enabled)
{
    _renders_ahead = enabled;
    if (enabled) {
        scheduleRenderAhead();
        return;
    }
    _render_ahead_timer.stop();
    const int page = _pages.current();
    _scheduler.cancelPagesOutside(page, page, RenderScheduler::Priority::Behind);
}

void PageRequestController::scheduleRenderAhead()
{
    if (_renders_ahead && !_is_rendering && _pages.active())
        _render_ahead_timer.start();
}

// The next page, then the previous one, behind every request for a page on
// screen; only as many as the cache holds beside the page on screen, so
// rendering ahead never pushes out what it just rendered.
void PageRequestController::renderAhead()
{
    if (_is_rendering || !_pages.active() || _shown_bytes <= 0)
        return;
    const qint64 room = _scheduler.cache().byteLimit() / _shown_bytes - 1;
    const int current = _pages.current();
    const int count = _pages.count();
    const int candidates[] = {current + 1, current - 1};
    const int wanted = static_cast<int>(std::min<qint64>(2, room));
    for (int i = 0; i < wanted; ++i) {
        const int page = candidates[i];
        if (page < 1 || page > count)
            continue;
        const PageRasterKey key = _pages.keyFor(page);
        if (_scheduler.isCached(key) || _scheduler.isPending(key))
            continue;
        ++_ahead_count;
        _scheduler.request(key, RenderScheduler::Priority::Ahead);
    }
}

void PageRequestController::dropFarPages()
{
    _scheduler.cache().dropPagesOutside(_shown_key.page - PAGES_KEPT_AROUND, _shown_key.page + PAGES_KEPT_AROUND);
}
