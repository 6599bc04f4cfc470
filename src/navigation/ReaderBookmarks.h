#pragma once

#include "core/PdfEngine.h"
#include "session/NavigationPlace.h"

#include <QObject>

class BookmarkList;
class BookmarkModel;
class BookmarkStore;
class DocumentSession;
class QAction;
class QMenu;
class QSettings;
class QWidget;
class ReaderNavigation;

// The reader's own bookmarks, put together for the main window: Add
// Bookmark (Ctrl+B) names the place on screen (the outline's section there,
// or "Page N"), the sidebar's "Bookmarks" tab lists, renames, deletes and
// goes to them, Previous and Next Bookmark step through them, and the
// Bookmarks menu lists them. They are kept per file in the settings store.
// Must be destroyed before the navigation it uses.
class ReaderBookmarks : public QObject
{
    Q_OBJECT

public:
    ReaderBookmarks(DocumentSession &session, ReaderNavigation *navigation, QSettings &settings, QMenu *menu,
                    QWidget *window);
    ~ReaderBookmarks() override;

    BookmarkStore *store() const { return _store; }
    BookmarkModel *model() const { return _model; }
    BookmarkList *list() const { return _list; }
    QAction *addAction() const { return _add; }
    QAction *previousAction() const { return _previous; }
    QAction *nextAction() const { return _next; }

    // The menu lists this many bookmarks, those nearest the page on
    // screen; the tab lists them all.
    static constexpr int MENU_ENTRIES = 30;

    // The name a bookmark at `place` gets unless the user types another:
    // the title of the last outline entry at or before it, else "Page N".
    static QString defaultName(const QList<PdfOutlineEntry> &outline, const NavigationPlace &place);

public Q_SLOTS:
    void add_bookmark();
    void go_to_bookmark(int index);
    void go_previous_bookmark();
    void go_next_bookmark();
    void delete_bookmark(int index);

Q_SIGNALS:
    void statusMessage(const QString &text);

private:
    void followDocument();
    void fillMenu();
    void showBookmarksTab();

    DocumentSession &_session;
    ReaderNavigation *_navigation;
    QWidget *_window;
    QMenu *_menu;
    BookmarkStore *_store;
    BookmarkModel *_model;
    BookmarkList *_list;
    QAction *_add = nullptr;
    QAction *_previous = nullptr;
    QAction *_next = nullptr;
    QList<QAction *> _entries; // the menu's bookmark entries, rebuilt when it opens
};
