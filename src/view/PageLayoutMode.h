#pragma once

#include <QRectF>

#include <utility>

class PageLayout;

// How a PageLayout places its pages: one page alone, all of them stacked,
// later two side by side. A mode holds no state of its own; it reads the
// layout's runs of page sizes, so a new mode is one small class.
//
// Positions are the layout's logical pixels; every page asked about is
// within the layout's page count.
class PageLayoutMode
{
public:
    virtual ~PageLayoutMode() = default;

    // Whether the mode shows `page` at all.
    virtual bool laysOut(const PageLayout &layout, int page) const = 0;
    // The whole area the mode's pages take.
    virtual QSizeF documentSize(const PageLayout &layout) const = 0;
    // The rectangle of a page the mode lays out.
    virtual QRectF pageRect(const PageLayout &layout, int page) const = 0;
    // The page whose slot holds the line at height `y`, clamped.
    virtual int pageAtLine(const PageLayout &layout, double y) const = 0;
    // First and last page that meet `viewport`; {0, -1} when none does.
    virtual std::pair<int, int> visiblePages(const PageLayout &layout, const QRectF &viewport) const = 0;
    // Whether a page's new size can move the pages the viewport shows.
    virtual bool movesOtherPages() const = 0;
};
