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
    const PageLayout::Run &run = *layout.runOf(page);
    const QSizeF size = layout.shownSize(run.points);
    const double left = PageLayout::PAGE_GAP + (layout.widestShown() - size.width()) / 2;
    return QRectF(QPointF(left, layout.pageTop(run, page)), size);
}

int ContinuousMode::pageAtLine(const PageLayout &layout, double y) const
{
    const PageLayout::Run &run = *layout.runAt(y);
    const double index = std::floor((y - run.top) / layout.slotHeight(run));
    const double clamped = std::clamp(index, 0.0, double(run.count - 1));
    return run.first_page + static_cast<int>(clamped);
}

std::pair<int, int> ContinuousMode::visiblePages(const PageLayout &layout, const QRectF &viewport) const
{
    const std::pair<int, int> none{0, -1};
    if (viewport.bottom() <= 0 || viewport.top() >= layout.stackHeight() || viewport.right() <= 0
        || viewport.left() >= documentSize(layout).width())
        return none;
    int first = pageAtLine(layout, viewport.top());
    if (pageRect(layout, first).bottom() <= viewport.top())
        ++first;
    int last = pageAtLine(layout, viewport.bottom());
    if (pageRect(layout, last).top() >= viewport.bottom())
        --last;
    return first <= last ? std::pair{first, last} : none;
}
