#pragma once

#include <QPointF>

// A place in the open document: a page (1-based) and, when known, a point
// on it in points from the top-left corner of the page as shown.
struct NavigationPlace
{
    int page = 0;
    QPointF position;
    bool has_position = false;

    bool isValid() const { return page > 0; }
    // Two places on the same page count as one: history keeps where the
    // reader jumped, not every scroll on a page.
    bool samePage(const NavigationPlace &other) const { return page == other.page; }
    bool operator==(const NavigationPlace &other) const
    {
        return page == other.page && has_position == other.has_position
               && (!has_position || position == other.position);
    }

    static NavigationPlace onPage(int page) { return NavigationPlace{page, {}, false}; }
    static NavigationPlace at(int page, const QPointF &position)
    {
        return NavigationPlace{page, position, true};
    }
};
