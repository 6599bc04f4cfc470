#pragma once

#include "DocumentParts.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <optional>

#include "workflow/PagePositionStore.h"

class FindDialog;
class FirstFrameHold;
class ModernSplashScreen;
class PageColourCommands;
class PageNumberOverlay;
class DocumentReloader;
class DocumentSaver;
class AnnotationTool;
class AnnotationToolbar;
class UnsavedChangesGuard;
class DocumentSession;
class EarlyPreparation;
class PagePositionStore;
class PlaceMemory;
class FullScreenMode;
class PresentationView;
class PageTextOverlay;
class PDFDocument;
class PDFView;
class QAction;
class ReaderBookmarks;
class ReaderLists;
class ReaderNavigation;
class QLabel;
class WelcomeLabel;
class QMenu;
class QPrinter;
class QScrollArea;
class QSettings;
class QStackedWidget;
class QStatusBar;
class QToolBar;
class SettingsWriteBack;
class QToolButton;
class QUrl;
class ScrollModeCommand;
class PageSpreadCommands;
class SmoothScroller;
class DocumentTab;
class DocumentTabs;
class ClosedTabs;
struct ReaderPreferences;

// The one main window: frame, document tabs, and every command.
// Construction and the frame live in src/app; each group of commands is
// defined in the folder of the subsystem it belongs to. Its DocumentParts
// (session, pdf_view, pdf_document, the tools) are those of the tab in
// front: switching tabs puts the other tab's in.
class TarvikPDFReader : public QMainWindow, public DocumentParts
{
    Q_OBJECT

public:
    // Called during construction once the widgets are built and styled: the
    // page area then has the width it is shown at.
    using StyledHook = std::function<void(TarvikPDFReader &window)>;

    explicit TarvikPDFReader(QWidget *parent = nullptr, ModernSplashScreen *splash_screen = nullptr,
                             const StyledHook &when_styled = {});
    ~TarvikPDFReader() override;

    static QIcon create_app_icon();

    // Frame (src/app).
    void show_loading(const QString &message);
    void hide_loading();
    void load_settings();
    void save_settings();

    // Document workflow (src/workflow).
    void update_file_info();
    void show_pdf_engine_status();
    void add_to_recent_files(const QString &file_path);
    void load_recent_files();
    void save_recent_files();
    void update_recent_menu();
    // Schedules opening `file_path` once the event loop runs (command line),
    // at `page` when given (the nearest page that exists), then at the named
    // `destination` when given and in the file.
    void open_file_when_shown(const QString &file_path, std::optional<int> page = std::nullopt,
                              std::optional<QString> destination = std::nullopt);
    // A window about to open `file_path` as it shows starts on its page area.
    void start_on_page_area_for(const QString &file_path);
    // The file named on the command line, prepared while the window was
    // built; its open takes the work over. Owned by the caller.
    void use_early_preparation(EarlyPreparation *preparation) { early_preparation = preparation; }
    // Called just before the window's first frame. While the open of the
    // file named at start-up is still to come or under way (its first page
    // still rendering), the frame waits for it, first_frame_hold_ms at most,
    // and shows the opened document at once instead of a frame of its own
    // before it. Otherwise the first page rendered while the window was
    // built, if ready, comes with the frame ahead of the open that takes
    // the work over.
    void first_frame_coming();
    static constexpr int FIRST_FRAME_HOLD_MS = 150;
    int first_frame_hold_ms = FIRST_FRAME_HOLD_MS;

    // Appearance (src/workflow).
    void apply_styles();
    // The theme's font and palette, put into force before the widgets are
    // built: they are made with them instead of restyled by apply_styles().
    void prepare_styles();
    void update_welcome_display();
    QString get_pdf_engine_installation_html(const QString &text_color) const;

    // Preferences (src/workflow).
    // Makes the stored preferences take effect (welcome page, scrolling,
    // page numbers); at start and after the Settings dialog saved them.
    void apply_preferences();
    // With "open last file" on, schedules opening the newest recent file
    // that still exists; start-up calls it when no file was named.
    void open_last_file_when_shown();
    // With "remember position" on, shows the place `current_file` was left
    // at (page, point and zoom); false when there is none to go back to.
    bool restore_page_position();

    // Tabs (TabCommands.cpp): one per open document, in the bar's order.
    QList<DocumentTab *> tabs() const;
    // Puts `tab` in front: the window's parts become its parts, and the
    // title, status bar, page bar and tools follow. A tab restored at
    // start-up opens its file now.
    void show_tab(DocumentTab *tab);
    // The tab whose file is `path`, if one is open (or waiting to open).
    DocumentTab *tab_showing(const QString &path) const;
    // The further files named at start-up: one tab each, behind the
    // first; each opens once first shown.
    void open_files_when_shown(const QStringList &file_paths);
    // A forward search in `pdf_path`, in its tab, after the opens scheduled.
    void synctex_forward_when_shown(const QString &pdf_path, int line, int column, const QString &source);
    // With the preference on, the tabs open at the last exit come back
    // (only the front one opens now, the others once shown); false when
    // there are none.
    bool restore_open_tabs_when_shown();
    void store_open_tabs();

public Q_SLOTS:
    void show_normal();
    void tray_icon_activated(QSystemTrayIcon::ActivationReason reason);

    // File menu.
    void open_file(const QString &file_path = QString());
    void load_pdf_file(const QString &file_path);
    void close_current_file();
    // Ctrl+W's question for tab `index`, middle-click on it.
    void close_tab(int index);
    // Ctrl+Shift+T: the tab closed last, where it stood, at its place.
    void reopen_closed_tab();
    void save_document();
    void save_document_as();
    void clear_recent_files();
    void print_document();
    void print_preview();
    void print_preview_page(QPrinter *printer);
    void export_as_image();
    void set_as_default_pdf_reader();
    // Edit menu.
    void find_text();
    void find_next_hit();
    void find_previous_hit();
    void find_all();
    void copy_page();
    void select_all();
    // View menu.
    void zoom_in();
    void zoom_out();
    void fit_to_width();
    void fit_to_page();
    // Puts the keys in the page number field, its number selected.
    void go_to_page();
    void rotate_left();
    void rotate_right();
    // H: a left drag pans the page; S (or Esc): it selects text again.
    void use_hand_tool();
    void use_selection_tool();
    void toggle_night_mode();
    // F11: the pages on the whole screen, without the window's bars; Esc leaves.
    void toggle_full_screen();
    // F5: the document as slides on the whole screen, from the current page.
    void start_presentation();
    void toggle_continuous_scrolling(bool on);
    // Fit Width and Fit Page leave the pages' margins out; kept for the next start.
    void toggle_trim_margins(bool on);
    // Tools and Help menus, toolbar extras.
    void show_properties();
    void extract_text();
    void install_pdf_modules();
    void show_help();
    void show_about();
    void check_updates();
    void open_feedback();
    void open_website();
    void open_hot_exhibitions();
    void open_settings();

    // Page view and session signals.
    void on_view_closed();
    void on_document_reloaded();
    void on_page_changed(int page);
    void hold_page_info_size();
    void on_zoom_changed(double factor);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void report_progress(int value, const QString &text);
    void init_ui();
    void create_menu_bar();
    void create_save_commands();
    void create_annotation_commands();
    void create_form_commands();
    void create_annotation_toolbar();
    void update_save_commands();
    void mark_unsaved_in_title(bool unsaved);
    bool confirm_close();
    void close_open_file();
    void create_main_toolbar();
    void create_toolbar_buttons();
    void create_right_toolbar();
    void create_central_widget();
    void create_pdf_view();
    void create_tab_commands();
    DocumentTab *new_tab(int index);
    // The one place where the parts of a tab are made.
    void build_tab(DocumentTab &tab);
    void release_tab(DocumentTab *tab);
    void store_front_parts();
    // Runs `work` with the window holding each built tab's parts in turn.
    void with_each_tab(const std::function<void()> &work);
    // show_tab() without opening the tab's file yet.
    void bring_to_front(DocumentTab *tab);
    // Opens the file the tab waits for; one that fails takes the tab away
    // (in front then: `fallback`, or its neighbour).
    void open_pending(DocumentTab *tab, DocumentTab *fallback);
    void show_front_state();
    void update_window_title();
    void load_in_current_tab(const QString &file_path);
    void open_in_new_tab(const QString &file_path, int index,
                         const std::optional<PagePositionStore::Position> &place);
    void release_tab_in_front(DocumentTab *next);
    void remove_front_tab();
    void remember_closed_tab();
    void create_document_preferences();
    void apply_document_preferences(const ReaderPreferences &preferences);
    void create_text_tools();
    void release_text_tools();
    FindDialog *open_find_dialog();
    void create_navigation();
    void release_navigation();
    void create_lists();
    void release_lists();
    void create_status_bar();
    void create_system_tray();
    void create_preference_helpers();
    void open_web_address(const QUrl &url);
    // A status text about the page on screen: it goes when the page changes.
    void show_page_status(const QString &text);
    // The status text, if the command just run changed it, is about the page.
    void hold_status_to_page(const QString &before);
    QString page_status;
    int page_status_page = 0;

    // Set while an open replaces the document: the close it starts with
    // leaves the page area up for the new one.
    bool opening_file = false;
    // Set from the moment the open of the file named at start-up is
    // scheduled until it is done.
    bool start_up_open_pending = false;
    // Released once that open is done (showing the early first page, if
    // rendered, when the open takes too long).
    FirstFrameHold *first_frame_hold = nullptr;
    void preview_early_first_page();

public:
    // Settings store and document state.
    QSettings *settings = nullptr;
    // Writes the store to disk, or holds the writes while the window comes up.
    SettingsWriteBack *settings_write_back = nullptr;
    ModernSplashScreen *splash_screen = nullptr;
    bool night_mode = false;
    QStringList recent_files;

    // Widgets other parts of the program use.
    QAction *close_action = nullptr;
    QMenu *recent_menu = nullptr;
    QMenu *view_menu = nullptr;
    QMenu *bookmarks_menu = nullptr;
    QAction *night_mode_action = nullptr;
    FullScreenMode *full_screen = nullptr;
    QPointer<PresentationView> presentation;
    QAction *continuous_scrolling_action = nullptr;
    QAction *hand_tool_action = nullptr;
    QAction *trim_margins_action = nullptr;
    QAction *selection_tool_action = nullptr;
    QToolBar *main_toolbar = nullptr;
    // Annotate: the tools of the tab in front (SaveCommands.cpp).
    AnnotationToolbar *annotation_toolbar = nullptr;
    QToolButton *close_btn = nullptr;
    QAction *save_action = nullptr;
    QAction *save_as_action = nullptr;
    QToolButton *save_btn = nullptr;
    QStatusBar *status_bar = nullptr;
    QLabel *status_label = nullptr;
    QLabel *file_info_label = nullptr;
    QLabel *page_info_label = nullptr;
    QLabel *zoom_label = nullptr;
    QSystemTrayIcon *tray_icon = nullptr;
    QStackedWidget *view_stack = nullptr;
    WelcomeLabel *welcome_label = nullptr;
    QScrollArea *welcome_page = nullptr; // scrolls welcome_label

    // Helpers behind the Settings dialog's preferences.
    PagePositionStore *page_positions = nullptr;
    // The tab bar above the page area and the tab in front.
    DocumentTabs *document_tabs = nullptr;
    DocumentTab *current_tab = nullptr;
    std::unique_ptr<ClosedTabs> closed_tabs;
    EarlyPreparation *early_preparation = nullptr;
    // View > Page Layout, for the page view in front.
    PageSpreadCommands *page_spreads = nullptr;
};
