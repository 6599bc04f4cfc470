#pragma once

#include "session/NavigationHistory.h"

#include <QObject>

class PageViewAdapter;

// Goes to places in the document and keeps the history of jumps: links,
// outline entries, thumbnails, search hits and the view's own page
// controls record where the reader came from; Back and Forward return.
class PlaceNavigator : public QObject
{
    Q_OBJECT

public:
    explicit PlaceNavigator(PageViewAdapter *view, QObject *parent = nullptr);

    NavigationHistory *history() { return &_history; }
    PageViewAdapter *view() const { return _view; }

    // A jump the history records.
    void jumpTo(const NavigationPlace &place);
    void jumpToPage(int page) { jumpTo(NavigationPlace::onPage(page)); }
    // Whoever is about to change the page with a jump of its own (a search
    // hit) calls this first; the page change that follows is recorded.
    void expectJumpFromHere();

    void goBack();
    void goForward();
    // Another file: a new history.
    void startOver();

private:
    void record(const NavigationPlace &from, const NavigationPlace &to);

    PageViewAdapter *_view;
    NavigationHistory _history;
    NavigationPlace _expected_from;
};
