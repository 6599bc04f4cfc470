/*
 * Works out where each page of a vertical scroll lies and which pages a viewport shows. The shared
 * instance holds no state: answers come from the PageLayout passed in, by finding a run of rows
 * and computing the row inside it. visiblePages builds on pageAtLine, then corrects for edges that
 * fall in gaps.
 */
#include "ContinuousMode.h"

#include "PageLayout.h"

#include <algorithm>
#include <cmath>

const ContinuousMode &ContinuousMode::instance()
{
    static const ContinuousMode mode;
    return mode;
}

bool ContinuousMode::laysOut(const PageLayout &, int) const
{
    return true;
}

QSizeF ContinuousMode::documentSize(const PageLayout &layout) const
{
    return QSizeF(layout.widestShown() + 2 * PageLayout::PAGE_GAP, layout.stackHeight());
}

QRectF ContinuousMode::pageRect(const PageLayout &layout, int page) const
{
    const PageLayout::RowRun &run = *layout.rowRunOf(page);
    const double left = PageLayout::PAGE_GAP + (layout.widestShown() - layout.rowSize(run).width()) / 2;
    return layout.placeInRow(run, page, QPointF(left, layout.rowTop(run, page)));
}

// The row's first page: the page a row is read from.
int ContinuousMode::pageAtLine(const PageLayout &layout, double y) const
{
    const PageLayout::RowRun &run = *layout.rowRunAt(y);
    const double index = std::floor((y - run.top) / layout.rowSlotHeight(run));
    // Lines outside the run's rows take the nearest row. With first_page 5, two pages per row and
    // a quotient of 3.4, the result is page 11.
    const double clamped = std::clamp(index, 0.0, double(run.rows - 1));
    return run.first_page + static_cast<int>(clamped) * run.pages_per_row;
}

std::pair<int, int> ContinuousMode::visiblePages(const PageLayout &layout, const QRectF &viewport) const
{
    const std::pair<int, int> none{0, -1};
    if (viewport.bottom() <= 0 || viewport.top() >= layout.stackHeight() || viewport.right() <= 0
        || viewport.left() >= documentSize(layout).width())
        return none;
    int first = pageAtLine(layout, viewport.top());
    if (layout.rowRect(first).bottom() <= viewport.top())
        first = layout.rowPages(first).second + 1;
    int last = layout.rowPages(pageAtLine(layout, viewport.bottom())).second;
    if (layout.rowRect(last).top() >= viewport.bottom())
        last = layout.rowPages(last).first - 1;
    // A viewport wholly inside the gap between single-page rows 3 and 4 ends with first 4 and last
    // 3, so none.
    return first <= last ? std::pair{first, last} : none;
}
