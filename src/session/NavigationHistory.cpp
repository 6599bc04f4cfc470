/*
 * Keeps the visited places in one list with _index at the reader's own; a jump cuts off what lies
 * ahead, while back and forward store the current place before they step.
 */
#include "NavigationHistory.h"

NavigationHistory::NavigationHistory(QObject *parent)
    : QObject(parent)
{
}

void NavigationHistory::recordJump(const NavigationPlace &from, const NavigationPlace &to)
{
    if (!from.isValid() || !to.isValid() || from.samePage(to))
        return;
    // With _index 1 of four places, two remain; with -1, none.
    _places.resize(_index + 1);
    if (_places.isEmpty() || !_places.last().samePage(from))
        _places.append(from);
    else
        _places.last() = from;
    _places.append(to);
    // The oldest go first: 101 places become 100, and _index 99.
    while (_places.size() > MAX_PLACES)
        _places.removeFirst();
    _index = int(_places.size()) - 1;
    Q_EMIT changed();
}

void NavigationHistory::leave(const NavigationPlace &current)
{
    if (current.isValid())
        _places[_index] = current;
}

NavigationPlace NavigationHistory::back(const NavigationPlace &current)
{
    if (!canGoBack())
        return {};
    leave(current);
    --_index;
    Q_EMIT changed();
    return _places[_index];
}

NavigationPlace NavigationHistory::forward(const NavigationPlace &current)
{
    if (!canGoForward())
        return {};
    leave(current);
    ++_index;
    Q_EMIT changed();
    return _places[_index];
}

void NavigationHistory::clear()
{
    if (_places.isEmpty())
        return;
    _places.clear();
    _index = -1;
    Q_EMIT changed();
}
