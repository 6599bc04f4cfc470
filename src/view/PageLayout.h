#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include "SpreadLayout.h"

#include <map>
#include <vector>

class PageLayoutMode;

// Where every page of a document sits on screen, without widgets: from the
// page sizes, the rotation, the zoom and the mode it gives each page's
// rectangle, the pages a viewport shows and the page point under a position.
//
// Positions are logical pixels as doubles, so a document of a million pages
// at 400 % stays exact; a view scrolls through them in a range of its own.
// Page points are PDF points on the page as rasterised (top-left origin),
// before the view's rotation.
//
// Pages are placed in rows: one page each, or two side by side as the
// spread options say (a SpreadLayout). How rows are placed is the mode's (a
// PageLayoutMode): one row alone or all of them stacked; the layout keeps
// the sizes, rows, zoom and rotation.
//
// Sizes are measured lazily: a page nobody has measured yet takes the size
// of the nearest measured page (the first page's, usually), so the layout
// costs nothing per page until pages are seen, and a damaged page tree that
// claims a million pages costs no more than a short one.
class PageLayout
{
public:
    enum class Mode { SinglePage, Continuous };

    struct PagePoint
    {
        int page = 0; // 0: no page there
        QPointF point;
        bool isValid() const { return page > 0; }
    };

    // Logical pixels per point at zoom 1.0: the page raster's own scale.
    static constexpr double PIXELS_PER_POINT = 1.5;
    // Space between pages in continuous mode, and above the first and
    // below the last one, in logical pixels.
    static constexpr double PAGE_GAP = 8.0;
    // The size a page is given while no page at all is measured (Letter).
    static QSizeF defaultPageSize() { return QSizeF(612, 792); }

    PageLayout();

    void setPageCount(int count);
    int pageCount() const { return _page_count; }
    // Records the measured size of `page` in points; an empty or invalid
    // size (the engine could not tell) leaves the page estimated.
    void setPageSize(int page, const QSizeF &points);
    // Like setPageSize, and moves `scroll_y` (the viewport's top) so that
    // the page at the top of the viewport stays where the user sees it.
    void correctPageSize(int page, const QSizeF &points, double *scroll_y);
    bool isMeasured(int page) const;
    // The page's size in points, measured or estimated, before rotation.
    QSizeF pageSize(int page) const;
    void clear();

    // Quarter turns clockwise, any integer (kept modulo 4).
    void setRotation(int quarter_turns);
    int rotation() const { return _rotation; }
    void setZoom(double zoom);
    double zoom() const { return _zoom; }
    void setDevicePixelRatio(double ratio);
    double devicePixelRatio() const { return _device_pixel_ratio; }
    void setMode(Mode mode);
    Mode mode() const { return _mode; }
    // The page shown in single-page mode, with the other pages of its row.
    void setSinglePage(int page);
    int singlePage() const { return _single_page; }
    // Which pages share a row, and in which order they are shown.
    void setSpread(SpreadLayout::Options options);
    SpreadLayout::Options spread() const { return _spread; }

    // Logical pixels per point, and device pixels per point for a raster.
    double pixelsPerPoint() const { return PIXELS_PER_POINT * _zoom; }
    double rasterScale() const { return pixelsPerPoint() * _device_pixel_ratio; }

    // The whole laid-out area; pages are centred across its width.
    QSizeF documentSize() const;
    // The page's rectangle, rotation applied; empty for a page not laid out
    // (out of range, or not the page of single-page mode).
    QRectF pageRect(int page) const;
    // First and last page that meet `viewport`; {0, -1} when none does.
    std::pair<int, int> visiblePages(const QRectF &viewport) const;
    // The page under `position` and the point on it; page 0 in a gap.
    PagePoint pageAt(const QPointF &position) const;
    // The page whose slot (the page and the gap below it) holds the line at
    // height `y`, clamped to the document: the current page when y is the
    // viewport's centre line.
    int pageAtLine(double y) const;
    // The position of `point` on `page`: the inverse of pageAt.
    QPointF positionOf(int page, const QPointF &point) const;
    // Page points of `page` to pixels from the top-left corner of its
    // rectangle, rotation and zoom applied: the transform of an item drawn
    // in page points (a page's sheet and its overlays).
    QTransform pointsToShown(int page) const;
    // The first and last page of the row that holds `page` ({0, -1} for no
    // page), and the row's rectangle (empty when it is not laid out).
    std::pair<int, int> rowPages(int page) const;
    QRectF rowRect(int page) const;

    // How many runs of equally sized pages the layout keeps: its whole cost,
    // whatever the page count.
    int runCount() const { return static_cast<int>(_runs.size()); }

    // What the modes place pages by.
    // Consecutive pages of one size.
    using Run = SpreadLayout::PageRun;
    using RowRun = SpreadLayout::RowRun;
    const Run *runOf(int page) const;
    // The rows, their `top` placing them one under another.
    const RowRun *rowRunOf(int page) const;
    const RowRun *rowRunAt(double y) const;
    // A page of `points` as shown: rotation and zoom applied.
    QSizeF shownSize(const QSizeF &points) const;
    // A row of `run` as shown: its pages side by side with a gap between.
    QSizeF rowSize(const RowRun &run) const;
    double rowSlotHeight(const RowRun &run) const;
    // The top of the row of `run` that holds `page`.
    double rowTop(const RowRun &run, int page) const;
    // Where `page` sits in its row of `run` whose top-left corner is `corner`:
    // in the order the spread reads, each page centred on the row's height.
    QRectF placeInRow(const RowRun &run, int page, const QPointF &corner) const;
    double widestShown() const { return _widest; }
    double stackHeight() const { return _height; }

private:
    void rebuild();
    bool laidOut(int page) const;

    int _page_count = 0;
    std::map<int, QSizeF> _measured;
    std::vector<Run> _runs;
    std::vector<RowRun> _rows;
    SpreadLayout::Options _spread;
    double _widest = 0;  // logical pixels, widest page shown
    double _height = 0;  // logical pixels, the whole layout
    int _rotation = 0;
    double _zoom = 1.0;
    double _device_pixel_ratio = 1.0;
    Mode _mode = Mode::SinglePage;
    const PageLayoutMode *_placing;
    int _single_page = 1;
};
