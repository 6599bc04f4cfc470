#include "ThumbnailRenderer.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"
#include "session/RenderScheduler.h"

#include <cmath>

namespace {
// A page size to plan for before any is known.
const QSizeF LETTER_POINTS(612, 792);
// A raster this much larger than its box is scaled down, and its page's
// own size is used next time.
constexpr double OVERSIZE = 1.25;
} // namespace

ThumbnailRenderer::ThumbnailRenderer(PDFDocument *document, RenderScheduler *scheduler, QObject *parent)
    : QObject(parent)
    , _document(document)
    , _client(*scheduler, RenderClient::Kind::Background)
{
    connect(document, &PDFDocument::documentLoaded, this, &ThumbnailRenderer::reset);
    connect(document, &PDFDocument::documentClosed, this, &ThumbnailRenderer::reset);
    connect(&_client, &RenderClient::imageReady, this, &ThumbnailRenderer::accept);
    // A page whose annotations changed: the thumbnail on hand stays until
    // the new one comes.
    connect(scheduler, &RenderScheduler::pageDropped, this, [this](int page) {
        if (!_kept.contains(page) || _requested.contains(page) || !rendersPages())
            return;
        _requested.insert(page, keyFor(page));
        sendWants();
    });
    // Every thumbnail on hand is asked for in the new colours; each stays
    // until its new image comes.
    connect(scheduler, &RenderScheduler::pageColoursChanged, this, &ThumbnailRenderer::on_page_colours_changed);
    connect(&scheduler->pageSizes(), &PageSizeProbe::pageMeasured, this,
            [this](int page, const QSizeF &) { on_page_measured(page); });
}

ThumbnailRenderer::~ThumbnailRenderer()
{
    leaveSight();
}

void ThumbnailRenderer::reset()
{
    // The scheduler forgets the old document's requests by itself.
    _kept.clear();
    _requested.clear();
    _ahead.clear();
    _first_in_sight = 0;
    _last_in_sight = -1;
    _render_count = 0;
}

bool ThumbnailRenderer::rendersPages() const
{
    return FULL_ENGINE_AVAILABLE() && _document->isLoaded() && _document->engineDocument();
}

void ThumbnailRenderer::setPixelRatio(double ratio)
{
    if (ratio <= 0 || qFuzzyCompare(ratio, _pixel_ratio))
        return;
    leaveSight();
    _pixel_ratio = ratio;
    _kept.clear();
}

qint64 ThumbnailRenderer::keptBytes() const
{
    qint64 bytes = 0;
    for (const QPixmap &image : _kept)
        bytes += qint64(image.width()) * image.height() * qMax(1, image.depth()) / 8;
    return bytes;
}

// The session's measure of the page where known; otherwise the first
// page's size (a page of another size is scaled down, and measured).
QSizeF ThumbnailRenderer::pagePoints(int page) const
{
    if (RenderScheduler *scheduler = _client.scheduler()) {
        if (const QSizeF known = scheduler->pageSizes().size(page); !known.isEmpty())
            return known;
    }
    const QSizeF first = _document->firstPageSize();
    return first.isEmpty() ? LETTER_POINTS : first;
}

// The raster that fills the thumbnail's box: as wide as a thumbnail, or
// twice as high for a very tall page.
PageRasterKey ThumbnailRenderer::keyFor(int page) const
{
    const QSizeF points = pagePoints(page);
    const double pixels_per_point
        = qMin(THUMBNAIL_WIDTH / points.width(), 2.0 * THUMBNAIL_WIDTH / points.height());
    const RenderScheduler *scheduler = _client.scheduler();
    return PageRasterKey{page, pixels_per_point / PDFRenderWorker::RASTER_SCALE_PER_ZOOM, _pixel_ratio, true,
                         scheduler ? scheduler->pageColours() : PageColours()};
}

void ThumbnailRenderer::on_page_colours_changed()
{
    if (!rendersPages())
        return;
    for (auto kept = _kept.cbegin(); kept != _kept.cend(); ++kept)
        _requested.insert(kept.key(), keyFor(kept.key()));
    for (auto request = _requested.begin(); request != _requested.end(); ++request)
        *request = keyFor(request.key());
    sendWants();
}

QPixmap ThumbnailRenderer::thumbnail(int page)
{
    if (const auto kept = _kept.constFind(page); kept != _kept.cend())
        return *kept;
    if (_requested.contains(page)) {
        // Now in sight: it goes before the ones asked for ahead.
        if (_ahead.remove(page))
            sendWants();
    } else if (rendersPages()) {
        _requested.insert(page, keyFor(page));
        sendWants();
    }
    return _kept.value(page);
}

void ThumbnailRenderer::prepare(int page)
{
    if (page < 1 || page > _document->pageCount() || _kept.contains(page) || _requested.contains(page)
        || !rendersPages())
        return;
    _requested.insert(page, keyFor(page));
    _ahead.insert(page);
    sendWants();
    if (_kept.contains(page))
        Q_EMIT thumbnailReady(page);
}

void ThumbnailRenderer::setPagesInSight(int first, int last)
{
    _first_in_sight = first;
    _last_in_sight = last;
    withdrawIf([first, last](int page) { return page < first || page > last; });
    const int margin = qMax(1, last - first + 1);
    _kept.removeIf([first, last, margin](const QHash<int, QPixmap>::iterator &kept) {
        return kept.key() < first - margin || kept.key() > last + margin;
    });
}

void ThumbnailRenderer::leaveSight()
{
    withdrawIf([](int) { return true; });
}

void ThumbnailRenderer::withdrawIf(const std::function<bool(int page)> &leaving)
{
    const qsizetype before = _requested.size();
    _requested.removeIf([&](const QHash<int, PageRasterKey>::iterator &request) {
        if (!leaving(request.key()))
            return false;
        _ahead.remove(request.key());
        return true;
    });
    if (_requested.size() != before)
        sendWants();
}

void ThumbnailRenderer::sendWants()
{
    std::vector<RenderClient::Want> wants;
    wants.reserve(_requested.size());
    for (auto request = _requested.cbegin(); request != _requested.cend(); ++request) {
        const auto priority = _ahead.contains(request.key()) ? RenderClient::Priority::ThumbnailAhead
                                                             : RenderClient::Priority::Thumbnail;
        wants.push_back({*request, priority});
    }
    for (const RenderClient::Answer &answer : _client.want(wants)) {
        _requested.remove(answer.key.page);
        _ahead.remove(answer.key.page);
        keep(answer.key, answer.image, false);
    }
}

void ThumbnailRenderer::on_page_measured(int page)
{
    const auto requested = _requested.find(page);
    if (requested == _requested.end())
        return;
    const PageRasterKey key = keyFor(page);
    if (*requested == key)
        return;
    *requested = key;
    sendWants();
}

void ThumbnailRenderer::accept(const PageRasterKey &key, const QPixmap &image)
{
    const auto requested = _requested.constFind(key.page);
    if (requested == _requested.cend() || !(*requested == key))
        return;
    _requested.erase(requested);
    _ahead.remove(key.page);
    keep(key, image);
}

void ThumbnailRenderer::keep(const PageRasterKey &key, const QPixmap &image, bool announce)
{
    ++_render_count;
    // Most documents have pages of one size: only a page whose image shows
    // another size than planned is measured, for its next thumbnail.
    const QSizeF planned = pagePoints(key.page) * (key.zoom * PDFRenderWorker::RASTER_SCALE_PER_ZOOM);
    const QSizeF shown = image.deviceIndependentSize();
    if (RenderScheduler *scheduler = _client.scheduler();
        scheduler && (std::abs(shown.width() - planned.width()) > 1 || std::abs(shown.height() - planned.height()) > 1))
        scheduler->pageSizes().measure({key.page});
    _kept.insert(key.page, fitted(image));
    if (announce)
        Q_EMIT thumbnailReady(key.page);
}

// A page larger than planned for (or an error page) is scaled down to the
// box; the right size shares the scheduler's raster instead of copying it.
QPixmap ThumbnailRenderer::fitted(const QPixmap &image) const
{
    const QSizeF box(THUMBNAIL_WIDTH, 2.0 * THUMBNAIL_WIDTH);
    const QSizeF shown = image.deviceIndependentSize();
    if (shown.width() <= box.width() * OVERSIZE && shown.height() <= box.height() * OVERSIZE)
        return image;
    const QSize pixels = (shown.scaled(box, Qt::KeepAspectRatio) * _pixel_ratio).toSize().expandedTo(QSize(1, 1));
    QPixmap small = image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    small.setDevicePixelRatio(_pixel_ratio);
    return small;
}
