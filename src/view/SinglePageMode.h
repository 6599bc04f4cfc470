#pragma once

#include "PageLayoutMode.h"

// One row alone (a page, or a spread), its top-left corner at the origin:
// the area is that row.
class SinglePageMode : public PageLayoutMode
{
public:
    static const SinglePageMode &instance();

    bool laysOut(const PageLayout &layout, int page) const override;
    QSizeF documentSize(const PageLayout &layout) const override;
    QRectF pageRect(const PageLayout &layout, int page) const override;
    int pageAtLine(const PageLayout &layout, double y) const override;
    std::pair<int, int> visiblePages(const PageLayout &layout, const QRectF &viewport) const override;
    bool movesOtherPages() const override { return false; }
};
