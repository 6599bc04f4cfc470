#include "SinglePageMode.h"

#include "PageLayout.h"

const SinglePageMode &SinglePageMode::instance()
{
    static const SinglePageMode mode;
    return mode;
}

bool SinglePageMode::laysOut(const PageLayout &layout, int page) const
{
    return page == layout.singlePage();
}

QSizeF SinglePageMode::documentSize(const PageLayout &layout) const
{
    return layout.shownSize(layout.pageSize(layout.singlePage()));
}

QRectF SinglePageMode::pageRect(const PageLayout &layout, int page) const
{
    return QRectF(QPointF(0, 0), layout.shownSize(layout.pageSize(page)));
}

int SinglePageMode::pageAtLine(const PageLayout &layout, double) const
{
    return layout.singlePage();
}

std::pair<int, int> SinglePageMode::visiblePages(const PageLayout &layout, const QRectF &viewport) const
{
    const int page = layout.singlePage();
    if (pageRect(layout, page).intersects(viewport))
        return {page, page};
    return {0, -1};
}
