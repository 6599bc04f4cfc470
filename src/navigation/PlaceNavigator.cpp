/*
 * Records jumps in the history and has the view show the places. A jump made by someone else is
 * caught through _expected_from, which the next page change uses up; the methods that move the
 * view themselves clear it first, so their page changes are not recorded again.
 */
#include "PlaceNavigator.h"

#include "PageViewAdapter.h"

#include <QTimer>

PlaceNavigator::PlaceNavigator(PageViewAdapter *view, QObject *parent)
    : QObject(parent)
    , _view(view)
{
    connect(view, &PageViewAdapter::jumpedWithControls, this, &PlaceNavigator::record);
    connect(view, &PageViewAdapter::currentPageChanged, this, [this](int page) {
        if (!_expected_from.isValid())
            return;
        const NavigationPlace from = _expected_from;
        _expected_from = {};
        record(from, NavigationPlace::onPage(page));
    });
}

void PlaceNavigator::record(const NavigationPlace &from, const NavigationPlace &to)
{
    _history.recordJump(from, to);
}

void PlaceNavigator::jumpTo(const NavigationPlace &place)
{
    if (!place.isValid() || place.page > _view->pageCount())
        return;
    _expected_from = {};
    // Recorded before showPlace, while currentPlace is still the place being left.
    record(_view->currentPlace(), place);
    _view->showPlace(place);
}

void PlaceNavigator::expectJumpFromHere()
{
    _expected_from = _view->currentPlace();
    // Runs once control is back in the event loop, so a later, unrelated page change is not
    // recorded.
    QTimer::singleShot(0, this, [this] { _expected_from = {}; });
}

void PlaceNavigator::goBack()
{
    _expected_from = {};
    _view->showPlace(_history.back(_view->currentPlace()));
}

void PlaceNavigator::goForward()
{
    _expected_from = {};
    _view->showPlace(_history.forward(_view->currentPlace()));
}

void PlaceNavigator::startOver()
{
    _expected_from = {};
    _history.clear();
}
