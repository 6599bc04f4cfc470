/*
 * Turns page sizes, rotation, zoom, spread and mode into on-screen geometry. The sparse map of
 * measured sizes is the source: rebuild() expands it into runs of equally sized pages, then into
 * row runs with their tops. Setters that change any input of those runs or rows end in rebuild(),
 * because the queries trust the derived data as it stands. Lookups are binary searches over runs,
 * and the mode object behind _placing decides the final placement from the layout it is handed.
 */
#include "PageLayout.h"

#include "ContinuousMode.h"
#include "SinglePageMode.h"

#include <algorithm>
#include <cmath>

namespace {
// Infinity would pass the test for positive sides, so finiteness is tested as well.
bool usable(const QSizeF &points)
{
    return std::isfinite(points.width()) && std::isfinite(points.height()) && points.width() > 0
           && points.height() > 0;
}

// Turns a point on the page (points, as rasterised) into the rotated
// page's own frame, and back.
QPointF rotate_point(const QPointF &point, const QSizeF &page, int quarter_turns)
{
    // For a 612 x 792 page turned once, the page's top-left (0, 0) lands at (792, 0), the
    // top-right of the turned page. The size passed in is the unrotated one, here and in
    // unrotate_point.
    switch (quarter_turns) {
    case 1:
        return QPointF(page.height() - point.y(), point.x());
    case 2:
        return QPointF(page.width() - point.x(), page.height() - point.y());
    case 3:
        return QPointF(point.y(), page.width() - point.x());
    default:
        return point;
    }
}

QPointF unrotate_point(const QPointF &shown, const QSizeF &page, int quarter_turns)
{
    switch (quarter_turns) {
    case 1:
        return QPointF(shown.y(), page.height() - shown.x());
    case 2:
        return QPointF(page.width() - shown.x(), page.height() - shown.y());
    case 3:
        return QPointF(page.width() - shown.y(), shown.x());
    default:
        return shown;
    }
}
} // namespace

// _placing has to match the default _mode, and being set here it can be used before any call to
// setMode.
PageLayout::PageLayout()
    : _placing(&SinglePageMode::instance())
{
    rebuild();
}

void PageLayout::setPageCount(int count)
{
    _page_count = std::max(0, count);
    // Measurements up to the new count survive. Later ones must go, or rebuild() would build runs
    // reaching past the last page.
    _measured.erase(_measured.upper_bound(_page_count), _measured.end());
    // The inner max keeps the upper bound at 1 for an empty document, since std::clamp needs its
    // bounds in order.
    _single_page = std::clamp(_single_page, 1, std::max(1, _page_count));
    rebuild();
}

void PageLayout::setPageSize(int page, const QSizeF &points)
{
    if (page < 1 || page > _page_count || !usable(points))
        return;
    const auto known = _measured.find(page);
    if (known != _measured.end() && known->second == points)
        return;
    _measured[page] = points;
    rebuild();
}

void PageLayout::correctPageSize(int page, const QSizeF &points, double *scroll_y)
{
    if (!scroll_y || !_placing->movesOtherPages()) {
        setPageSize(page, points);
        return;
    }
    // The anchor and its offset are taken before the size changes the rows. With scroll_y 1000 and
    // a row top of 900 the offset is 100; if the row moves to 950, scroll_y becomes 1050.
    const int anchor = pageAtLine(*scroll_y);
    const double offset = *scroll_y - rowRect(anchor).top();
    setPageSize(page, points);
    *scroll_y = rowRect(anchor).top() + offset;
}

bool PageLayout::isMeasured(int page) const
{
    return _measured.count(page) > 0;
}

QSizeF PageLayout::pageSize(int page) const
{
    const Run *run = runOf(page);
    return run ? run->points : defaultPageSize();
}

void PageLayout::clear()
{
    // Zoom, rotation, mode and spread stay as set for the next document.
    _measured.clear();
    _page_count = 0;
    _single_page = 1;
    rebuild();
}

void PageLayout::setRotation(int quarter_turns)
{
    // C++ keeps the sign in a remainder, so 4 is added before the second modulo: -1 gives 3, and
    // -5 gives 3 too.
    _rotation = ((quarter_turns % 4) + 4) % 4;
    rebuild();
}

void PageLayout::setZoom(double zoom)
{
    // Written as a negation so that NaN is refused too; the previous zoom then stays.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return;
    _zoom = zoom;
    rebuild();
}

void PageLayout::setDevicePixelRatio(double ratio)
{
    // No rebuild: the ratio enters only rasterScale(), not the logical positions.
    if (ratio > 0 && std::isfinite(ratio))
        _device_pixel_ratio = ratio;
}

void PageLayout::setMode(Mode mode)
{
    _mode = mode;
    if (mode == Mode::Continuous)
        _placing = &ContinuousMode::instance();
    else
        _placing = &SinglePageMode::instance();
    rebuild();
}

void PageLayout::setSinglePage(int page)
{
    // No rebuild: runs and rows do not depend on which page is shown.
    _single_page = std::clamp(page, 1, std::max(1, _page_count));
}

void PageLayout::setSpread(SpreadLayout::Options options)
{
    if (options == _spread)
        return;
    _spread = options;
    rebuild();
}

// ---- runs ---------------------------------------------------------------------

// Every page takes the size of the nearest measured page (the earlier one on
// a tie); neighbours of one size share a run.
void PageLayout::rebuild()
{
    _runs.clear();
    std::vector<std::pair<int, QSizeF>> measured(_measured.begin(), _measured.end());
    if (_page_count > 0 && measured.empty())
        _runs.push_back(Run{1, _page_count, defaultPageSize()});
    for (size_t i = 0; i < measured.size(); ++i) {
        // Each boundary lies midway between measured neighbours. With 10 pages and sizes known for
        // 2 and 5, (2 + 5) / 2 = 3, so pages 1 to 3 take the size of page 2 and pages 4 to 10 that
        // of page 5.
        const int first = i == 0 ? 1 : (measured[i - 1].first + measured[i].first) / 2 + 1;
        const int last = i + 1 == measured.size() ? _page_count
                                                   : (measured[i].first + measured[i + 1].first) / 2;
        if (last < first)
            continue;
        if (!_runs.empty() && _runs.back().points == measured[i].second)
            _runs.back().count += last - first + 1;
        else
            _runs.push_back(Run{first, last - first + 1, measured[i].second});
    }

    _rows = SpreadLayout::rowsOf(_runs, _page_count, _spread);
    // Each slot carries the gap below its row, so only the first gap is added here. Two Letter
    // pages in single rows at zoom 1 are 1188 high: tops 8 and 1204, total 2400.
    double top = PAGE_GAP;
    _widest = 0;
    for (RowRun &row : _rows) {
        row.top = top;
        top += row.rows * rowSlotHeight(row);
        _widest = std::max(_widest, rowSize(row).width());
    }
    _height = top;
}

// The pointer leads into _runs, so it holds only until the next rebuild().
const PageLayout::Run *PageLayout::runOf(int page) const
{
    if (page < 1 || page > _page_count || _runs.empty())
        return nullptr;
    // Finds the first run starting after the page; the one before it holds the page. Stepping back
    // is valid because the first run starts at page 1.
    const auto after = std::upper_bound(_runs.begin(), _runs.end(), page,
                                        [](int p, const Run &run) { return p < run.first_page; });
    return &*std::prev(after);
}

const PageLayout::RowRun *PageLayout::rowRunOf(int page) const
{
    if (page < 1 || page > _page_count || _rows.empty())
        return nullptr;
    const auto after = std::upper_bound(_rows.begin(), _rows.end(), page,
                                        [](int p, const RowRun &run) { return p < run.first_page; });
    return &*std::prev(after);
}

const PageLayout::RowRun *PageLayout::rowRunAt(double y) const
{
    if (_rows.empty())
        return nullptr;
    const auto after = std::upper_bound(_rows.begin(), _rows.end(), y,
                                        [](double value, const RowRun &run) { return value < run.top; });
    // A line above the first row falls to the first run, and one below the last row to the last
    // run.
    return after == _rows.begin() ? &_rows.front() : &*std::prev(after);
}

QSizeF PageLayout::shownSize(const QSizeF &points) const
{
    const QSizeF turned = _rotation % 2 ? points.transposed() : points;
    return turned * pixelsPerPoint();
}

// The gap is not scaled by the zoom. Two Letter pages at zoom 1 take 918 + 8 + 918 = 1844 across.
QSizeF PageLayout::rowSize(const RowRun &run) const
{
    const QSizeF first = shownSize(run.points[0]);
    if (run.pages_per_row < 2)
        return first;
    const QSizeF second = shownSize(run.points[1]);
    return QSizeF(first.width() + PAGE_GAP + second.width(), std::max(first.height(), second.height()));
}

double PageLayout::rowSlotHeight(const RowRun &run) const
{
    return rowSize(run).height() + PAGE_GAP;
}

double PageLayout::rowTop(const RowRun &run, int page) const
{
    // The integer division must come first, as it counts whole rows: in a run from page 2 with two
    // per row, pages 6 and 7 both give 2.
    return run.top + (page - run.first_page) / run.pages_per_row * rowSlotHeight(run);
}

QRectF PageLayout::placeInRow(const RowRun &run, int page, const QPointF &corner) const
{
    const int slot = (page - run.first_page) % run.pages_per_row;
    const QSizeF size = shownSize(run.points[slot]);
    const double height = rowSize(run).height();
    double left = corner.x();
    // Reading order runs left to right, or right to left: the page shown
    // on the left is the row's first page, or its second.
    const bool shown_first = run.pages_per_row < 2 || (slot == 0) != _spread.right_to_left;
    // The offset is the other page's width, as the two may differ in size.
    if (!shown_first)
        left += shownSize(run.points[1 - slot]).width() + PAGE_GAP;
    return QRectF(QPointF(left, corner.y() + (height - size.height()) / 2), size);
}

std::pair<int, int> PageLayout::rowPages(int page) const
{
    const RowRun *run = rowRunOf(page);
    if (!run)
        return {0, -1};
    // Rounds down to the row's first page: page 7 in a two-page run from 2 gives 2 + 5 / 2 * 2 =
    // 6.
    const int first = run->first_page + (page - run->first_page) / run->pages_per_row * run->pages_per_row;
    return {first, std::min(_page_count, first + run->pages_per_row - 1)};
}

QRectF PageLayout::rowRect(int page) const
{
    const auto [first, last] = rowPages(page);
    QRectF rect;
    for (int p = first; p <= last; ++p)
        rect |= pageRect(p);
    return rect;
}

bool PageLayout::laidOut(int page) const
{
    // The range test comes first because modes expect a page within the count.
    return page >= 1 && page <= _page_count && _placing->laysOut(*this, page);
}

// ---- geometry -------------------------------------------------------------------

QSizeF PageLayout::documentSize() const
{
    if (_page_count == 0)
        return QSizeF();
    return _placing->documentSize(*this);
}

QRectF PageLayout::pageRect(int page) const
{
    if (!laidOut(page))
        return QRectF();
    return _placing->pageRect(*this, page);
}

std::pair<int, int> PageLayout::visiblePages(const QRectF &viewport) const
{
    if (_page_count == 0 || viewport.isEmpty())
        return {0, -1};
    return _placing->visiblePages(*this, viewport);
}

int PageLayout::pageAtLine(double y) const
{
    if (_page_count == 0)
        return 0;
    return _placing->pageAtLine(*this, y);
}

PageLayout::PagePoint PageLayout::pageAt(const QPointF &position) const
{
    // The height picks the row, then each of its pages is tested, which settles the horizontal
    // position. An empty document yields {0, -1} and skips the loop.
    const auto [first, last] = rowPages(pageAtLine(position.y()));
    for (int page = first; page <= last; ++page) {
        const QRectF rect = pageRect(page);
        if (rect.isEmpty() || !rect.contains(position))
            continue;
        // Scaled back to points before unrotating, since pageSize() is in points; positionOf()
        // undoes this in reverse order.
        const QPointF shown = (position - rect.topLeft()) / pixelsPerPoint();
        return PagePoint{page, unrotate_point(shown, pageSize(page), _rotation)};
    }
    return PagePoint{};
}

QPointF PageLayout::positionOf(int page, const QPointF &point) const
{
    const QRectF rect = pageRect(page);
    if (rect.isNull())
        return QPointF();
    return rect.topLeft() + rotate_point(point, pageSize(page), _rotation) * pixelsPerPoint();
}

QTransform PageLayout::pointsToShown(int page) const
{
    const double scale = pixelsPerPoint();
    const QSizeF points = pageSize(page);
    const double w = points.width() * scale;
    const double h = points.height() * scale;
    // These matrices must agree with rotate_point() followed by scaling. For one turn, x becomes h
    // - y * scale and y becomes x * scale; w and h are the scaled sides before rotation, and the
    // translation brings the turned page back to a top-left of (0, 0).
    switch (_rotation) {
    case 1:
        return QTransform(0, scale, -scale, 0, h, 0);
    case 2:
        return QTransform(-scale, 0, 0, -scale, w, h);
    case 3:
        return QTransform(0, -scale, scale, 0, 0, w);
    default:
        return QTransform::fromScale(scale, scale);
    }
}
