#pragma once

#include "PageLayoutMode.h"

// Every row (a page, or a spread) one under another, centred across the
// widest row, with a gap between rows and above the first and below the
// last. Costs one step per run of equally sized rows, whatever the page
// count.
class ContinuousMode : public PageLayoutMode
{
public:
    static const ContinuousMode &instance();

    bool laysOut(const PageLayout &layout, int page) const override;
    QSizeF documentSize(const PageLayout &layout) const override;
    QRectF pageRect(const PageLayout &layout, int page) const override;
    int pageAtLine(const PageLayout &layout, double y) const override;
    std::pair<int, int> visiblePages(const PageLayout &layout, const QRectF &viewport) const override;
    bool movesOtherPages() const override { return true; }
};
