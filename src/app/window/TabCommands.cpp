// Document tabs: the one place where a tab's parts are made, switching the
// window to the tab in front, closing, reopening and restoring tabs.
#include "TarvikPDFReader.h"

#include "DocumentTab.h"
#include "core/AppConstants.h"
#include "document/PDFDocument.h"
#include "integration/SyncTexSearch.h"
#include "navigation/ReaderNavigation.h"
#include "tools/AnnotationToolbar.h"
#include "session/DocumentSession.h"
#include "view/PDFView.h"
#include "view/PresentationView.h"
#include "view/SteadyLabel.h"
#include "workflow/ClosedTabs.h"
#include "app/FirstFrameHold.h"
#include "workflow/DocumentPath.h"
#include "workflow/DocumentTitle.h"
#include "workflow/DocumentTabs.h"
#include "workflow/PlaceMemory.h"
#include "workflow/ReaderPreferences.h"
#include "workflow/PageSpreadCommands.h"
#include "workflow/ScrollModeCommand.h"
#include "workflow/UnsavedChangesGuard.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {
const QString OPEN_TABS_KEY = QStringLiteral("open_tabs");
// Counts entries of the stored list, not tabs in the bar, since tabs with no file are left out of
// that list.
const QString FRONT_TAB_KEY = QStringLiteral("open_tabs_front");
} // namespace

void TarvikPDFReader::create_tab_commands()
{
    // Tab changes made in code block the bar's signals, so this runs for switches made through the
    // bar itself. An index with no DocumentTab behind it is ignored.
    connect(document_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (auto *tab = qobject_cast<DocumentTab *>(document_tabs->document(index)))
            show_tab(tab);
    });
    connect(document_tabs, &QTabBar::tabCloseRequested, this, &TarvikPDFReader::close_tab);
    // The actions sit in no menu; adding them to the window is what makes their shortcuts work.
    const auto add_keys = [this](const QList<QKeySequence> &keys, auto slot) {
        auto *action = new QAction(this);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        return action;
    };
    add_keys({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
             [this] { document_tabs->selectNext(); });
    // Qt reports Shift+Tab as Key_Backtab on some platforms and as Key_Tab with Shift on others,
    // so both forms are bound.
    add_keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
              QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
             [this] { document_tabs->selectPrevious(); });
    // The digit key codes are consecutive: number 3 gives Qt::Key_3, so Alt+3 selects tab 3. The
    // number is captured by value, as the loop variable is gone when the key is pressed.
    for (int number = 1; number <= 9; ++number)
        add_keys({QKeySequence(Qt::ALT | (Qt::Key_0 + number))}, [this, number] { document_tabs->selectNumber(number); });
    add_keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)}, &TarvikPDFReader::reopen_closed_tab);
}

// Returns a separate list in bar order, so callers may add or remove tabs while walking it.
QList<DocumentTab *> TarvikPDFReader::tabs() const
{
    QList<DocumentTab *> all;
    for (int i = 0; i < document_tabs->count(); ++i)
        all.append(qobject_cast<DocumentTab *>(document_tabs->document(i)));
    return all;
}

// Makes an empty shell; its parts are built when bring_to_front first shows it. Signals are
// blocked because a tab bar makes its first tab current on insertion, and the resulting show_tab
// would run before the caller has set the pending path.
DocumentTab *TarvikPDFReader::new_tab(int index)
{
    auto *tab = new DocumentTab(this);
    const QSignalBlocker quiet(document_tabs);
    document_tabs->insertDocument(index, tab, QString());
    return tab;
}

// Every tool made here is the tab's: what the window gains meanwhile goes
// with the tab, and is shown only while the tab is in front.
void TarvikPDFReader::build_tab(DocumentTab &tab)
{
    // Must be taken before any part is made, as adopt compares against it to find what the window
    // gained.
    const DocumentTab::Snapshot before(*this);
    // Empties the window's own set of parts so the create calls start without the previous tab's
    // pointers. The caller must have stored those parts first, as bring_to_front does.
    static_cast<DocumentParts &>(*this) = DocumentParts{};
    create_pdf_view();
    create_text_tools();
    create_navigation();
    // Needs the view, document and text overlay made above: it connects to the document and
    // attaches the annotation tools to the view.
    create_save_commands();
    create_lists();
    create_document_preferences();
    synctex = new SyncTexSearch(*session, *pdf_view, *settings, this);
    tab.adopt(*this, before, *this, std::unique_ptr<UnsavedChangesGuard>(unsaved_guard));
    // From here the window and the tab hold the same parts, which the preference call below
    // reaches through the window's members.
    static_cast<DocumentParts &>(*this) = tab.parts;
    apply_document_preferences(ReaderPreferences::load(*settings));
    apply_styles();
}

// Deletes a tab, in front or not. The release helpers work on the window's members, so the tab's
// parts are swapped in for them and the front tab's parts are put back at the end, or an empty set
// when no front tab is left.
void TarvikPDFReader::release_tab(DocumentTab *tab)
{
    if (tab == current_tab)
        store_front_parts();
    static_cast<DocumentParts &>(*this) = tab->parts;
    release_lists();
    release_navigation();
    release_text_tools();
    // The helpers above worked on the window's copies; the tab's own copies of these pointers are
    // cleared before it is deleted.
    tab->parts.lists = nullptr;
    tab->parts.navigation = nullptr;
    tab->parts.bookmarks = nullptr;
    tab->parts.text_overlay = nullptr;
    {
        // Removing a tab can make the bar choose another current one; its signal would start a tab
        // switch in the middle of this release.
        const QSignalBlocker quiet(document_tabs);
        document_tabs->removeTab(document_tabs->indexOf(tab));
    }
    delete tab;
    if (current_tab == tab)
        current_tab = nullptr;
    static_cast<DocumentParts &>(*this) = current_tab ? current_tab->parts : DocumentParts{};
}

// The window works on its own copy of the front tab's parts. Pointers lead to the same objects,
// but plain values such as is_pdf_loaded and current_file can differ from the tab's copy until
// this is called, so call it before reading the front tab's parts.
void TarvikPDFReader::store_front_parts()
{
    if (current_tab)
        current_tab->parts = *this;
}

// Runs the work once per built tab, with the window's members standing for that tab's parts.
// Meanwhile current_tab still names the front tab, so the work must go by the members and not by
// current_tab.
void TarvikPDFReader::with_each_tab(const std::function<void()> &work)
{
    store_front_parts();
    for (DocumentTab *tab : tabs()) {
        // A tab never shown has no parts yet; build_tab gives it the stored preferences later.
        if (!tab->isBuilt())
            continue;
        static_cast<DocumentParts &>(*this) = tab->parts;
        work();
        // Keeps whatever the work changed in the members before the next tab's parts replace them.
        tab->parts = *this;
    }
    if (current_tab)
        static_cast<DocumentParts &>(*this) = current_tab->parts;
}

// Switches to the tab and loads its waiting file, if any. The file is loaded once, as open_pending
// clears the path; later visits only switch.
void TarvikPDFReader::show_tab(DocumentTab *tab)
{
    if (!tab)
        return;
    bring_to_front(tab);
    if (!tab->pending_path.isEmpty())
        open_pending(tab, nullptr);
}

// Switches the window without loading a waiting file. The old tab's parts are stored before
// anything replaces them, and the new tab's are in the members before show_front_state reads them.
void TarvikPDFReader::bring_to_front(DocumentTab *tab)
{
    if (tab != current_tab) {
        DocumentTab *previous = current_tab;
        store_front_parts();
        if (previous) {
            // The page area shows the new tab before the old one's bars go.
            if (tab->isBuilt())
                view_stack->setCurrentWidget(tab->parts.is_pdf_loaded ? static_cast<QWidget *>(tab->parts.pdf_view)
                                                                      : welcome_page);
            previous->leaveFront();
        }
        current_tab = tab;
        if (!tab->isBuilt())
            build_tab(*tab);
        else
            tab->comeToFront(previous);
        static_cast<DocumentParts &>(*this) = tab->parts;
        if (presentation && previous)
            presentation->close();
        // Without this the bar would call show_tab, which would open the waiting file before
        // open_in_new_tab has set its place and passed its fallback.
        const QSignalBlocker quiet(document_tabs);
        document_tabs->setCurrentIndex(document_tabs->indexOf(tab));
        show_front_state();
    }
}

// The tab must already be in front, because load_in_current_tab fills the front tab. With a
// fallback, a failed open returns to that tab; without one, a neighbour takes over. A sole tab is
// kept.
void TarvikPDFReader::open_pending(DocumentTab *tab, DocumentTab *fallback)
{
    const QString path = tab->pending_path;
    const std::optional<PagePositionStore::Position> place = tab->pending_place;
    // Cleared before loading, so a show_tab reached during the load does not open the file a
    // second time.
    tab->pending_path.clear();
    tab->pending_place.reset();
    load_in_current_tab(path);
    if (is_pdf_loaded) {
        if (place)
            place_memory->show(*place);
    } else if (document_tabs->count() > 1) {
        // A file that does not open leaves no empty tab behind.
        if (fallback)
            release_tab_in_front(fallback);
        else
            remove_front_tab();
    }
}

void TarvikPDFReader::show_front_state()
{
    page_status.clear();
    if (!is_pdf_loaded && !current_tab->pending_path.isEmpty()) {
        // Its file opens next: the page area rather than the welcome page.
        view_stack->setCurrentWidget(pdf_view);
        setWindowTitle(app_title());
    } else if (is_pdf_loaded) {
        view_stack->setCurrentWidget(pdf_view);
        hold_page_info_size();
        // The handlers are called directly to fill the page and zoom labels from this tab's
        // session.
        on_page_changed(session->currentPage());
        on_zoom_changed(session->zoomFactor());
        update_window_title();
    } else {
        view_stack->setCurrentWidget(welcome_page);
        page_info_label->clear();
        SteadyLabel::release(page_info_label);
        zoom_label->setText(QStringLiteral("100%"));
        setWindowTitle(app_title());
    }
    close_action->setEnabled(is_pdf_loaded);
    close_btn->setEnabled(is_pdf_loaded);
    continuous_scrolling_action->setChecked(scroll_mode->isContinuous());
    // The Hand tool is the window's, whichever tab is in front.
    pdf_view->setHandTool(hand_tool_action->isChecked());
    page_spreads->follow(pdf_view);
    update_file_info();
    update_save_commands();
    annotation_toolbar->setTools(annotation_tool, annotation_shapes);
}

void TarvikPDFReader::update_window_title()
{
    setWindowTitle(DocumentTitle::windowTitle(app_title(), DocumentPath::fileName(current_file),
                                              pdf_document->metadata(), DocumentTitle::showTitle(*settings)));
    // Setting the title replaces all of it, including the leading star, so the mark is put back
    // last.
    mark_unsaved_in_title(session->changes().hasUnsavedChanges());
}

DocumentTab *TarvikPDFReader::tab_showing(const QString &path) const
{
    const QString wanted = DocumentPath::normalised(path);
    for (DocumentTab *tab : tabs()) {
        // A waiting file counts as shown. For the front tab the window's current_file is read,
        // since the tab's stored copy may be out of date.
        const QString shown = !tab->pending_path.isEmpty() ? DocumentPath::normalised(tab->pending_path)
                              : tab == current_tab        ? current_file
                                                          : tab->parts.current_file;
        // A tab without a file never matches, even when the wanted path is empty.
        if (!shown.isEmpty() && shown == wanted)
            return tab;
    }
    return nullptr;
}

void TarvikPDFReader::open_in_new_tab(const QString &file_path, int index,
                                      const std::optional<PagePositionStore::Position> &place)
{
    DocumentTab *previous = current_tab;
    DocumentTab *tab = new_tab(index);
    // Shown with its file to come, the tab starts on the page area.
    tab->pending_path = file_path;
    // Not show_tab, which would open the file at once with neither the place nor the previous tab
    // to fall back on.
    bring_to_front(tab);
    tab->pending_place = place;
    open_pending(tab, previous);
}

void TarvikPDFReader::release_tab_in_front(DocumentTab *next)
{
    DocumentTab *leaving = current_tab;
    show_tab(next);
    // If next was null or already in front, nothing switched and the tab is kept.
    if (leaving && leaving != current_tab)
        release_tab(leaving);
}

void TarvikPDFReader::remove_front_tab()
{
    const QList<DocumentTab *> all = tabs();
    const int index = static_cast<int>(all.indexOf(current_tab));
    // The right neighbour comes first, then the left. With tabs A, B, C, closing B shows C, and
    // closing C shows B.
    DocumentTab *next = index + 1 < all.size() ? all.at(index + 1) : all.value(index - 1);
    DocumentTab *leaving = current_tab;
    show_tab(next);
    // Closed behind the new front tab, its place is written as it goes.
    if (leaving->parts.pdf_document && leaving->parts.is_pdf_loaded)
        leaving->parts.pdf_document->close();
    release_tab(leaving);
}

void TarvikPDFReader::close_tab(int index)
{
    auto *tab = qobject_cast<DocumentTab *>(document_tabs->document(index));
    if (!tab)
        return;
    // close_current_file takes no tab and acts on the front one, so the tab is brought there
    // first.
    show_tab(tab);
    close_current_file();
}

// Must run while the document is still loaded and its tab still in the bar, as both the place and
// the index are read from them.
void TarvikPDFReader::remember_closed_tab()
{
    if (!is_pdf_loaded)
        return;
    ClosedTabs::Entry entry;
    entry.place = place_memory->place();
    entry.index = document_tabs->indexOf(current_tab);
    closed_tabs->push(entry);
}

// The entry is used up whatever follows. A file already open is only shown, an empty front tab is
// reused, and otherwise a new tab is made at the old index.
void TarvikPDFReader::reopen_closed_tab()
{
    const std::optional<ClosedTabs::Entry> entry = closed_tabs->pop();
    if (!entry)
        return;
    if (DocumentTab *open = tab_showing(entry->place.path)) {
        show_tab(open);
        return;
    }
    if (!is_pdf_loaded) {
        load_in_current_tab(entry->place.path);
        if (is_pdf_loaded)
            place_memory->show(entry->place);
        return;
    }
    open_in_new_tab(entry->place.path, entry->index, entry->place);
}

void TarvikPDFReader::open_files_when_shown(const QStringList &file_paths)
{
    // Behind the file in front, each opens once its tab is first shown.
    for (const QString &file_path : file_paths) {
        const QString path = DocumentPath::normalised(file_path);
        // Catches repeats within the list too: for a, b, a the third is skipped, because the first
        // a is already waiting in its tab.
        if (tab_showing(path))
            continue;
        DocumentTab *tab = new_tab(-1);
        tab->pending_path = path;
        document_tabs->setPath(document_tabs->indexOf(tab), path);
    }
}

void TarvikPDFReader::synctex_forward_when_shown(const QString &pdf_path, int line, int column, const QString &source)
{
    // After the open of the file, which is scheduled first.
    QTimer::singleShot(0, this, [this, pdf_path, line, column, source] {
        if (DocumentTab *tab = tab_showing(pdf_path))
            show_tab(tab);
        // Read when the timer fires and after the switch, so this is the search tool of the tab
        // then in front.
        synctex->forwardSearch(pdf_path, line, column, source);
    });
}

void TarvikPDFReader::store_open_tabs()
{
    if (!ReaderPreferences::load(*settings).reopen_documents) {
        // With the preference off, the old list is removed so it cannot come back when the
        // preference is turned on again.
        settings->remove(OPEN_TABS_KEY);
        settings->remove(FRONT_TAB_KEY);
        return;
    }
    store_front_parts();
    QList<PagePositionStore::Position> places;
    int front = 0;
    for (DocumentTab *tab : tabs()) {
        // Counts the places stored so far. For an empty tab, A and B with B in front, this gives
        // 1, the position of B in the stored list.
        if (tab == current_tab)
            front = static_cast<int>(places.size());
        // A tab whose file was never loaded keeps the place it was waiting to show, or just its
        // path if it had none.
        if (!tab->pending_path.isEmpty()) {
            places.append(tab->pending_place.value_or(PagePositionStore::Position{tab->pending_path}));
            places.last().path = tab->pending_path;
        } else if (tab->parts.is_pdf_loaded) {
            places.append(tab->parts.place_memory->place());
        }
    }
    settings->setValue(OPEN_TABS_KEY, PagePositionStore::toJson(places));
    settings->setValue(FRONT_TAB_KEY, front);
}

// Returns true when at least one stored file still exists and its opening has been scheduled. Only
// the front tab's file is loaded then; the others wait until their tabs are shown.
bool TarvikPDFReader::restore_open_tabs_when_shown()
{
    if (!ReaderPreferences::load(*settings).reopen_documents)
        return false;
    QList<PagePositionStore::Position> places;
    for (const PagePositionStore::Position &place : PagePositionStore::fromStoredValue(settings->value(OPEN_TABS_KEY))) {
        if (QFileInfo(place.path).isFile())
            places.append(place);
    }
    if (places.isEmpty())
        return false;
    // Keeps the index inside the list: a stored 5 with two files left gives 1. The list must not
    // be empty here, which the check above ensures.
    const int front = qBound(0, settings->value(FRONT_TAB_KEY, 0).toInt(), static_cast<int>(places.size()) - 1);
    DocumentTab *front_tab = nullptr;
    for (int i = 0; i < places.size(); ++i) {
        // The first file takes the existing front tab if that holds no document, so no empty tab
        // stays beside the restored ones.
        DocumentTab *tab = i == 0 && !is_pdf_loaded ? current_tab : new_tab(-1);
        tab->pending_path = places.at(i).path;
        tab->pending_place = places.at(i);
        document_tabs->setPath(document_tabs->indexOf(tab), DocumentPath::normalised(places.at(i).path));
        if (i == front)
            front_tab = tab;
    }
    start_on_page_area_for(places.at(front).path);
    start_up_open_pending = true;
    // Runs from the event loop, after this call has returned. The flag stays set until the load
    // has ended, and the first frame is released last, once the page area or welcome page has been
    // settled.
    QTimer::singleShot(0, this, [this, front_tab] {
        show_tab(front_tab);
        start_up_open_pending = false;
        if (!is_pdf_loaded)
            view_stack->setCurrentWidget(welcome_page);
        first_frame_hold->release();
    });
    return true;
}
