#pragma once

#include "document/TextMatcher.h"

#include <QObject>

class AnnotationListPanel;
class DocumentSession;
class PageTextOverlay;
class ReaderNavigation;
class SearchResultsPanel;

// The sidebar's lists, put together for the main window: the
// "Annotations" tab with every annotation of the document and the "Search"
// tab with every hit of a query. Must be destroyed before the navigation and
// the text overlay it uses.
class ReaderLists : public QObject
{
    Q_OBJECT

public:
    ReaderLists(DocumentSession &session, ReaderNavigation *navigation, PageTextOverlay *overlay,
                QObject *parent = nullptr);
    ~ReaderLists() override;

    SearchResultsPanel *searchResults() const { return _search_results; }
    AnnotationListPanel *annotations() const { return _annotations; }

public Q_SLOTS:
    // Shows the "Search" tab with the hits of `query` (listed anew unless
    // they are the ones shown); an empty query leaves the field to the user.
    void show_search(const QString &query, const TextSearchOptions &options);
    void show_annotations();
    // Page `page` (1-based) gained or lost an annotation.
    void annotations_changed(int page);

Q_SIGNALS:
    // A hit was gone to from the list: the find dialog's steps go on from it.
    void hitChosen(const QString &query, const TextSearchOptions &options, int page, int hit_index);

private:
    void showTab(QWidget *tab);

    ReaderNavigation *_navigation;
    AnnotationListPanel *_annotations;
    SearchResultsPanel *_search_results;
};
