/*
 * Clamps the requested page into 1 to the page count, itself taken as at least 1: 12 of 0 gives
 * page 1.
 */
#include "StartPage.h"

#include <algorithm>

StartPage::StartPage(int requested, int page_count)
    : _requested(requested)
    , _page_count(std::max(page_count, 1))
    , _page(std::clamp(requested, 1, _page_count))
{
}

QString StartPage::notice() const
{
    if (_page == _requested)
        return QString();
    return QStringLiteral("Page %1 does not exist; showing page %2 of %3").arg(_requested).arg(_page).arg(_page_count);
}
