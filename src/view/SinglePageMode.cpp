/*
 * Bases its answers on the row of the layout's singlePage() and leaves sizes and placement to
 * PageLayout; only pageRect looks up the row of the page it is given.
 */
#include "SinglePageMode.h"

#include "PageLayout.h"

const SinglePageMode &SinglePageMode::instance()
{
    static const SinglePageMode mode;
    return mode;
}

bool SinglePageMode::laysOut(const PageLayout &layout, int page) const
{
    const auto [first, last] = layout.rowPages(layout.singlePage());
    return page >= first && page <= last;
}

QSizeF SinglePageMode::documentSize(const PageLayout &layout) const
{
    return layout.rowSize(*layout.rowRunOf(layout.singlePage()));
}

QRectF SinglePageMode::pageRect(const PageLayout &layout, int page) const
{
    return layout.placeInRow(*layout.rowRunOf(page), page, QPointF(0, 0));
}

int SinglePageMode::pageAtLine(const PageLayout &layout, double) const
{
    return layout.singlePage();
}

std::pair<int, int> SinglePageMode::visiblePages(const PageLayout &layout, const QRectF &viewport) const
{
    const int page = layout.singlePage();
    if (QRectF(QPointF(0, 0), documentSize(layout)).intersects(viewport))
        return layout.rowPages(page);
    // The first page lies past the last, so the range is empty and a loop from one to the other
    // runs no times.
    return {0, -1};
}
