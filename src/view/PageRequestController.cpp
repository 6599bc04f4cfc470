#include "PageRequestController.h"

#include "session/PageRasterCache.h"
#include "session/RenderScheduler.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Pages ahead are rendered this long after the page on screen has arrived,
// so that it is painted first.
constexpr int RENDER_AHEAD_DELAY_MS = 30;
// Farther pages are dropped this long after a page is shown: handing a
// raster's memory back takes about a fifth of a page turn's work, so it waits
// until the new page has been painted.
constexpr int CACHE_TRIM_DELAY_MS = 30;
} // namespace

PageRequestController::PageRequestController(RenderScheduler &scheduler, RenderClient &client, Pages pages,
                                             QObject *parent)
    : QObject(parent)
    , _scheduler(scheduler)
    , _client(client)
    , _pages(std::move(pages))
{
    connect(&_client, &RenderClient::imageReady, this, &PageRequestController::onImageReady);
    connect(&scheduler, &RenderScheduler::pageDropped, this, &PageRequestController::onPageDropped);
    // The page on screen comes again in the new colours, like a changed page.
    connect(&scheduler, &RenderScheduler::pageColoursChanged, this, [this] {
        if (_pages.active())
            onPageDropped(_pages.current());
    });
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
    _pending_key = key;
    const bool running = _scheduler.isRunning(key);
    // Pages ahead that are no neighbours of this one any more give way at
    // once, a rasterisation in progress included. A page being rendered
    // ahead that is this one answers this request.
    std::vector<RenderClient::Want> wants = aheadWants(page);
    wants.push_back({key, RenderClient::Priority::Visible});
    for (const RenderClient::Answer &answer : _client.want(wants)) {
        if (answer.key == key) {
            accept(answer.image, key);
            scheduleRenderAhead();
            return;
        }
    }
    _is_rendering = true;
    if (!running)
        ++_task_count;
    Q_EMIT loadingStarted();
}

std::vector<RenderClient::Want> PageRequestController::aheadWants(int page) const
{
    std::vector<RenderClient::Want> wants;
    for (const PageRasterKey &key : _ahead_keys) {
        if (std::abs(key.page - page) == 1 && _client.wants(key))
            wants.push_back({key, RenderClient::Priority::Ahead});
    }
    return wants;
}

// Withdraws everything, the pages ahead included.
void PageRequestController::cancelPending()
{
    _client.withdraw();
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

// The page on screen changed (an annotation): its image comes again, the
// old one staying on screen meanwhile, without a loading message.
void PageRequestController::onPageDropped(int page)
{
    if (!_pages.active() || page != _pages.current())
        return;
    const PageRasterKey key = _pages.keyFor(page);
    _pending_key = key;
    for (const RenderClient::Answer &answer : _client.want({{key, RenderClient::Priority::Visible}})) {
        if (answer.key == key) {
            accept(answer.image, key);
            return;
        }
    }
    _is_rendering = true;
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
    // In continuous mode the wants are the page stack's.
    if (!_pages.active())
        return;
    std::vector<RenderClient::Want> wants;
    if (_is_rendering)
        wants.push_back({_pending_key, RenderClient::Priority::Visible});
    _client.want(wants);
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
    std::vector<RenderClient::Want> wants;
    for (int i = 0; i < wanted; ++i) {
        const int page = candidates[i];
        if (page < 1 || page > count)
            continue;
        const PageRasterKey key = _pages.keyFor(page);
        if (_scheduler.isCached(key))
            continue;
        if (!_client.wants(key))
            ++_ahead_count;
        wants.push_back({key, RenderClient::Priority::Ahead});
    }
    _ahead_keys.clear();
    for (const RenderClient::Want &want : wants)
        _ahead_keys.push_back(want.key);
    _client.want(wants);
}

void PageRequestController::dropFarPages()
{
    _scheduler.cache().dropPagesOutside(_shown_key.page - PAGES_KEPT_AROUND, _shown_key.page + PAGES_KEPT_AROUND);
}
