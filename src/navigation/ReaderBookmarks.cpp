/*
 * Ties the reader's bookmarks to the actions, the sidebar tab and the menu that work on them. The
 * store is pointed at the open file when this object is made and again whenever a document is
 * loaded or closed. Adding takes the place from the page view and suggests a name from the
 * outline. The tab, the menu entries and the Previous and Next actions all end in one method,
 * which jumps through the navigator so that Back returns. Bookmarks are addressed by their index
 * in the store, so an index holds only until the list changes.
 */
#include "ReaderBookmarks.h"

#include "BookmarkList.h"
#include "BookmarkModel.h"
#include "BookmarkStore.h"
#include "NavigationSidebar.h"
#include "PageViewAdapter.h"
#include "PlaceNavigator.h"
#include "ReaderNavigation.h"
#include "document/PDFDocument.h"
#include "session/DocumentNavigation.h"
#include "session/DocumentSession.h"
#include "ui/UiPrompts.h"

#include <QAction>
#include <QDockWidget>
#include <QInputDialog>
#include <QListView>
#include <QMenu>
#include <QTabWidget>

#include <utility>

namespace {
// Points below the top of the view a place shown at the top sits; a
// bookmark that near is the one the reader is at.
constexpr double HERE_SLACK = PageViewAdapter::TOP_MARGIN + 2;

// Walks the outline tree depth first, with the best entry so far in `best_order` and `best_title`,
// which all levels of the recursion share. It never stops early, so the outline need not be in
// page order.
void lastAtOrBefore(const QList<PdfOutlineEntry> &entries, const NavigationPlace &place,
                    std::pair<int, double> *best_order, QString *best_title)
{
    // HERE_SLACK is 12 + 2 = 14 points: with the view's top at 100, an entry at 110 still counts
    // and one at 120 does not. For a place without a position, only entries at the top of its page
    // or on earlier pages count.
    const double here = place.has_position ? place.position.y() + HERE_SLACK : 0.0;
    for (const PdfOutlineEntry &entry : entries) {
        if (entry.isEnabled() && !entry.title.isEmpty()) {
            // Pairs compare the page first and the height second, so (3, 700) comes before (4, 0).
            // An entry without a position counts as the top of its page.
            const std::pair<int, double> order{entry.page, entry.has_position ? entry.position.y() : 0.0};
            const bool before = entry.page < place.page || (entry.page == place.page && order.second <= here);
            // Of entries at one place, the later (deeper) one names it.
            if (before && order >= *best_order) {
                *best_order = order;
                *best_title = entry.title;
            }
        }
        // Children are searched even if their parent is disabled, untitled or past the place,
        // since each has a target of its own.
        lastAtOrBefore(entry.children, place, best_order, best_title);
    }
}
} // namespace

ReaderBookmarks::ReaderBookmarks(DocumentSession &session, ReaderNavigation *navigation, QSettings &settings,
                                 QMenu *menu, QWidget *window)
    : QObject(window)
    , _session(session)
    , _navigation(navigation)
    , _window(window)
    , _menu(menu)
    , _store(new BookmarkStore(settings, this))
    , _model(new BookmarkModel(_store, this))
{
    // Made without a parent; addTab hands it to the tab widget, which owns it from then on.
    _list = new BookmarkList(_model);
    navigation->sidebar()->tabs()->addTab(_list, QStringLiteral("Bookmarks"));

    _add = new QAction(QStringLiteral("&Add Bookmark..."), window);
    _add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    _previous = new QAction(QStringLiteral("&Previous Bookmark"), window);
    _previous->setShortcut(QKeySequence(Qt::ALT | Qt::Key_PageUp));
    _next = new QAction(QStringLiteral("&Next Bookmark"), window);
    _next->setShortcut(QKeySequence(Qt::ALT | Qt::Key_PageDown));
    // The window holds the actions too, so their shortcuts work while the menu is closed.
    window->addActions({_add, _previous, _next});
    connect(_add, &QAction::triggered, this, &ReaderBookmarks::add_bookmark);
    connect(_previous, &QAction::triggered, this, &ReaderBookmarks::go_previous_bookmark);
    connect(_next, &QAction::triggered, this, &ReaderBookmarks::go_next_bookmark);
    menu->addAction(_add);
    menu->addAction(_previous);
    menu->addAction(_next);
    connect(menu, &QMenu::aboutToShow, this, &ReaderBookmarks::fillMenu);

    connect(_list, &BookmarkList::chosen, this, &ReaderBookmarks::go_to_bookmark);
    connect(_list, &BookmarkList::addRequested, this, &ReaderBookmarks::add_bookmark);
    connect(_list, &BookmarkList::deleteRequested, this, &ReaderBookmarks::delete_bookmark);
    PDFDocument &document = session.document();
    connect(&document, &PDFDocument::documentLoaded, this, &ReaderBookmarks::followDocument);
    connect(&document, &PDFDocument::documentClosed, this, &ReaderBookmarks::followDocument);
    // A document may already be open, and its load signal will not come again.
    followDocument();
}

ReaderBookmarks::~ReaderBookmarks()
{
    // The store is a child of this object and is deleted only after this body, so it can still
    // write here; the settings must still exist too.
    _store->writePending();
}

void ReaderBookmarks::followDocument()
{
    const PDFDocument &document = _session.document();
    // A new version of the same file keeps its bookmarks; pages it lost
    // show as missing.
    _model->setPageCount(document.isLoaded() ? document.pageCount() : 0);
    // A close that is part of a reload leaves the store on its file until the load that follows;
    // any other close empties it.
    if (document.isLoaded())
        _store->setFile(document.filePath());
    else if (!document.isReloading())
        _store->setFile(QString());
}

QString ReaderBookmarks::defaultName(const QList<PdfOutlineEntry> &outline, const NavigationPlace &place)
{
    // Sorts before anything on page 1 or later, so the first entry that qualifies replaces it.
    std::pair<int, double> best{0, -1.0};
    QString title;
    lastAtOrBefore(outline, place, &best, &title);
    return title.isEmpty() ? QStringLiteral("Page %1").arg(place.page) : title;
}

void ReaderBookmarks::add_bookmark()
{
    if (!_session.isOpen() || _store->file().isEmpty()) {
        UiPrompts::warning(_window, QStringLiteral("Info"), QStringLiteral("Please open a PDF file first"));
        return;
    }
    const NavigationPlace place = _navigation->navigator()->view()->currentPlace();
    if (!place.isValid())
        return;
    QInputDialog dialog(_window);
    dialog.setWindowTitle(QStringLiteral("Add Bookmark"));
    dialog.setLabelText(QStringLiteral("Bookmark name:"));
    dialog.setTextValue(defaultName(_navigation->documentNavigation()->outline(), place));
    if (UiPrompts::exec(&dialog) != QDialog::Accepted)
        return;
    // A name that is empty once cleaned becomes "Page N", even if the dialog had suggested an
    // outline title.
    const QString name = BookmarkStore::cleanName(dialog.textValue());
    const int index = _store->add(Bookmark{name.isEmpty() ? QStringLiteral("Page %1").arg(place.page) : name, place});
    if (index < 0) {
        Q_EMIT statusMessage(QStringLiteral("No more bookmarks can be kept for this file"));
        return;
    }
    _list->selectRow(index);
    Q_EMIT statusMessage(QStringLiteral("Bookmark added: %1").arg(_store->bookmarks().at(index).name));
}

void ReaderBookmarks::go_to_bookmark(int index)
{
    if (index < 0 || index >= _store->count())
        return;
    const Bookmark &bookmark = _store->bookmarks().at(index);
    if (_model->isMissing(index)) {
        Q_EMIT statusMessage(QStringLiteral("Bookmark \"%1\" is on page %2, which this document does not have")
                                 .arg(bookmark.name)
                                 .arg(bookmark.place.page));
        return;
    }
    _navigation->navigator()->jumpTo(bookmark.place);
    _list->selectRow(index);
    Q_EMIT statusMessage(QStringLiteral("Bookmark: %1 (page %2)").arg(bookmark.name).arg(bookmark.place.page));
}

void ReaderBookmarks::go_previous_bookmark()
{
    if (!_session.isOpen())
        return;
    // The slack keeps the bookmark the reader is at from being found again, which would leave
    // Previous stuck on it.
    int index = _store->previousBefore(_navigation->navigator()->view()->currentPlace(), HERE_SLACK);
    // Bookmarks beyond the document's end are passed over.
    while (index >= 0 && _model->isMissing(index))
        --index;
    if (index < 0)
        Q_EMIT statusMessage(QStringLiteral("No bookmark before this place"));
    else
        go_to_bookmark(index);
}

void ReaderBookmarks::go_next_bookmark()
{
    if (!_session.isOpen())
        return;
    // No loop is needed here: with bookmarks in page order, if the next one lies beyond the
    // document's end, so do those after it.
    const int index = _store->nextAfter(_navigation->navigator()->view()->currentPlace(), HERE_SLACK);
    if (index < 0 || _model->isMissing(index))
        Q_EMIT statusMessage(QStringLiteral("No bookmark after this place"));
    else
        go_to_bookmark(index);
}

void ReaderBookmarks::delete_bookmark(int index)
{
    if (index < 0 || index >= _store->count())
        return;
    // Copied before the removal, because the message needs the name afterwards.
    const QString name = _store->bookmarks().at(index).name;
    _store->remove(index);
    Q_EMIT statusMessage(QStringLiteral("Bookmark deleted: %1").arg(name));
}

void ReaderBookmarks::showBookmarksTab()
{
    NavigationSidebar *sidebar = _navigation->sidebar();
    // Triggering toggles the checkable action, so it is done only while the sidebar is hidden;
    // otherwise it would close it.
    if (!sidebar->isVisible() && _navigation->sidebarAction()->isEnabled())
        _navigation->sidebarAction()->trigger();
    sidebar->tabs()->setCurrentWidget(_list);
    _list->list_view->setFocus();
}

// The bookmarks nearest the page on screen, MENU_ENTRIES at most, then
// the way to all of them.
void ReaderBookmarks::fillMenu()
{
    // Deleting an action also takes it out of the menu. Add, Previous and Next are not in
    // `_entries` and stay.
    qDeleteAll(_entries);
    _entries.clear();
    if (!_session.isOpen() || _store->count() == 0)
        return;
    _entries << _menu->addSeparator();
    const int count = _store->count();
    const int after = _store->nextAfter(NavigationPlace::onPage(_session.currentPage()), -1.0);
    const int near = after < 0 ? count : after;
    // Centres the window on `near` and clamps it to the list. With 100 bookmarks, `near` 50 gives
    // 35 to 64, and `near` 95 gives 70 to 99; with 10, all are listed.
    const int first = qBound(0, near - MENU_ENTRIES / 2, qMax(0, count - MENU_ENTRIES));
    const int last = qMin(count, first + MENU_ENTRIES);
    for (int index = first; index < last; ++index) {
        const Bookmark &bookmark = _store->bookmarks().at(index);
        // A single ampersand in a menu text marks a shortcut letter, so those in names are
        // doubled.
        QAction *entry = _menu->addAction(
            BookmarkModel::rowText(bookmark.name, bookmark.place.page, _model->isMissing(index)).replace(
                QLatin1Char('&'), QStringLiteral("&&")));
        // The index is captured, not the bookmark; rebuilding the entries at each opening keeps it
        // current.
        connect(entry, &QAction::triggered, this, [this, index] { go_to_bookmark(index); });
        _entries << entry;
    }
    if (first > 0 || last < count) {
        _entries << _menu->addSeparator();
        QAction *all = _menu->addAction(QStringLiteral("All %1 Bookmarks...").arg(count));
        connect(all, &QAction::triggered, this, &ReaderBookmarks::showBookmarksTab);
        _entries << all;
    }
}
