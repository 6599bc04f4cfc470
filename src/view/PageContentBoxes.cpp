/*
 * Finds the part of each page that carries ink. A query without an answer yet puts the page in the
 * pending set and asks the scheduler for a small raster; the raster's arrival moves the page to
 * the scanning set, a pool thread measures it, and the result is posted back to this object's
 * thread and stored. The sets and the map are touched on that thread only, so they need no lock.
 */
#include "PageContentBoxes.h"

#include "session/RenderScheduler.h"

#include <QMetaObject>

#include <algorithm>

namespace {
// Lighter than this in every channel is paper; anti-aliased hairlines stay ink.
constexpr int PAPER_LEVEL = 245;
// Room left around the ink, as a fraction of the page.
constexpr double PADDING = 0.01;

// One channel below the level is enough: (255, 255, 244) is ink, while (245, 245, 245) is still
// paper.
bool isInk(QRgb pixel)
{
    return qRed(pixel) < PAPER_LEVEL || qGreen(pixel) < PAPER_LEVEL || qBlue(pixel) < PAPER_LEVEL;
}
} // namespace

PageContentBoxes::PageContentBoxes(RenderScheduler &scheduler, QObject *parent)
    : QObject(parent)
    , _client(scheduler, RenderClient::Kind::Background)
{
    _pool.setMaxThreadCount(1);
    connect(&_client, &RenderClient::imageReady, this, &PageContentBoxes::onImageReady);
    connect(&_client, &RenderClient::imageFailed, this, &PageContentBoxes::onImageFailed);
}

PageContentBoxes::~PageContentBoxes()
{
    // A running scan posts its result through the raw `this`, so it must end before the object
    // goes.
    _pool.waitForDone();
}

std::optional<QRectF> PageContentBoxes::box(int page)
{
    if (const auto known = _boxes.find(page); known != _boxes.end())
        return known->second;
    // A page in either set is already on its way, so repeated calls ask for it once.
    if (page >= 1 && !_pending.count(page) && !_scanning.count(page)) {
        _pending.insert(page);
        wantPending();
    }
    return std::nullopt;
}

void PageContentBoxes::clear()
{
    ++_generation;
    _boxes.clear();
    _pending.clear();
    _scanning.clear();
    _client.withdraw();
}

void PageContentBoxes::wantPending()
{
    RenderScheduler *scheduler = _client.scheduler();
    if (!scheduler)
        return;
    std::vector<RenderClient::Want> wants;
    for (const int page : _pending) {
        PageRasterKey key = scheduler->keyFor(page, RASTER_ZOOM);
        key.device_pixel_ratio = 1.0;
        key.raster = true;
        key.colours = PageColours();
        wants.push_back({key, RenderClient::Priority::ThumbnailAhead});
    }
    // The cache may answer some at once.
    for (const RenderClient::Answer &answer : _client.want(wants))
        onImageReady(answer.key, answer.image);
}

void PageContentBoxes::onImageReady(const PageRasterKey &key, const QPixmap &image)
{
    // An answer for a page no longer pending, such as one cleared meanwhile, is dropped.
    if (!_pending.erase(key.page))
        return;
    _scanning.insert(key.page);
    // A raster this small converts in a moment; the scan runs on the pool.
    scan(key.page, image.toImage());
}

void PageContentBoxes::onImageFailed(const PageRasterKey &key)
{
    // No raster, no margins to leave out: the whole page.
    if (_pending.erase(key.page))
        found(_generation, key.page, QRectF(0, 0, 1, 1));
}

void PageContentBoxes::scan(int page, const QImage &image)
{
    const int generation = _generation;
    _pool.start([this, generation, page, image] {
        const QRectF box = inkBox(image);
        QMetaObject::invokeMethod(this, [this, generation, page, box] { found(generation, page, box); },
                                  Qt::QueuedConnection);
    });
}

void PageContentBoxes::found(int generation, int page, const QRectF &box)
{
    // Checked before anything is erased: a late scan of the earlier document must not take the
    // same page number out of the new document's scanning set.
    if (generation != _generation)
        return;
    _scanning.erase(page);
    _boxes[page] = box;
    Q_EMIT boxFound(page);
}

QRectF PageContentBoxes::inkBox(const QImage &image)
{
    if (image.isNull())
        return QRectF(0, 0, 1, 1);
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    int left = pixels.width(), right = -1, top = pixels.height(), bottom = -1;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < pixels.width(); ++x) {
            if (isInk(line[x])) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0)
        return QRectF(0, 0, 1, 1);
    const double width = pixels.width(), height = pixels.height();
    // The last column and row belong to the ink, hence the + 1. In a 100 by 200 raster with ink in
    // columns 10 to 89 and rows 20 to 179 the box is (0.1, 0.1, 0.8, 0.8), padded to (0.09, 0.09,
    // 0.82, 0.82); the intersection keeps the padding from reaching past the page.
    const QRectF ink(left / width, top / height, (right + 1 - left) / width, (bottom + 1 - top) / height);
    return ink.adjusted(-PADDING, -PADDING, PADDING, PADDING).intersected(QRectF(0, 0, 1, 1));
}
