/*
 * Puts the annotation and search panels into the sidebar as tabs and joins them to the navigator.
 * A chosen annotation is a jump the navigator makes itself; a search hit changes the page on its
 * own, so the navigator is only told beforehand. Requests from outside bring up the right tab
 * first, then fill or focus its panel.
 */
#include "ReaderLists.h"

#include "AnnotationListPanel.h"
#include "NavigationSidebar.h"
#include "PlaceNavigator.h"
#include "ReaderNavigation.h"
#include "SearchResultsModel.h"
#include "SearchResultsPanel.h"
#include "session/DocumentSession.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>

ReaderLists::ReaderLists(DocumentSession &session, ReaderNavigation *navigation, PageTextOverlay *overlay,
                         QObject *parent)
    : QObject(parent)
    , _navigation(navigation)
    , _annotations(new AnnotationListPanel(session.document()))
    , _search_results(new SearchResultsPanel(session, overlay))
{
    navigation->sidebar()->tabs()->addTab(_annotations, QStringLiteral("Annotations"));
    connect(_annotations, &AnnotationListPanel::placeChosen, navigation->navigator(), &PlaceNavigator::jumpTo);
    navigation->sidebar()->tabs()->addTab(_search_results, QStringLiteral("Search"));
    // Must arrive before the page changes, while the place the reader is leaving can still be
    // recorded.
    connect(_search_results, &SearchResultsPanel::hitPageAboutToShow, navigation->navigator(),
            &PlaceNavigator::expectJumpFromHere);
    connect(_search_results, &SearchResultsPanel::hitChosen, this, &ReaderLists::hitChosen);
}

// Deleting a panel also removes its tab, so the tab widget will not delete it a second time.
ReaderLists::~ReaderLists()
{
    // The tabs hold the panels; they go now, while what they use is still there.
    delete _search_results;
    delete _annotations;
}

void ReaderLists::show_annotations()
{
    showTab(_annotations);
    _annotations->list_view->setFocus();
}

void ReaderLists::annotations_changed(int page)
{
    _annotations->page_changed(page);
}

void ReaderLists::show_search(const QString &query, const TextSearchOptions &options)
{
    showTab(_search_results);
    // The hits count as shown only if the query and both options match and the search is running
    // or found something; a finished search without hits is run again.
    const bool shown = query == _search_results->query()
                       && options == TextSearchOptions{_search_results->case_sensitive_check->isChecked(),
                                                       _search_results->whole_word_check->isChecked()}
                       && (_search_results->isSearching() || _search_results->model()->hitCount() > 0);
    if (!query.isEmpty() && !shown)
        _search_results->find_all(query, options);
    _search_results->find_input->setFocus();
    _search_results->find_input->selectAll();
}

void ReaderLists::showTab(QWidget *tab)
{
    NavigationSidebar *sidebar = _navigation->sidebar();
    // Only a hidden sidebar is toggled, since triggering the action on a visible one would hide
    // it.
    if (!sidebar->isVisible() && _navigation->sidebarAction()->isEnabled())
        _navigation->sidebarAction()->trigger();
    sidebar->tabs()->setCurrentWidget(tab);
}
