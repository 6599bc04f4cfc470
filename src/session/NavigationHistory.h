#pragma once

#include "NavigationPlace.h"

#include <QList>
#include <QObject>

// Back and forward through the places the reader jumped from and to, as a
// web browser does: a jump drops the places ahead, going back and forward
// moves through the rest. Ordinary paging is not recorded.
class NavigationHistory : public QObject
{
    Q_OBJECT

public:
    static constexpr int MAX_PLACES = 100;

    explicit NavigationHistory(QObject *parent = nullptr);

    // The reader jumped from `from` to `to`.
    void recordJump(const NavigationPlace &from, const NavigationPlace &to);
    bool canGoBack() const { return _index > 0; }
    bool canGoForward() const { return _index + 1 < _places.size(); }
    // The place to show, or an invalid one when there is none. `current` is
    // where the reader is now; it takes the place of the one being left,
    // so going forward again returns to it.
    NavigationPlace back(const NavigationPlace &current);
    NavigationPlace forward(const NavigationPlace &current);
    // A new document: nothing to go back or forward to.
    void clear();

    const QList<NavigationPlace> &places() const { return _places; }
    int currentIndex() const { return _index; }

Q_SIGNALS:
    void changed();

private:
    void leave(const NavigationPlace &current);

    QList<NavigationPlace> _places;
    int _index = -1; // the place the reader is at, -1 with none
};
