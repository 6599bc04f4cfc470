/*
 * Shows the document's pages as sheet items in a scene one viewport high and moves the sheets
 * through it by `_scroll_y`, so only pages in or near sight have items. Changes of zoom, rotation,
 * spread, screen or scroll position lead to `refresh()`, which limits the offset, sets the bar,
 * makes, places and removes sheets, asks for images and page sizes, and trims the cache. Images
 * and sizes that come later arrive by signal and update a sheet or queue another refresh. While
 * the stack is inactive, `refresh()` does nothing and a separate sheet with its own layout shows
 * the single page. `setDocument` has to come before `open`, which reads the document.
 */
#include "PageStack.h"

#include "PageGraphicsView.h"
#include "PageSheetItem.h"
#include "session/RenderScheduler.h"
#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"
#include "document/PageRecolour.h"

#include <QGraphicsScene>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
// The scroll bar's range stays well inside an int, whatever the document's height.
constexpr double BAR_RANGE_LIMIT = 1 << 30;
} // namespace

PageStack::PageStack(PageGraphicsView *view, RenderScheduler *scheduler, QObject *parent)
    : QObject(parent)
    , _view(view)
    , _scheduler(scheduler)
    , _client(*scheduler)
    , _probe(scheduler->pageSizes())
{
    _layout.setMode(PageLayout::Mode::Continuous);
    _single_layout.setMode(PageLayout::Mode::SinglePage);
    // The view must have its scene by now, as the sheet is added to it here.
    renewSingleSheet();
    connect(&_client, &RenderClient::imageReady, this, &PageStack::onImageReady);
    connect(&_probe, &PageSizeProbe::pageMeasured, this, &PageStack::onPageMeasured);
    connect(scheduler, &RenderScheduler::pageDropped, this, &PageStack::onPageDropped);
    connect(scheduler, &RenderScheduler::pageColoursChanged, this, &PageStack::onPageColoursChanged);
    connect(view->documentScrollBar(), &QScrollBar::valueChanged, this, &PageStack::onBarMoved);
    connect(view, &PageGraphicsView::viewportResized, this, &PageStack::refreshLater);
}

PageStack::~PageStack()
{
    // The scene may be going down with the view: the items are the scene's.
    _sheets.clear();
    _single_sheet = nullptr;
}

// The single sheet and the stack's sheets exclude each other. Leaving withdraws the wanted images
// before the sheets go; entering builds everything anew through `refresh()`, which needs `_active`
// to be set already.
void PageStack::setActive(bool active)
{
    if (active == _active)
        return;
    _active = active;
    _single_sheet->setVisible(!active);
    if (!active) {
        _client.withdraw();
        removeSheets();
        _view->setDocumentScrollBarShown(false);
        return;
    }
    _view->setDocumentScrollBarShown(true);
    refresh();
}

void PageStack::setPaged(bool paged)
{
    if (paged == isPaged())
        return;
    // The page has to be read before the mode changes, as the offset only has a meaning in the
    // layout it was made for.
    const int page = pageAtCentre();
    _layout.setMode(paged ? PageLayout::Mode::SinglePage : PageLayout::Mode::Continuous);
    removeSheets();
    if (page > 0) {
        // The row must be laid out before its rectangle is read; in continuous mode the call just
        // keeps the page at hand.
        _layout.setSinglePage(page);
        _scroll_y = std::clamp(_layout.rowRect(page).top(), 0.0, maxScroll());
    }
    refresh();
}

void PageStack::setSpread(SpreadLayout::Options options)
{
    if (options == _layout.spread())
        return;
    // Read under the old spread. The page stays in sight, but the view goes to the top of its new
    // row, as the old offset means nothing there.
    const int page = pageAtCentre();
    _layout.setSpread(options);
    removeSheets();
    if (page > 0)
        _scroll_y = std::clamp(_layout.rowRect(page).top(), 0.0, maxScroll());
    refresh();
}

void PageStack::showRowOf(int page)
{
    if (!isPaged() || page < 1 || page > _layout.pageCount())
        return;
    // Compared with the row after the change: with a row 2-3, going from page 2 to page 3 keeps
    // the scroll offset, while going to page 4 starts at the top.
    const auto before = _layout.rowPages(_layout.singlePage());
    _layout.setSinglePage(page);
    if (_layout.rowPages(page) != before)
        _scroll_y = 0;
    refresh();
}

// Only lays the row out and draws nothing. The scrolling methods call it before they ask for a
// page's rectangle, and their `scrollTo` then refreshes.
void PageStack::layOutRowOf(int page)
{
    if (isPaged() && page >= 1 && page <= _layout.pageCount())
        _layout.setSinglePage(page);
}

double PageStack::topMargin() const
{
    if (!isPaged())
        return 0;
    // Centres a row that is lower than the viewport: 600 in 800 leaves 100 above it. There is a
    // margin only where `maxScroll()` is 0, so a limited offset and a margin are never both above
    // 0.
    return std::max(0.0, (viewportHeight() - _layout.documentSize().height()) / 2);
}

// ---- single page ---------------------------------------------------------------

void PageStack::renewSingleSheet()
{
    // The scene owns the sheet once it is added; the member only points to it.
    _single_sheet = new PageSheetItem(0, QSizeF());
    _single_sheet->setPaper(paper());
    _single_sheet->setVisible(!_active);
    _view->scene()->addItem(_single_sheet);
    _single_layout.clear();
}

void PageStack::placeSinglePage(int page, int page_count, const QSizeF &points, double zoom)
{
    // This one page's size: nothing piles up while reading.
    _single_layout.clear();
    // The page shown counts as existing even if the count given is lower, so the layout has a
    // place for it.
    _single_layout.setPageCount(std::max(page_count, page));
    _single_layout.setSinglePage(page);
    _single_layout.setPageSize(page, points);
    // The rotation is the stack's, so a page stays turned the same way when the mode changes.
    // Size, rotation and zoom must all be set before `pointsToShown` is asked for.
    _single_layout.setRotation(_layout.rotation());
    _single_layout.setZoom(zoom);
    _single_sheet->setPage(page);
    _single_sheet->setPagePoints(points);
    _single_sheet->setTransform(_single_layout.pointsToShown(page));
    _single_sheet->setPos(0, 0);
    // Turns and zooms are the layout's: the view only scrolls.
    if (!_view->transform().isIdentity())
        _view->resetTransform();
    _view->setSceneRect(_single_layout.pageRect(page));
}

void PageStack::clearSinglePage()
{
    _single_sheet->setImage(QPixmap(), false);
    // A sheet without a size paints nothing, not even blank paper. The null scene rectangle below
    // makes the view follow the scene's own extent again.
    _single_sheet->setPagePoints(QSizeF());
    _single_layout.clear();
    _view->setSceneRect(QRectF());
}

void PageStack::setDocument(PDFDocument *doc)
{
    _document = doc;
}

// Resets the layout and the offset but draws nothing; the pages appear with the next `refresh()`.
void PageStack::open(int page_count)
{
    removeSheets();
    _layout.clear();
    _layout.setPageCount(page_count);
    _scroll_y = 0;
    _rasterises = FULL_ENGINE_AVAILABLE() && _document && _document->engineDocument();
    if (!_rasterises) {
        // Placeholder pages have one fixed size.
        _layout.setPageSize(1, QSizeF(PDFRenderWorker::PAGE_IMAGE_WIDTH, PDFRenderWorker::PAGE_IMAGE_HEIGHT)
                                   / PDFRenderWorker::RASTER_SCALE_PER_ZOOM);
    } else if (_document && !_document->firstPageSize().isEmpty()) {
        // Only page 1's size is set here; `refresh()` has the pages near the view measured and
        // corrects the layout as sizes come in.
        _layout.setPageSize(1, _document->firstPageSize());
    }
}

void PageStack::close()
{
    _client.withdraw();
    removeSheets();
    _layout.clear();
    _scroll_y = 0;
    // Called directly because `refresh()` returns at once while the stack is inactive, and the bar
    // would keep the closed document's range.
    syncBar();
}

// Deleting an item also takes it out of the scene. The map holds plain pointers, so it must be
// emptied along with them.
void PageStack::removeSheets()
{
    for (auto &[page, sheet] : _sheets)
        delete sheet;
    _sheets.clear();
}

// ---- geometry ----------------------------------------------------------------------

double PageStack::viewportHeight() const
{
    return _view->viewport()->height();
}

double PageStack::maxScroll() const
{
    return std::max(0.0, _layout.documentSize().height() - viewportHeight());
}

QPointF PageStack::toLayout(const QPointF &viewport_pos) const
{
    const QPointF scene = _view->viewportTransform().inverted().map(viewport_pos);
    return QPointF(scene.x(), scene.y() + _scroll_y - topMargin());
}

QPointF PageStack::toViewport(const QPointF &layout_pos) const
{
    return _view->viewportTransform().map(QPointF(layout_pos.x(), layout_pos.y() - _scroll_y + topMargin()));
}

int PageStack::pageAtCentre() const
{
    return _layout.pageAtLine(_scroll_y + viewportHeight() / 2);
}

std::pair<int, int> PageStack::visiblePages() const
{
    // Spans the full width of the document, so sideways scrolling does not change which pages
    // count as in sight.
    const QRectF sight(0, _scroll_y, std::max(1.0, _layout.documentSize().width()), viewportHeight());
    return _layout.visiblePages(sight);
}

PageLayout::PagePoint PageStack::pagePointAt(const QPoint &viewport_pos) const
{
    return _layout.pageAt(toLayout(viewport_pos));
}

QPointF PageStack::viewportPositionOf(int page, const QPointF &point) const
{
    if (_layout.pageRect(page).isEmpty())
        return QPointF(-1, -1);
    return toViewport(_layout.positionOf(page, point));
}

QRectF PageStack::pageRectInViewport(int page) const
{
    const QRectF rect = _layout.pageRect(page);
    if (rect.isEmpty())
        return QRectF();
    // The size needs no conversion because the view itself does not scale: zoom and rotation are
    // already in the layout's rectangle.
    return QRectF(toViewport(rect.topLeft()), rect.size());
}

PageSheetItem *PageStack::sheet(int page) const
{
    const auto found = _sheets.find(page);
    return found == _sheets.end() ? nullptr : found->second;
}

QPixmap PageStack::sharpImage(int page) const
{
    const PageSheetItem *item = sheet(page);
    return item && item->hasSharpImage() ? item->image() : QPixmap();
}

bool PageStack::isWaitingForVisiblePages() const
{
    const auto [first, last] = visiblePages();
    for (int page = first; page <= last; ++page) {
        const PageSheetItem *item = sheet(page);
        // A page without a sheet does not count as waiting, nor does a sheet whose image is sharp.
        if (item && !item->hasSharpImage())
            return true;
    }
    return false;
}

QColor PageStack::paper() const
{
    // White goes through the same recolouring as the page images, so an empty sheet has the
    // background its image will have.
    return QColor(PageRecolour::recolour(qRgb(255, 255, 255), _scheduler->pageColours()));
}

PageRasterKey PageStack::keyFor(int page) const
{
    // Placeholder pages use a fixed ratio of 1, so a move to another screen leaves their key as it
    // was. An image counts as sharp only when its key equals this one, which is how late answers
    // for an old zoom are told apart.
    if (!_rasterises)
        return PageRasterKey{page, _layout.zoom(), 1.0, false, _scheduler->pageColours()};
    return PageRasterKey{page, _layout.zoom(), _layout.devicePixelRatio(), true, _scheduler->pageColours()};
}

// ---- zoom, rotation, screen ---------------------------------------------------------

void PageStack::setZoom(double zoom, const QPointF &anchor)
{
    if (zoom == _layout.zoom())
        return;
    // Where the anchor sits on its page, as a fraction of the page shown.
    const QPointF before = toLayout(anchor);
    const int page = _layout.pageAtLine(before.y());
    // The row's rectangle serves as reference, taken before and after the zoom. Scaling the offset
    // by the zoom ratio would drift, since `PAGE_GAP` is a constant that does not grow with the
    // pages.
    const QRectF old_rect = _layout.rowRect(page);
    _layout.setZoom(zoom);
    markImagesStale();
    if (!_active || old_rect.isEmpty()) {
        refresh();
        return;
    }
    const QRectF rect = _layout.rowRect(page);
    const QPointF after(rect.left() + (before.x() - old_rect.left()) / old_rect.width() * rect.width(),
                        rect.top() + (before.y() - old_rect.top()) / old_rect.height() * rect.height());
    _scroll_y = std::clamp(after.y() - anchor.y(), 0.0, maxScroll());
    // Must come before the sideways scroll: the horizontal bar's range follows the scene
    // rectangle, and the old range would cut the new value off.
    updateSceneRect();
    scrollHorizontallyTo(after.x(), anchor.x());
    refresh();
}

void PageStack::setRotation(int quarter_turns)
{
    const int page = pageAtCentre();
    const QRectF old_rect = _layout.rowRect(page);
    // How far the viewport's top is into the row: offset 1200 in a row at 1000, 800 high, gives
    // 0.25. If the turned row is at 750 and 600 high, the offset becomes 900.
    const double fraction = old_rect.isEmpty() ? 0 : (_scroll_y - old_rect.top()) / old_rect.height();
    _layout.setRotation(quarter_turns);
    const QRectF rect = _layout.rowRect(page);
    if (!rect.isEmpty())
        _scroll_y = std::clamp(rect.top() + fraction * rect.height(), 0.0, maxScroll());
    // The images stay sharp, as their key holds no rotation; the sheet's transform turns them.
    refresh();
}

void PageStack::setDevicePixelRatio(double ratio)
{
    if (ratio == _layout.devicePixelRatio())
        return;
    _layout.setDevicePixelRatio(ratio);
    markImagesStale();
    refresh();
}

// The old image stays on screen until the new one comes.
void PageStack::onPageDropped(int page)
{
    // The sheet keeps its picture but no longer counts as sharp, so the queued refresh asks for
    // the page again. Several pages dropped in a row share one refresh.
    if (PageSheetItem *item = sheet(page)) {
        item->setImage(item->image(), false);
        refreshLater();
    }
}

// At once, not on the next turn: the pages on screen change together.
void PageStack::onPageColoursChanged()
{
    const QColor shown_paper = paper();
    _single_sheet->setPaper(shown_paper);
    for (auto &[page, item] : _sheets)
        item->setPaper(shown_paper);
    markImagesStale();
    if (_active)
        refresh();
}

// `askForImages` skips sheets with a sharp image, so without this flag the old picture would stay
// for good after a change of zoom, screen or colours.
void PageStack::markImagesStale()
{
    for (auto &[page, item] : _sheets)
        item->setImage(item->image(), false);
}

// ---- scrolling -----------------------------------------------------------------------

void PageStack::scrollTo(double top)
{
    _scroll_y = std::clamp(top, 0.0, maxScroll());
    refresh();
}

void PageStack::scrollToPageTop(int page)
{
    layOutRowOf(page);
    const QRectF rect = _layout.pageRect(page);
    if (rect.isEmpty())
        return;
    // Goes by the row's top, not the page's, so a lower page in a spread does not cut off its
    // taller neighbour.
    scrollTo(_layout.rowRect(page).top() - PageLayout::PAGE_GAP);
    // A wide neighbour may have the document scrolled off this page.
    const QRectF shown = pageRectInViewport(page);
    const double width = _view->viewport()->width();
    if (shown.left() >= 0 && shown.right() <= width)
        return;
    // A page that fits is centred; a wider one shows its left edge first.
    if (rect.width() <= width)
        scrollHorizontallyTo(rect.center().x(), width / 2);
    else
        scrollHorizontallyTo(rect.left(), 0);
}

void PageStack::scrollPointToTop(int page, const QPointF &point, double margin)
{
    layOutRowOf(page);
    if (_layout.pageRect(page).isEmpty())
        return;
    const QPointF position = _layout.positionOf(page, point);
    scrollTo(position.y() - margin);
    const QPointF shown = toViewport(position);
    if (shown.x() < 0 || shown.x() >= _view->viewport()->width())
        scrollHorizontallyTo(position.x(), margin);
}

void PageStack::centreOn(int page, const QPointF &point)
{
    layOutRowOf(page);
    if (_layout.pageRect(page).isEmpty())
        return;
    const QPointF position = _layout.positionOf(page, point);
    // Near the document's ends `scrollTo` limits the offset, and the point then lies off centre.
    scrollTo(position.y() - viewportHeight() / 2);
    scrollHorizontallyTo(position.x(), _view->viewport()->width() / 2.0);
}

void PageStack::ensureVisible(int page, const QRectF &points, int margin)
{
    layOutRowOf(page);
    if (_layout.pageRect(page).isEmpty())
        return;
    // Normalised because rotation can swap the corners: after a half turn the top left point is
    // shown at the bottom right.
    const QRectF target = QRectF(_layout.positionOf(page, points.topLeft()),
                                 _layout.positionOf(page, points.bottomRight()))
                              .normalized();
    const double height = viewportHeight();
    double top = _scroll_y;
    if (target.bottom() + margin > top + height)
        top = target.bottom() + margin - height;
    // Checked last, so the top wins when the target is too tall. With height 500, margin 20,
    // offset 0 and a target from 300 to 900, the bottom asks for 420, then the top pulls it back
    // to 280.
    if (target.top() - margin < top)
        top = target.top() - margin;
    scrollTo(top);
    const QRectF shown(toViewport(target.topLeft()), target.size());
    const int width = _view->viewport()->width();
    if (shown.right() + margin > width)
        scrollHorizontallyTo(target.right(), width - margin);
    // Likewise the left edge wins for a target too wide to fit. `scrollHorizontallyTo` works from
    // the bar's current value, so a second call after the one above is still exact.
    if (shown.left() - margin < 0 || target.width() + 2 * margin > width)
        scrollHorizontallyTo(target.left(), margin);
}

// Only a real change of offset is announced: a step against the document's end emits nothing, and
// neither do the scrolls that go through `scrollTo` directly.
void PageStack::scrollByUser(double pixels)
{
    const double before = _scroll_y;
    scrollTo(_scroll_y + pixels);
    if (_scroll_y != before)
        Q_EMIT scrolledByUser();
}

void PageStack::scrollHorizontallyTo(double layout_x, double viewport_x)
{
    QScrollBar *bar = _view->horizontalScrollBar();
    // Works by difference: a spot now shown at 900 and wanted at 400 moves the bar by 500. The
    // offset passed as y does not affect x.
    const double shown_x = toViewport(QPointF(layout_x, _scroll_y)).x();
    bar->setValue(bar->value() + static_cast<int>(std::lround(shown_x - viewport_x)));
}

void PageStack::onBarMoved(int value)
{
    // Setting the bar's range and value in `syncBar` emits the same signal. Without this check the
    // bar's whole numbers would overwrite the finer offset and pass for scrolling by the user.
    if (_syncing_bar || !_active)
        return;
    const double before = _scroll_y;
    _scroll_y = std::clamp(value * _bar_unit, 0.0, maxScroll());
    refresh();
    if (_scroll_y != before)
        Q_EMIT scrolledByUser();
}

// The scene is one viewport high; the pages move through it.
void PageStack::updateSceneRect()
{
    // The scene is exactly as high as the viewport, so scrolling up and down is left to
    // `_scroll_y` and the document bar. Both sides are at least 1 to keep the rectangle from being
    // empty.
    const double width = std::max(1.0, _layout.documentSize().width());
    _view->setSceneRect(QRectF(0, 0, width, std::max(1.0, viewportHeight())));
}

void PageStack::syncBar()
{
    QScrollBar *bar = _view->documentScrollBar();
    const double range = maxScroll();
    // Pixels per bar step: 1 for ordinary documents, while a range of 2^31 pixels gets a unit of 2
    // and a bar that ends at 2^30.
    _bar_unit = range > BAR_RANGE_LIMIT ? range / BAR_RANGE_LIMIT : 1.0;
    _syncing_bar = true;
    // Rounded up so that a fractional end can be reached: a maximum of 100.4 gives a bar up to
    // 101, and `onBarMoved` limits the result to 100.4. The range has to be set before the value,
    // which Qt cuts to it.
    bar->setRange(0, static_cast<int>(std::ceil(range / _bar_unit)));
    bar->setPageStep(std::max(1, static_cast<int>(viewportHeight() / _bar_unit)));
    bar->setSingleStep(std::max(1, static_cast<int>(SCROLL_STEP / _bar_unit)));
    bar->setValue(static_cast<int>(std::lround(_scroll_y / _bar_unit)));
    _syncing_bar = false;
}

// ---- pages in sight -------------------------------------------------------------------

void PageStack::refreshLater()
{
    // Any number of calls before the event loop runs again give one refresh.
    if (_refresh_pending || !_active)
        return;
    _refresh_pending = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the refresh, which may itself need to queue another one when page sizes
        // were corrected.
        _refresh_pending = false;
        refresh();
    }, Qt::QueuedConnection);
}

// The offset is limited first, as the bar, the pages in sight and the sheets' positions all derive
// from it.
void PageStack::refresh()
{
    if (!_active)
        return;
    _scroll_y = std::clamp(_scroll_y, 0.0, maxScroll());
    updateSceneRect();
    syncBar();
    if (_layout.pageCount() == 0 || !_document || !_document->isLoaded()) {
        removeSheets();
        return;
    }

    auto [first, last] = visiblePages();
    // With no page in sight, for instance when only a gap shows, the page at the centre stands in
    // so that the ranges below are not empty.
    if (first > last)
        first = last = pageAtCentre();
    // Bounds the number of items when a very small zoom brings a great many pages into sight.
    last = std::min(last, first + MAX_SHEETS - 1);
    // Paged, only the row shown has sheets; the rows around it are rendered ahead.
    const int keep_first = isPaged() ? first : std::max(1, first - PAGES_BEHIND);
    const int keep_last = isPaged() ? last : std::min(_layout.pageCount(), last + PAGES_AHEAD);
    const auto [ahead_first, ahead_last] = aheadPages(keep_first, keep_last);

    for (auto it = _sheets.begin(); it != _sheets.end();) {
        if (it->first < keep_first || it->first > keep_last) {
            delete it->second;
            // `erase` returns the next entry; the iterator to the erased one must not be advanced.
            it = _sheets.erase(it);
        } else {
            ++it;
        }
    }
    // While requests are held, sheets still follow the scroll and show what the cache has, but
    // nothing is measured, asked for or dropped from the cache.
    if (_requests_held) {
        for (int page = keep_first; page <= keep_last; ++page)
            ensureSheet(page);
        return;
    }
    QList<int> unmeasured;
    bool corrected = false;
    for (int page = keep_first; page <= keep_last; ++page) {
        if (_rasterises && !_layout.isMeasured(page)) {
            // Measured already for another client (the thumbnails).
            if (_probe.isMeasured(page) && !_probe.size(page).isEmpty()) {
                // The offset is passed by address and may change with the correction, so sheets
                // are placed only after this loop has ended.
                _layout.correctPageSize(page, _probe.size(page), &_scroll_y);
                corrected = true;
            } else {
                unmeasured << page;
            }
        }
    }
    // The pages in sight may have moved: placed again once more.
    if (corrected)
        refreshLater();
    for (int page = keep_first; page <= keep_last; ++page)
        ensureSheet(page);
    // Pages that left are not wanted any more, a rasterisation in progress
    // included.
    askForImages(first, last, keep_first, keep_last, ahead_first, ahead_last);
    _probe.measure(unmeasured);
    // Images of pages that lost their items go: memory stays level however far one reads.
    _scheduler->cache().dropPagesOutside(ahead_first, ahead_last);
}

PageSheetItem *PageStack::ensureSheet(int page)
{
    // A reference into the map: a page without an entry gets a null pointer here, and the new
    // sheet is stored through it.
    PageSheetItem *&item = _sheets[page];
    if (!item) {
        item = new PageSheetItem(page, _layout.pageSize(page));
        item->setPaper(paper());
        _view->scene()->addItem(item);
        // An image at hand in the present colours fills the new sheet at once. It is marked as not
        // sharp whatever its zoom, so the right one is still asked for.
        if (const QPixmap stale = _scheduler->cache().anyImageOf(page, _scheduler->pageColours()); !stale.isNull())
            item->setImage(stale, false);
    }
    placeSheet(item);
    return item;
}

void PageStack::placeSheet(PageSheetItem *sheet) const
{
    const int page = sheet->page();
    const QRectF rect = _layout.pageRect(page);
    sheet->setPagePoints(_layout.pageSize(page));
    sheet->setTransform(_layout.pointsToShown(page));
    sheet->setPos(rect.left(), rect.top() - _scroll_y + topMargin());
}

std::pair<int, int> PageStack::aheadPages(int first, int last) const
{
    if (!isPaged())
        return {first, last};
    // One whole row each way: for a row 4-5 between 2-3 and 6-7 the result is 2 to 7. At the
    // document's ends the range stops at the row itself.
    const int before = first > 1 ? _layout.rowPages(first - 1).first : first;
    const int after = last < _layout.pageCount() ? _layout.rowPages(last + 1).second : last;
    return {before, after};
}

// The pages in sight first, then the ones below and above them.
void PageStack::askForImages(int first_visible, int last_visible, int keep_first, int keep_last, int ahead_first,
                             int ahead_last)
{
    std::vector<RenderClient::Want> wants;
    // Pages of the neighbouring rows have no sheet and are asked for in advance. In continuous
    // mode both ranges are the same and this loop adds nothing.
    for (int page = ahead_first; page <= ahead_last; ++page) {
        if (page >= keep_first && page <= keep_last)
            continue;
        wants.push_back({keyFor(page), page > last_visible ? RenderClient::Priority::Ahead
                                                           : RenderClient::Priority::Behind});
    }
    for (int page = keep_first; page <= keep_last; ++page) {
        const PageSheetItem *item = sheet(page);
        if (!item || item->hasSharpImage())
            continue;
        const RenderClient::Priority priority = page >= first_visible && page <= last_visible
                                                    ? RenderClient::Priority::Visible
                                                : page > last_visible ? RenderClient::Priority::Ahead
                                                                      : RenderClient::Priority::Behind;
        wants.push_back({keyFor(page), priority});
    }
    // Images already at hand come back at once and are shown here; the others follow through
    // `onImageReady`. The call is made even with an empty list, so that earlier wants are
    // replaced.
    for (const RenderClient::Answer &answer : _client.want(wants)) {
        if (PageSheetItem *item = sheet(answer.key.page))
            showImage(item, answer.image);
    }
}

void PageStack::showImage(PageSheetItem *item, const QPixmap &image)
{
    item->setImage(image, true);
    Q_EMIT pageImageShown(item->page(), image);
}

void PageStack::onImageReady(const PageRasterKey &key, const QPixmap &image)
{
    if (!_active)
        return;
    PageSheetItem *item = sheet(key.page);
    if (!item)
        return;
    // An answer for an old zoom, screen or colours fills an empty sheet, but does not replace a
    // picture that is already there.
    if (key == keyFor(key.page))
        showImage(item, image);
    else if (item->image().isNull())
        item->setImage(image, false);
}

void PageStack::onPageMeasured(int page, const QSizeF &points)
{
    // An empty size or a page beyond the present count is ignored, so the layout keeps the size it
    // has.
    if (points.isEmpty() || page > _layout.pageCount())
        return;
    _layout.correctPageSize(page, points, &_scroll_y);
    // Sizes often arrive one after another, and queuing lets them share a refresh. While the stack
    // is inactive the layout is still corrected, but nothing is queued.
    refreshLater();
}
