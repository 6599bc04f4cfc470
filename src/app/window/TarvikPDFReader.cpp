/*
 * Builds the main window's frame and takes it down again. The constructor works in a fixed order:
 * stores and helpers first, then the icon and styles, then the widgets through init_ui(), then
 * settings, theme, tray and recent files, with each stage reported to an optional splash screen.
 * The builder methods leave the actions, buttons and labels that change later in members, where
 * commands defined elsewhere can reach them. Menu entries and toolbar buttons connect to the same
 * slots, so both routes run the same command. After start-up, the code here shows loading
 * messages, answers the tray icon and releases the tabs.
 */
#include "TarvikPDFReader.h"

#include "DocumentTab.h"
#include "app/FirstFrameHold.h"
#include "app/ModernSplashScreen.h"
#include "app/SettingsWriteBack.h"
#include "core/AppConstants.h"
#include "core/Facilities.h"
#include "core/Logger.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "ui/AppIcon.h"
#include "ui/ColorScheme.h"
#include "view/PDFView.h"
#include "workflow/ClosedTabs.h"
#include "workflow/DocumentTabs.h"
#include "workflow/FullScreenMode.h"
#include "workflow/PagePositionStore.h"
#include "workflow/UnsavedChangesGuard.h"
#include "workflow/WindowTheme.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <type_traits>

namespace {
// How long the splash screen stays up after reporting 100%. The wait is a timer, so it needs the
// event loop and does not hold up the constructor.
constexpr int SPLASH_CLOSE_DELAY_MS = 500;

QString availability(bool available)
{
    return available ? QStringLiteral("available") : QStringLiteral("unavailable");
}

// The button belongs to `parent` from the start, and the caller still has to add it to the toolbar
// and connect it. It is not tied to a QAction, so its enabled state has to be set separately from
// that of the matching menu entry.
QToolButton *text_button(QWidget *parent, const QString &text, const QString &tooltip)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tooltip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The colour goes into the label's own style sheet, which takes precedence over one set on the
// window or the application. Callers add the label to the bar themselves.
QLabel *status_field(QWidget *parent, const QString &text, const QString &style)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(style);
    return label;
}
} // namespace

// The order of the steps matters: each relies on state that the ones before it set up. `splash`
// may be null, and `when_styled` may be empty; either is then simply left out.
TarvikPDFReader::TarvikPDFReader(QWidget *parent, ModernSplashScreen *splash, const StyledHook &when_styled)
    : QMainWindow(parent)
    , splash_screen(splash)
{
    report_progress(10, QStringLiteral("Initializing application..."));
    Logger::info(QStringLiteral("Starting Merolin PDF Reader v%1").arg(APP_VERSION));
    // The two-argument arg() fills both places in one pass, so a percent sign in the label cannot
    // be taken for a place marker.
    Logger::info(QStringLiteral("PDF rendering engine: %1 %2").arg(FULL_ENGINE_LABEL, availability(FULL_ENGINE_AVAILABLE())));
    Logger::info(QStringLiteral("PDF processing library: %1 %2").arg(BASIC_ENGINE_LABEL, availability(BASIC_ENGINE_AVAILABLE())));

    // The store has to exist before the write-back helper, which is given it, and before the first
    // preference is read below.
    settings = new QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader"), this);
    settings_write_back = new SettingsWriteBack(settings, this);
    closed_tabs = std::make_unique<ClosedTabs>();
    first_frame_hold = new FirstFrameHold(this, [this] { preview_early_first_page(); });
    report_progress(20, QStringLiteral("Loading settings..."));

    // The document state starts at its declared values (no document).
    // Read before any widget exists: the menu, welcome page and theme follow it.
    night_mode = settings->value(QStringLiteral("night_mode"), false).toBool();

    setWindowTitle(app_title());
    setMinimumSize(900, 600);
    // The main toolbar is laid out to fit this width. In a narrower window, down to the 900 px
    // minimum, Qt moves the buttons that do not fit into the toolbar's extension menu.
    resize(1200, 800);
    // Must come before init_ui() and the tray: the logo button and the tray icon both take their
    // picture from windowIcon(), and would be blank if this were still unset.
    setWindowIcon(create_app_icon());

    report_progress(30, QStringLiteral("Creating UI..."));
    prepare_styles();
    init_ui();
    create_preference_helpers();

    report_progress(50, QStringLiteral("Loading settings..."));
    load_settings();

    report_progress(60, QStringLiteral("Applying styles..."));
    apply_styles();
    // Tested first because calling an empty std::function throws, and the header's default
    // argument is an empty one.
    if (when_styled)
        when_styled(*this);

    report_progress(70, QStringLiteral("Initializing system tray..."));
    // First of two checks. This one is the program's own switch, and create_system_tray() then
    // asks whether the desktop has a tray at all. If either says no, tray_icon stays null.
    if (TRAY_AVAILABLE())
        create_system_tray();

    report_progress(80, QStringLiteral("Loading recent files..."));
    load_recent_files();

    // Without this Qt sends the window no drag events, and dragEnterEvent() and dropEvent() would
    // not run.
    setAcceptDrops(true);

    report_progress(90, QStringLiteral("Finalizing initialization..."));
    // The engine status is reported in the log and the status bar's later
    // messages; at start the status line reads "Ready".
    show_pdf_engine_status();
    status_label->setText(QStringLiteral("Ready"));

    report_progress(100, QStringLiteral("Startup complete!"));
    if (splash_screen) {
        // The splash screen can be deleted during the delay, so the callback holds a QPointer,
        // which turns null in that case. Giving `this` as the timer's context cancels the call if
        // the window goes first.
        const QPointer<ModernSplashScreen> splash_to_close(splash_screen);
        QTimer::singleShot(SPLASH_CLOSE_DELAY_MS, this, [splash_to_close] {
            if (splash_to_close)
                splash_to_close->close();
        });
    }
}

// Defined here and not in the header because closed_tabs is a unique_ptr to a type the header only
// forward declares; destroying it needs the full definition from ClosedTabs.h. tabs() returns its
// list by value, so the loop walks a copy of it.
TarvikPDFReader::~TarvikPDFReader()
{
    // Before the settings store goes with the window's other children.
    if (page_positions)
        page_positions->writePending();
    // Each tab's tools go before its view, the view before its session,
    // whose scheduler it renders with, and the session before the document
    // model its render tasks use. All go while the window is still whole,
    // in case they signal on the way out.
    for (DocumentTab *tab : tabs())
        release_tab(tab);
}

// Does nothing without a splash screen, so the constructor can report every stage unconditionally.
// The constructor's values rise from 10 to 100; a new stage should fit between its neighbours to
// keep the bar moving forward.
void TarvikPDFReader::report_progress(int value, const QString &text)
{
    if (splash_screen)
        splash_screen->update_progress(value, text);
}

QIcon TarvikPDFReader::create_app_icon()
{
    return AppIcon::icon();
}

// The menu bar comes first because it creates the actions and submenus kept in members. The status
// labels are still null until create_status_bar(), so code run by the earlier steps must not count
// on them.
void TarvikPDFReader::init_ui()
{
    create_menu_bar();
    create_main_toolbar();
    create_annotation_toolbar();
    create_central_widget();
    create_status_bar();
    create_tab_commands();
}

// Builds the menus from left to right, with entries in the order they are added. Entries whose
// state changes later are kept in members, while the rest are reached only through their menu and
// shortcut.
void TarvikPDFReader::create_menu_bar()
{
    QMenuBar *menu_bar = menuBar();
    // Entries are owned by the window; the menus only show them. Each text
    // marks its Alt key with "&"; what is shown and read out is without it.
    const auto add_entry = [this](QMenu *menu, const QString &text, auto slot,
                                  const QKeySequence &shortcut = QKeySequence()) {
        // `slot` may be a member function of the window, a lambda or nullptr. The action is
        // returned so that the caller can keep it, make it checkable or give it more shortcuts.
        auto *action = new QAction(text, this);
        // A standard key that has no binding on the current platform becomes an empty sequence,
        // and the entry then simply has no shortcut.
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        // Decided at compile time, because connect() does not compile with nullptr as the slot. An
        // entry made that way is shown but runs nothing.
        if constexpr (!std::is_same_v<decltype(slot), std::nullptr_t>)
            connect(action, &QAction::triggered, this, slot);
        menu->addAction(action);
        return action;
    };

    QMenu *file_menu = menu_bar->addMenu(QStringLiteral("&File"));
    // The lambda supplies open_file()'s default empty path. Connected directly, the slot's QString
    // parameter would be matched against the bool that triggered() carries, which does not
    // compile.
    add_entry(file_menu, QStringLiteral("&Open..."), [this] { open_file(); }, QKeySequence::Open);
    // A QKeySequence built from a standard key holds just the platform's first binding. On Windows
    // that is Ctrl+F4 for Close, which is why Ctrl+W is checked for and added below.
    close_action = add_entry(file_menu, QStringLiteral("&Close"), &TarvikPDFReader::close_current_file,
                             QKeySequence::Close);
    // No document is open yet. The toolbar's Close button starts disabled too, and the two have to
    // be switched together.
    close_action->setEnabled(false);
    // Ctrl+W on every platform: it closes the tab in front.
    if (!close_action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
        close_action->setShortcuts(close_action->shortcuts() << QKeySequence(Qt::CTRL | Qt::Key_W));
    file_menu->addSeparator();
    recent_menu = file_menu->addMenu(QStringLiteral("&Recent Files"));
    file_menu->addSeparator();
    // Enabled while they can act (create_save_commands).
    save_action = add_entry(file_menu, QStringLiteral("&Save"), &TarvikPDFReader::save_document, QKeySequence::Save);
    save_action->setEnabled(false);
    save_as_action = add_entry(file_menu, QStringLiteral("Save &As..."), &TarvikPDFReader::save_document_as,
                               QKeySequence::SaveAs);
    save_as_action->setEnabled(false);
    file_menu->addSeparator();
    // The toolbar's Print button depends on the same test, so the menu and the toolbar offer
    // printing together or not at all.
    if (PRINT_AVAILABLE()) {
        add_entry(file_menu, QStringLiteral("&Print..."), &TarvikPDFReader::print_document, QKeySequence::Print);
        add_entry(file_menu, QStringLiteral("Print Pre&view"), &TarvikPDFReader::print_preview);
    }
    add_entry(file_menu, QStringLiteral("&Export as Image..."), &TarvikPDFReader::export_as_image);
    file_menu->addSeparator();
    add_entry(file_menu, QStringLiteral("Set as &Default"), &TarvikPDFReader::set_as_default_pdf_reader);
    file_menu->addSeparator();
    // Exit closes the window instead of quitting the application directly, so closeEvent() gets
    // its say as it does for the window's own close button.
    add_entry(file_menu, QStringLiteral("E&xit"), [this] { close(); }, QKeySequence::Quit);

    QMenu *edit_menu = menu_bar->addMenu(QStringLiteral("&Edit"));
    add_entry(edit_menu, QStringLiteral("&Find..."), &TarvikPDFReader::find_text, QKeySequence::Find);
    add_entry(edit_menu, QStringLiteral("&Copy Page"), &TarvikPDFReader::copy_page, QKeySequence::Copy);
    edit_menu->addSeparator();
    add_entry(edit_menu, QStringLiteral("Select &All"), &TarvikPDFReader::select_all, QKeySequence::SelectAll);
    edit_menu->addSeparator();
    add_entry(edit_menu, QStringLiteral("Find &Next"), &TarvikPDFReader::find_next_hit, QKeySequence(Qt::Key_F3));
    add_entry(edit_menu, QStringLiteral("Find Pre&vious"), &TarvikPDFReader::find_previous_hit,
              QKeySequence(Qt::SHIFT | Qt::Key_F3));
    add_entry(edit_menu, QStringLiteral("Fin&d All"), &TarvikPDFReader::find_all,
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));

    view_menu = menu_bar->addMenu(QStringLiteral("&View"));
    // Bare + and - zoom too, as in other readers; a text field keeps them.
    add_entry(view_menu, QStringLiteral("Zoom &In"), &TarvikPDFReader::zoom_in, QKeySequence::ZoomIn)
        ->setShortcuts(QKeySequence::keyBindings(QKeySequence::ZoomIn)
                       << QKeySequence(Qt::Key_Plus) << QKeySequence(Qt::Key_Equal));
    // setShortcuts() replaces the single key that add_entry() set, so the list starts from
    // keyBindings(), which returns all of the platform's keys for zooming out, and then adds the
    // bare minus.
    add_entry(view_menu, QStringLiteral("Zoom &Out"), &TarvikPDFReader::zoom_out, QKeySequence::ZoomOut)
        ->setShortcuts(QKeySequence::keyBindings(QKeySequence::ZoomOut) << QKeySequence(Qt::Key_Minus));
    view_menu->addSeparator();
    add_entry(view_menu, QStringLiteral("Fit &Width"), &TarvikPDFReader::fit_to_width);
    add_entry(view_menu, QStringLiteral("Fit &Page"), &TarvikPDFReader::fit_to_page,
              QKeySequence(Qt::CTRL | Qt::Key_0));
    // triggered() passes the new checked state, which arrives as the slot's `on`. Setting the
    // check mark from code emits no triggered(), so showing a stored value does not run the
    // command.
    trim_margins_action = add_entry(view_menu, QStringLiteral("Tri&m Margins"), &TarvikPDFReader::toggle_trim_margins);
    trim_margins_action->setCheckable(true);
    view_menu->addSeparator();
    // Ctrl+G and Ctrl+L take a page number, as in other readers; the
    // window holds them, the menus stay as they are.
    auto *go_to_page_keys = new QAction(this);
    // An action that belongs to no widget never receives its shortcuts. The addAction() call below
    // puts it on the window and so makes both keys work.
    go_to_page_keys->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_G), QKeySequence(Qt::CTRL | Qt::Key_L)});
    connect(go_to_page_keys, &QAction::triggered, this, &TarvikPDFReader::go_to_page);
    addAction(go_to_page_keys);
    add_entry(view_menu, QStringLiteral("Rotate &Left"), &TarvikPDFReader::rotate_left);
    add_entry(view_menu, QStringLiteral("Rotate &Right"), &TarvikPDFReader::rotate_right);
    view_menu->addSeparator();
    hand_tool_action = add_entry(view_menu, QStringLiteral("&Hand"), &TarvikPDFReader::use_hand_tool,
                                 QKeySequence(Qt::Key_H));
    selection_tool_action = add_entry(view_menu, QStringLiteral("S&elect Text"), &TarvikPDFReader::use_selection_tool,
                                      QKeySequence(Qt::Key_S));
    // The group is exclusive by default: checking Hand unchecks Select Text and the other way
    // round, so one of the two is in force at a time.
    auto *pointer_tools = new QActionGroup(this);
    for (QAction *tool : {hand_tool_action, selection_tool_action}) {
        tool->setCheckable(true);
        pointer_tools->addAction(tool);
        // Bare letters: the window takes them only where the focused widget
        // left them (keyPressEvent), so typing in a list or field still works.
        tool->setShortcutContext(Qt::WidgetShortcut);
    }
    // Marks the starting tool without calling use_selection_tool(), since setChecked() does not
    // emit triggered().
    selection_tool_action->setChecked(true);
    view_menu->addSeparator();
    // Works like Trim Margins: the slot receives the new checked state as its argument.
    continuous_scrolling_action = add_entry(view_menu, QStringLiteral("&Continuous Scrolling"),
                                            &TarvikPDFReader::toggle_continuous_scrolling);
    continuous_scrolling_action->setCheckable(true);
    night_mode_action = add_entry(view_menu, QStringLiteral("&Night Mode"), &TarvikPDFReader::toggle_night_mode);
    night_mode_action->setCheckable(true);
    // Shows the value read from the settings at the start of the constructor. This does not call
    // toggle_night_mode(), which would otherwise flip the mode during start-up.
    night_mode_action->setChecked(night_mode);
    // Created before the menu entry because the entry's check mark is connected to its signal a
    // few lines below.
    full_screen = new FullScreenMode(*this, this);
    QAction *full_screen_action = add_entry(view_menu, QStringLiteral("F&ull Screen"),
                                            &TarvikPDFReader::toggle_full_screen, QKeySequence(Qt::Key_F11));
    full_screen_action->setCheckable(true);
    // The check mark follows the mode itself and not only clicks on the entry, so it is also right
    // when full screen is left by another route such as Esc. setChecked() does not trigger the
    // entry again, so there is no loop.
    connect(full_screen, &FullScreenMode::switched, full_screen_action, &QAction::setChecked);
    add_entry(view_menu, QStringLiteral("Presen&tation"), &TarvikPDFReader::start_presentation,
              QKeySequence(Qt::Key_F5));

    // Filled by the bookmarks (src/navigation) once the page view exists.
    bookmarks_menu = menu_bar->addMenu(QStringLiteral("&Bookmarks"));

    QMenu *tools_menu = menu_bar->addMenu(QStringLiteral("&Tools"));
    add_entry(tools_menu, QStringLiteral("Document &Properties"), &TarvikPDFReader::show_properties);
    add_entry(tools_menu, QStringLiteral("Extract &Text..."), &TarvikPDFReader::extract_text);
    tools_menu->addSeparator();
    add_entry(tools_menu, QStringLiteral("&Install PDF Module"), &TarvikPDFReader::install_pdf_modules);

    QMenu *help_menu = menu_bar->addMenu(QStringLiteral("&Help"));
    add_entry(help_menu, QStringLiteral("&Help Documentation"), &TarvikPDFReader::show_help,
              QKeySequence::HelpContents);
    help_menu->addSeparator();
    add_entry(help_menu, QStringLiteral("&About"), &TarvikPDFReader::show_about);
    add_entry(help_menu, QStringLiteral("Check for &Updates"), &TarvikPDFReader::check_updates);
    add_entry(help_menu, QStringLiteral("&Feedback"), &TarvikPDFReader::open_feedback);
    add_entry(help_menu, QStringLiteral("Visit &Website"), &TarvikPDFReader::open_website);
}

// Fills the toolbar from left to right: the logo area, the document buttons, then the group at the
// right edge. Items appear in the order they are added, so the calls at the end must keep their
// order.
void TarvikPDFReader::create_main_toolbar()
{
    main_toolbar = new QToolBar(QStringLiteral("Main Toolbar"), this);
    // Named so the saved window state can restore it.
    main_toolbar->setObjectName(QStringLiteral("main_toolbar"));
    main_toolbar->setMovable(false);
    main_toolbar->setMinimumHeight(48);
    addToolBar(Qt::TopToolBarArea, main_toolbar);

    auto *logo_area = new QWidget(main_toolbar);
    auto *logo_layout = new QHBoxLayout(logo_area);
    // Kept compact so that every toolbar button fits the default 1200 px.
    logo_layout->setContentsMargins(6, 0, 6, 0);
    logo_layout->setSpacing(8);

    auto *logo_button = new QToolButton(logo_area);
    // Uses the icon the constructor has already set on the window.
    logo_button->setIcon(windowIcon());
    logo_button->setIconSize(QSize(32, 32));
    logo_button->setToolTip(app_title());
    logo_button->setCursor(Qt::PointingHandCursor);
    connect(logo_button, &QToolButton::clicked, this, &TarvikPDFReader::show_about);
    logo_layout->addWidget(logo_button);

    // Made without a parent; addLayout() below hands it to logo_layout. The labels in it are
    // children of logo_area, since a layout places widgets but does not own them.
    auto *title_column = new QVBoxLayout();
    title_column->setContentsMargins(0, 0, 0, 0);
    title_column->setSpacing(0);
    auto *name_label = new QLabel(APP_NAME, logo_area);
    name_label->setObjectName(QStringLiteral("app_name_label"));
    QFont name_font = name_label->font();
    name_font.setPointSize(13);
    name_font.setWeight(QFont::Bold);
    name_label->setFont(name_font);
    name_label->setStyleSheet(QStringLiteral("color: #1E293B;"));
    title_column->addWidget(name_label);
    auto *version_label = new QLabel(QStringLiteral("v%1").arg(APP_VERSION), logo_area);
    version_label->setObjectName(QStringLiteral("app_version_label"));
    version_label->setStyleSheet(QStringLiteral("color: #64748B; font-size: 11px;"));
    title_column->addWidget(version_label);
    logo_layout->addLayout(title_column);

    logo_layout->addSpacing(8);
    auto *divider = new QFrame(logo_area);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setStyleSheet(QStringLiteral("color: #E2E8F0;"));
    logo_layout->addWidget(divider);
    logo_layout->addSpacing(8);

    // Logo, name, version and divider go in as one widget, so the toolbar treats them as a single
    // item and never splits them when space is short.
    main_toolbar->addWidget(logo_area);
    main_toolbar->addSeparator();

    create_toolbar_buttons();
    create_right_toolbar();
}

// Close and Save are kept in members because their enabled state changes with the document; the
// others stay enabled and need no pointer. The shortcuts in the tooltips are plain text, so a key
// changed in create_menu_bar() has to be changed here as well.
void TarvikPDFReader::create_toolbar_buttons()
{
    auto *open_btn = text_button(main_toolbar, QStringLiteral("Open"), QStringLiteral("Open PDF file (Ctrl+O)"));
    connect(open_btn, &QToolButton::clicked, this, [this] { open_file(); });
    main_toolbar->addWidget(open_btn);

    close_btn = text_button(main_toolbar, QStringLiteral("Close"), QStringLiteral("Close current file (Ctrl+W)"));
    close_btn->setEnabled(false);
    connect(close_btn, &QToolButton::clicked, this, &TarvikPDFReader::close_current_file);
    main_toolbar->addWidget(close_btn);

    main_toolbar->addSeparator();
    save_btn = text_button(main_toolbar, QStringLiteral("Save"), QStringLiteral("Save file (Ctrl+S)"));
    // Starts disabled like save_action and save_as_action; code that enables saving has to update
    // the button as well as the menu entries.
    save_btn->setEnabled(false);
    connect(save_btn, &QToolButton::clicked, this, &TarvikPDFReader::save_document);
    main_toolbar->addWidget(save_btn);

    main_toolbar->addSeparator();
    auto *find_btn = text_button(main_toolbar, QStringLiteral("Find"), QStringLiteral("Find text (Ctrl+F)"));
    connect(find_btn, &QToolButton::clicked, this, &TarvikPDFReader::find_text);
    main_toolbar->addWidget(find_btn);

    if (PRINT_AVAILABLE()) {
        auto *print_btn = text_button(main_toolbar, QStringLiteral("Print"), QStringLiteral("Print document (Ctrl+P)"));
        connect(print_btn, &QToolButton::clicked, this, &TarvikPDFReader::print_document);
        main_toolbar->addWidget(print_btn);
    }
}

void TarvikPDFReader::create_right_toolbar()
{
    auto *spacer = new QWidget(main_toolbar);
    // The empty widget takes up all the spare width, which pushes everything added after it to the
    // right edge. Buttons meant for the left group must therefore be added before this method
    // runs.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    main_toolbar->addWidget(spacer);

    auto *default_btn = text_button(main_toolbar, QStringLiteral("Set as Default"),
                                    QStringLiteral("Set this program as the default PDF reader for all PDF files"));
    connect(default_btn, &QToolButton::clicked, this, &TarvikPDFReader::set_as_default_pdf_reader);
    main_toolbar->addWidget(default_btn);

    main_toolbar->addSeparator();
    auto *exhibitions_btn = text_button(main_toolbar, QStringLiteral("\U0001F525 Hot Exhibitions"),
                                        QStringLiteral("View Merolin hot exhibition information"));
    // Its own sheet wins over the theme's in both themes.
    exhibitions_btn->setStyleSheet(QStringLiteral(
        "QToolButton { background-color: #EF4444; color: white; font-weight: bold;"
        " border: 1px solid #DC2626; border-radius: 6px; padding: 6px 12px;"
        " font-size: 12px; min-height: 30px; }"
        "QToolButton:hover { background-color: #DC2626; border-color: #B91C1C; }"
        "QToolButton:pressed { background-color: #B91C1C; }"));
    connect(exhibitions_btn, &QToolButton::clicked, this, &TarvikPDFReader::open_hot_exhibitions);
    main_toolbar->addWidget(exhibitions_btn);

    main_toolbar->addSeparator();
    auto *settings_btn = text_button(main_toolbar, QStringLiteral("Settings"), QStringLiteral("Settings"));
    connect(settings_btn, &QToolButton::clicked, this, &TarvikPDFReader::open_settings);
    main_toolbar->addWidget(settings_btn);

    main_toolbar->addSeparator();
    auto *help_btn = text_button(main_toolbar, QStringLiteral("Help"), QStringLiteral("Help"));
    connect(help_btn, &QToolButton::clicked, this, &TarvikPDFReader::show_help);
    main_toolbar->addWidget(help_btn);
}

// Creates the labels that other code writes to by pointer. The file and page fields start empty
// because no document is open, and the zoom field starts at 100%.
void TarvikPDFReader::create_status_bar()
{
    status_bar = new QStatusBar(this);
    setStatusBar(status_bar);

    // Named so the theme can give them its colours (the day ones at first).
    status_label = status_field(status_bar, QStringLiteral("Ready"), QStringLiteral("color: #475569;"));
    status_label->setObjectName(QStringLiteral("status_label"));
    // The stretch factor of 1 gives this label the free width on the left. Permanent widgets line
    // up at the right in the order added: file, page, zoom, divider, support line. A temporary
    // message shown by the bar hides this label but not the permanent ones.
    status_bar->addWidget(status_label, 1);
    file_info_label = status_field(status_bar, QString(), QStringLiteral("color: #64748B;"));
    file_info_label->setObjectName(QStringLiteral("file_info_label"));
    status_bar->addPermanentWidget(file_info_label);
    page_info_label = status_field(status_bar, QString(), QStringLiteral("color: #64748B;"));
    page_info_label->setObjectName(QStringLiteral("page_info_label"));
    status_bar->addPermanentWidget(page_info_label);
    zoom_label = status_field(status_bar, QStringLiteral("100%"), QStringLiteral("color: #2563EB; font-weight: 500;"));
    zoom_label->setObjectName(QStringLiteral("zoom_label"));
    status_bar->addPermanentWidget(zoom_label);
    auto *divider = status_field(status_bar, QStringLiteral(" | "), QStringLiteral("color: #CBD5E1;"));
    divider->setObjectName(QStringLiteral("status_divider"));
    status_bar->addPermanentWidget(divider);

    auto *support_label = new QLabel(status_bar);
    support_label->setObjectName(QStringLiteral("support_label"));
    // Set explicitly so that the text is read as HTML and not left to Qt's guess from its content.
    support_label->setTextFormat(Qt::RichText);
    support_label->setText(WindowTheme::support_line_html(COLOR_SCHEME));
    // The label opens its links itself; linkActivated() is not emitted then, so a handler
    // connected to it would not be called.
    support_label->setOpenExternalLinks(true);
    status_bar->addPermanentWidget(support_label);
}

// The tray is optional: the window works the same without it, and tray_icon is null when there is
// none. Other code has to test the pointer before using it.
void TarvikPDFReader::create_system_tray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // A standard exception in here is logged and swallowed, so a failing tray does not stop the
    // window from being built.
    try {
        tray_icon = new QSystemTrayIcon(windowIcon(), this);
        // Parented to the window so it lives as long as the tray icon.
        auto *tray_menu = new QMenu(this);
        tray_menu->addAction(QStringLiteral("Show Main Window"), this, &TarvikPDFReader::show_normal);
        tray_menu->addAction(QStringLiteral("Open File"), this, [this] { open_file(); });
        tray_menu->addSeparator();
        // Takes the same route as File > Exit, through close() and closeEvent().
        tray_menu->addAction(QStringLiteral("Exit"), this, [this] { close(); });
        tray_icon->setContextMenu(tray_menu);
        connect(tray_icon, &QSystemTrayIcon::activated, this, &TarvikPDFReader::tray_icon_activated);
        tray_icon->show();
    } catch (const std::exception &error) {
        Logger::error(QStringLiteral("System tray creation failed: %1").arg(QString::fromUtf8(error.what())));
        // If creating the icon itself threw, the pointer is still null and the delete does
        // nothing. Otherwise this removes the half-built icon, and resetting the pointer marks the
        // tray as absent.
        delete tray_icon;
        tray_icon = nullptr;
    }
}

// Call this before blocking work and hide_loading() after it. processEvents() lets the text and
// cursor appear before the work starts, but it also handles other waiting events, user input
// included, so window state may have changed when this returns.
void TarvikPDFReader::show_loading(const QString &message)
{
    if (status_label)
        status_label->setText(message);
    // On the window only: dialogs opened meanwhile keep their own cursor.
    setCursor(Qt::WaitCursor);
    QApplication::processEvents();
}

// Puts "Ready" in the status line whatever stood there, so a result message has to be set after
// this call. Calls do not nest: the first one ends the waiting state however often show_loading()
// ran.
void TarvikPDFReader::hide_loading()
{
    if (status_label)
        status_label->setText(QStringLiteral("Ready"));
    setCursor(Qt::ArrowCursor);
    QApplication::processEvents();
}

// Each step does its own part: show() ends the hidden state, raise() lifts the window above the
// others, and activateWindow() asks for the keyboard focus.
void TarvikPDFReader::show_normal()
{
    show();
    raise();
    activateWindow();
}

// Reacts to a double click alone. A single click does nothing here, and the context menu needs no
// case because the tray icon opens it by itself.
void TarvikPDFReader::tray_icon_activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick)
        show_normal();
}
