#pragma once

#include "document/TextMatcher.h"

#include <QObject>

class DocumentSession;
class PageTextOverlay;
class ReaderNavigation;
class SearchResultsPanel;

// The sidebar's lists, put together for the main window: the "Search" tab
// with every hit of a query. Must be destroyed before the navigation and
// the text overlay it uses.
class ReaderLists : public QObject
{
    Q_OBJECT

public:
    ReaderLists(DocumentSession &session, ReaderNavigation *navigation, PageTextOverlay *overlay,
                QObject *parent = nullptr);
    ~ReaderLists() override;

    SearchResultsPanel *searchResults() const { return _search_results; }

public Q_SLOTS:
    // Shows the "Search" tab with the hits of `query` (listed anew unless
    // they are the ones shown); an empty query leaves the field to the user.
    void show_search(const QString &query, const TextSearchOptions &options);

Q_SIGNALS:
    // A hit was gone to from the list: the find dialog's steps go on from it.
    void hitChosen(const QString &query, const TextSearchOptions &options, int page, int hit_index);

private:
    void showTab(QWidget *tab);

    ReaderNavigation *_navigation;
    SearchResultsPanel *_search_results;
};
