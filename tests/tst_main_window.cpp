// The main window frame: construction, menus, toolbar, status bar, tray,
// busy indicator and the window-layout half of the settings store.

#include "support/PromptRecorder.h"
#include "support/StdoutCapture.h"
#include "support/TestFacilities.h"

#include "core/AppConstants.h"
#include "app/ModernSplashScreen.h"
#include "app/window/TarvikPDFReader.h"
#include "session/DocumentSession.h"
#include "tools/AnnotationToolbar.h"
#include "ui/UrlOpener.h"
#include "view/PDFView.h"
#include "workflow/FullScreenMode.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <memory>

namespace {
// Names the same organisation and application as the window's own settings, so the tests read and
// write what the window does. Each call makes a new object; used as a temporary, it writes its
// changes out when the statement ends.
QSettings store() { return QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")); }

// Builds the line that describe_menu is compared with. A closed document's entry reads
// "Close|Ctrl+W|off" where that is the platform's key, and an entry without a shortcut keeps the
// empty middle field, as in "Rotate Left||on".
QString entry(const QString &text, const QKeySequence &shortcut = {}, bool enabled = true)
{
    return QStringLiteral("%1|%2|%3").arg(text, shortcut.toString(), enabled ? QStringLiteral("on") : QStringLiteral("off"));
}

const QString SEPARATOR = QStringLiteral("---");

// A menu text as shown: without the "&" that marks its Alt key.
QString shown(const QString &text)
{
    QString result;
    for (qsizetype at = 0; at < text.size(); ++at) {
        // The marker is skipped and the character after it is copied unexamined, so "E&xit" gives
        // "Exit" and a doubled "&&" gives one "&". A lone "&" at the very end has nothing to mark
        // and stays.
        if (text.at(at) == QLatin1Char('&') && at + 1 < text.size())
            ++at;
        result += text.at(at);
    }
    return result;
}

// One line per menu entry: "text|shortcut|on/off", separators as "---",
// submenus as "text >", checkable entries with their check state.
QStringList describe_menu(const QMenu *menu)
{
    // The kinds are tested in a fixed order: separators first, then submenus, then checkable
    // entries. A submenu's line therefore carries neither shortcut nor state, and its own entries
    // are not listed. The menu pointer is used unchecked and must not be null.
    QStringList lines;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            lines << SEPARATOR;
        else if (action->menu())
            lines << shown(action->text()) + QStringLiteral(" >");
        else if (action->isCheckable())
            lines << entry(shown(action->text()), action->shortcut(), action->isEnabled())
                         + (action->isChecked() ? QStringLiteral("|checked") : QStringLiteral("|unchecked"));
        else
            lines << entry(shown(action->text()), action->shortcut(), action->isEnabled());
    }
    return lines;
}

QMap<QString, QStringList> describe_menu_bar(TarvikPDFReader &window)
{
    // The map sorts by title, so the order of the bar is lost here and menus() checks it
    // separately. Two menus with the same title would leave only the later one. Each action of the
    // bar needs a menu.
    QMap<QString, QStringList> menus;
    for (QAction *action : window.menuBar()->actions())
        menus.insert(shown(action->text()), describe_menu(action->menu()));
    return menus;
}

// Searches the actions below the window at any depth and returns the first whose shown text
// matches exactly. Actions that open a submenu are passed over, so the result is something that
// can be triggered. No match gives null, which the callers don't check for.
QAction *find_entry(TarvikPDFReader &window, const QString &text)
{
    for (QAction *action : window.findChildren<QAction *>()) {
        if (shown(action->text()) == text && !action->menu())
            return action;
    }
    return nullptr;
}

// Left to right: "logo", "|" for separators, "spacer", and buttons as
// "text|tooltip|on/off".
QStringList describe_toolbar(QToolBar *toolbar)
{
    QStringList items;
    for (QAction *action : toolbar->actions()) {
        if (action->isSeparator()) {
            items << QStringLiteral("|");
            continue;
        }
        // A toolbar holds its widgets through actions, so the widget is fetched before it is
        // classified. The button test comes first, then the expanding filler; whatever is left
        // counts as the logo, including an action with no widget. A disabled button reads like
        // "Close|Close current file (Ctrl+W)|off".
        QWidget *widget = toolbar->widgetForAction(action);
        if (auto *button = qobject_cast<QToolButton *>(widget))
            items << QStringLiteral("%1|%2|%3").arg(button->text(), button->toolTip(),
                                                    button->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
        else if (widget && widget->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding)
            items << QStringLiteral("spacer");
        else
            items << QStringLiteral("logo");
    }
    return items;
}

// Compares the full button text at any depth of the toolbar and returns null when nothing matches.
// Buttons without text, such as the logo's, can't be told apart this way.
QToolButton *toolbar_button(TarvikPDFReader &window, const QString &text)
{
    for (QToolButton *button : window.main_toolbar->findChildren<QToolButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Keeps the lines' order and their duplicates, so the size of the result tells how often something
// was logged.
QStringList lines_containing(const QStringList &lines, const QString &part)
{
    QStringList found;
    for (const QString &line : lines) {
        if (line.contains(part))
            found << line;
    }
    return found;
}
} // namespace

// Most tests build a window of their own on an emptied settings store and read its members
// directly, which shows what construction alone has set up. What the window reads at start, such
// as the engine mode, stored values and a capture of the output, therefore has to be in place
// before the window is declared. Functions ending in _data supply the rows for the test of the
// same name.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void starts_with_empty_document_state();
    void construction_logs_engines_data();
    void construction_logs_engines();
    void construction_reports_progress_in_order();
    void construction_without_splash_builds_the_same_frame();
    void application_icon();

    void menus_data();
    void menus();
    void full_screen_and_back_data();
    void full_screen_and_back();
    void menus_have_alt_keys();
    void hand_tool_keys();
    void toolbar_data();
    void toolbar();
    void entries_trigger_their_commands();
    void web_entries_tell_when_no_browser_starts();
    void status_bar_fields();

    void tray_only_where_a_tray_exists_data();
    void tray_only_where_a_tray_exists();
    void tray_activation_data();
    void tray_activation();
    void busy_indicator_has_no_nesting();

    void layout_round_trip();
    void unusable_layout_is_ignored_silently_data();
    void unusable_layout_is_ignored_silently();
    void layout_that_is_not_text_is_logged_data();
    void layout_that_is_not_text_is_logged();
    void stored_night_mode_is_read_at_start();
    void save_failure_is_logged_not_reported_as_saved();
};

void TestMainWindow::init()
{
    QSettings settings = store();
    // Layout or night mode saved by an earlier test would change the next window's start, so the
    // store is emptied and the change written out at once.
    settings.clear();
    settings.sync();
    // The second argument switches print support and the third the tray class; tests that need
    // another combination set it again before they build a window.
    useEngineMode(EngineMode::Full, true, true);
}

void TestMainWindow::cleanup()
{
    // Runs after a failed check as well. The opener can hold a lambda that refers to a local
    // variable of the finished test, so it must not stay installed.
    UrlOpener::setOpener({});
    useEngineMode(EngineMode::Full, true, true);
}

void TestMainWindow::starts_with_empty_document_state()
{
    TarvikPDFReader window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Merolin PDF Reader v6.3.0"));
    QCOMPARE(window.minimumSize(), QSize(900, 600));
    QCOMPARE(window.size(), QSize(1200, 800));
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(window.acceptDrops());

    // These names have to agree with store(); otherwise init() would clear a different store from
    // the one the window reads.
    QVERIFY(window.settings);
    QCOMPARE(window.settings->organizationName(), QStringLiteral("MerolinExpo"));
    QCOMPARE(window.settings->applicationName(), QStringLiteral("PDFReader"));
    QVERIFY(!window.splash_screen);
    QVERIFY(window.current_file.isEmpty());
    QCOMPARE(window.total_pages, 0);
    QCOMPARE(window.session->currentPage(), 1);
    QCOMPARE(window.session->zoomFactor(), 1.0);
    QVERIFY(!window.night_mode);
    QVERIFY(window.recent_files.isEmpty());
    QVERIFY(!window.is_pdf_loaded);
    QVERIFY(window.pdf_document);
    QVERIFY(window.pdf_view);

    QCOMPARE(window.status_label->text(), QStringLiteral("Ready"));
    QCOMPARE(window.zoom_label->text(), QStringLiteral("100%"));
    QVERIFY(window.file_info_label->text().isEmpty());
    QVERIFY(window.page_info_label->text().isEmpty());
    // With no document there is nothing to close, and the menu entry and the toolbar button are
    // separate objects, so both are checked.
    QVERIFY(!window.close_action->isEnabled());
    QVERIFY(!window.close_btn->isEnabled());
    QVERIFY(window.recent_menu);
    QCOMPARE(window.statusBar(), window.status_bar);
}

void TestMainWindow::construction_logs_engines_data()
{
    // The mode travels as an int and is cast back in the test, so the enum needs no metatype of
    // its own.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("full_state");
    QTest::addColumn<QString>("basic_state");
    QTest::newRow("full") << int(EngineMode::Full) << "available" << "available";
    // The two engines are reported independently: in this mode the rendering engine is missing
    // while the processing library is still there.
    QTest::newRow("basic") << int(EngineMode::Basic) << "unavailable" << "available";
    QTest::newRow("virtual") << int(EngineMode::Virtual) << "unavailable" << "unavailable";
}

void TestMainWindow::construction_logs_engines()
{
    QFETCH(int, mode);
    QFETCH(QString, full_state);
    QFETCH(QString, basic_state);
    useEngineMode(EngineMode(mode));

    // The lines are written during construction, so the capture has to begin first.
    StdoutCapture capture;
    TarvikPDFReader window;
    const QStringList lines = capture.logLines();
    // Only the first three lines are compared. Further lines may follow, but fewer would make the
    // comparison below meaningless.
    QVERIFY(lines.size() >= 3);
    QCOMPARE(lines.mid(0, 3), (QStringList{QStringLiteral("[INFO] Starting Merolin PDF Reader v6.3.0"),
                                           QStringLiteral("[INFO] PDF rendering engine: MuPDF ") + full_state,
                                           QStringLiteral("[INFO] PDF processing library: Poppler ") + basic_state}));
    // Whatever the engine status said, the start-up status reads "Ready".
    QCOMPARE(window.status_label->text(), QStringLiteral("Ready"));
}

void TestMainWindow::construction_reports_progress_in_order()
{
    ModernSplashScreen splash;
    QStringList reports;
    QStringList findings;
    // The handler runs inside the window's constructor, at the moment each report is made, and can
    // therefore see how much of the window exists by then.
    connect(&splash, &ModernSplashScreen::progressUpdated, &splash, [&](int value, const QString &text) {
        reports << QStringLiteral("%1 %2").arg(value).arg(text);
        // The constructor has not returned yet, so the unique_ptr below is still empty. The
        // unfinished window is found among the application's top-level widgets instead.
        TarvikPDFReader *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *candidate = qobject_cast<TarvikPDFReader *>(widget))
                window = candidate;
        }
        // Each report comes before the work it announces.
        if (value == 30)
            findings << (window->close_action ? QStringLiteral("menus before 30") : QStringLiteral("no menus at 30"));
        // The status label stands for the whole frame here: it must exist at 50, just as the close
        // action must still be null at 30.
        if (value == 50)
            findings << (window->status_label ? QStringLiteral("frame at 50") : QStringLiteral("no frame at 50"));
    });

    auto window = std::make_unique<TarvikPDFReader>(nullptr, &splash);
    QCOMPARE(reports, (QStringList{
                          QStringLiteral("10 Initializing application..."),
                          QStringLiteral("20 Loading settings..."),
                          QStringLiteral("30 Creating UI..."),
                          QStringLiteral("50 Loading settings..."),
                          QStringLiteral("60 Applying styles..."),
                          QStringLiteral("70 Initializing system tray..."),
                          QStringLiteral("80 Loading recent files..."),
                          QStringLiteral("90 Finalizing initialization..."),
                          QStringLiteral("100 Startup complete!"),
                      }));
    // The order of the findings follows the reports, so this also shows that each of the two
    // values was reported exactly once.
    QCOMPARE(findings, (QStringList{QStringLiteral("no menus at 30"), QStringLiteral("frame at 50")}));
    QCOMPARE(window->splash_screen, &splash);
    // The splash outlives construction and closes a little later, which is why its end is polled
    // for.
    QVERIFY(splash.isVisible());
    QTRY_VERIFY(!splash.isVisible());

    // The window never refers to a splash that is gone.
    window = std::make_unique<TarvikPDFReader>(nullptr, new ModernSplashScreen);
    // The splash is deleted while its closing is still due.
    delete window->splash_screen;
    // Gives that delayed closing time to run; a window that still used the deleted splash would do
    // so during this wait.
    QTest::qWait(600);
}

void TestMainWindow::construction_without_splash_builds_the_same_frame()
{
    ModernSplashScreen splash;
    TarvikPDFReader with_splash(nullptr, &splash);
    TarvikPDFReader without_splash;
    QVERIFY(!without_splash.splash_screen);
    // Both windows are described by the same helpers, so any difference in entries, shortcuts,
    // states or order within a menu shows up, without repeating the expected lists here.
    QCOMPARE(describe_menu_bar(without_splash), describe_menu_bar(with_splash));
    QCOMPARE(describe_toolbar(without_splash.main_toolbar), describe_toolbar(with_splash.main_toolbar));
    QCOMPARE(without_splash.status_label->text(), with_splash.status_label->text());
}

void TestMainWindow::application_icon()
{
    const QIcon icon = TarvikPDFReader::create_app_icon();
    // An icon may hand out a smaller pixmap than was asked for, so this size must be present
    // before pixels up to (255, 255) are read.
    QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
    const QImage image = icon.pixmap(QSize(256, 256)).toImage();
    // Transparent corners show that the square's corners are rounded off.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(255, 255)), 0);
    // Inside the blue square, left of the letter and inside the outline.
    QCOMPARE(image.pixelColor(40, 128), QColor(37, 99, 235));
    // The white outline at x = 20.
    const QColor outline = image.pixelColor(20, 128);
    // The outline is blended with the blue beneath it, so its exact colour is not fixed. It only
    // has to be lighter than (37, 99, 235) in red and green.
    QVERIFY(outline.red() > 37 && outline.green() > 99);
}

void TestMainWindow::full_screen_and_back_data()
{
    QTest::addColumn<int>("leave_key");
    // Keys are stored as int in the table and turned back into Qt::Key when they are pressed.
    QTest::newRow("F11 again") << int(Qt::Key_F11);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

// F11 gives the pages the whole screen without the window's bars, and its
// keys still work there; F11 or Esc bring the window back as it was.
void TestMainWindow::full_screen_and_back()
{
    QFETCH(int, leave_key);
    TarvikPDFReader window;
    window.show();
    // Shortcuts need an active window, so being merely shown is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Reads the three bars anew at each call, so the same lambda serves before, during and after
    // full screen.
    const auto bars = [&window] {
        return QList<bool>{window.menuBar()->isVisible(), window.statusBar()->isVisible(),
                           window.main_toolbar->isVisible()};
    };
    QCOMPARE(bars(), (QList<bool>{true, true, true}));

    QTest::keyClick(&window, Qt::Key_F11);
    // The window system may apply the change later than the key press, so the state is polled
    // before the bars are read.
    QTRY_VERIFY(window.isFullScreen());
    QCOMPARE(bars(), (QList<bool>{false, false, false}));
    QVERIFY(window.full_screen->isOn());

    QTest::keyClick(&window, Qt::Key(leave_key));
    QTRY_VERIFY(!window.isFullScreen());
    QCOMPARE(bars(), (QList<bool>{true, true, true}));
}

void TestMainWindow::menus_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("with print support") << true;
    QTest::newRow("without print support") << false;
}

void TestMainWindow::menus()
{
    QFETCH(bool, print);
    // Print support is read while the window is built; changing it afterwards would leave the menu
    // as it was.
    useEngineMode(EngineMode::Full, print, true);
    TarvikPDFReader window;

    // The expected menu is put together in pieces because the two print entries are missing
    // altogether, not just disabled, without print support. Standard keys are resolved for the
    // platform on both sides, so the expectation follows whatever the platform binds.
    QStringList file{entry(QStringLiteral("Open..."), QKeySequence::Open),
                     entry(QStringLiteral("Close"), QKeySequence::Close, false),
                     SEPARATOR,
                     QStringLiteral("Recent Files >"),
                     SEPARATOR,
                     entry(QStringLiteral("Save"), QKeySequence::Save, false),
                     entry(QStringLiteral("Save As..."), QKeySequence::SaveAs, false),
                     SEPARATOR};
    if (print)
        file << entry(QStringLiteral("Print..."), QKeySequence::Print) << entry(QStringLiteral("Print Preview"));
    file << entry(QStringLiteral("Export as Image...")) << SEPARATOR << entry(QStringLiteral("Set as Default"))
         << SEPARATOR << entry(QStringLiteral("Exit"), QKeySequence::Quit);

    // The titles are collected in the bar's own order, which the map below doesn't keep.
    QStringList titles;
    for (QAction *action : window.menuBar()->actions())
        titles << shown(action->text());
    QCOMPARE(titles, (QStringList{"File", "Edit", "View", "Bookmarks", "Tools", "Help"}));

    const QMap<QString, QStringList> menus = describe_menu_bar(window);
    QCOMPARE(menus.value("File"), file);
    QCOMPARE(menus.value("Edit"), (QStringList{entry(QStringLiteral("Find..."), QKeySequence::Find),
                                               entry(QStringLiteral("Copy Page"), QKeySequence::Copy), SEPARATOR,
                                               entry(QStringLiteral("Select All"), QKeySequence::SelectAll), SEPARATOR,
                                               entry(QStringLiteral("Find Next"), QKeySequence(Qt::Key_F3)),
                                               entry(QStringLiteral("Find Previous"),
                                                     QKeySequence(Qt::SHIFT | Qt::Key_F3)),
                                               entry(QStringLiteral("Find All"),
                                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F))}));
    // Check marks belong to the expectation: at start the text selection is the active tool and
    // the other checkable entries are off. Back and Forward are disabled because nothing has been
    // visited yet.
    QCOMPARE(menus.value("View"),
             (QStringList{entry(QStringLiteral("Zoom In"), QKeySequence::ZoomIn),
                          entry(QStringLiteral("Zoom Out"), QKeySequence::ZoomOut), SEPARATOR,
                          entry(QStringLiteral("Fit Width")), entry(QStringLiteral("Fit Page"), QKeySequence(Qt::CTRL | Qt::Key_0)),
                          entry(QStringLiteral("Trim Margins")) + QStringLiteral("|unchecked"), SEPARATOR,
                          entry(QStringLiteral("Rotate Left")), entry(QStringLiteral("Rotate Right")), SEPARATOR,
                          entry(QStringLiteral("Hand"), QKeySequence(Qt::Key_H)) + QStringLiteral("|unchecked"),
                          entry(QStringLiteral("Select Text"), QKeySequence(Qt::Key_S)) + QStringLiteral("|checked"),
                          SEPARATOR,
                          entry(QStringLiteral("Continuous Scrolling")) + QStringLiteral("|unchecked"),
                          QStringLiteral("Page Layout >"),
                          entry(QStringLiteral("Night Mode")) + QStringLiteral("|unchecked"),
                          QStringLiteral("Page Colours >"),
                          entry(QStringLiteral("Full Screen"), QKeySequence(Qt::Key_F11)) + QStringLiteral("|unchecked"),
                          entry(QStringLiteral("Presentation"), QKeySequence(Qt::Key_F5)), SEPARATOR,
                          entry(QStringLiteral("Annotation Toolbar"), QKeySequence(Qt::Key_F6))
                              + QStringLiteral("|unchecked"),
                          SEPARATOR,
                          entry(QStringLiteral("Back"), QKeySequence(Qt::ALT | Qt::Key_Left), false),
                          entry(QStringLiteral("Forward"), QKeySequence(Qt::ALT | Qt::Key_Right), false),
                          SEPARATOR,
                          entry(QStringLiteral("Sidebar"), QKeySequence(Qt::Key_F9)) + QStringLiteral("|unchecked")}));
    QCOMPARE(menus.value("Bookmarks"),
             (QStringList{entry(QStringLiteral("Add Bookmark..."), QKeySequence(Qt::CTRL | Qt::Key_B)),
                          entry(QStringLiteral("Previous Bookmark"), QKeySequence(Qt::ALT | Qt::Key_PageUp)),
                          entry(QStringLiteral("Next Bookmark"), QKeySequence(Qt::ALT | Qt::Key_PageDown))}));
    QCOMPARE(menus.value("Tools"), (QStringList{entry(QStringLiteral("Document Properties")),
                                                entry(QStringLiteral("Extract Text...")), SEPARATOR,
                                                entry(QStringLiteral("Install PDF Module"))}));
    QCOMPARE(menus.value("Help"),
             (QStringList{entry(QStringLiteral("Help Documentation"), QKeySequence::HelpContents), SEPARATOR,
                          entry(QStringLiteral("About")), entry(QStringLiteral("Check for Updates")),
                          entry(QStringLiteral("Feedback")), entry(QStringLiteral("Visit Website"))}));

    // The pointers the window keeps for later changes have to refer to the right entries, since
    // the lists above only compare text.
    QCOMPARE(shown(window.recent_menu->title()), QStringLiteral("Recent Files"));
    QCOMPARE(shown(window.night_mode_action->text()), QStringLiteral("Night Mode"));
    QCOMPARE(shown(window.close_action->text()), QStringLiteral("Close"));
    // Entries belong to the window itself.
    QCOMPARE(find_entry(window, QStringLiteral("Exit"))->parent(), &window);
}

// H takes the Hand tool, S and Esc the text selection again, from the menu
// or the keys; a field that takes the letters keeps them.
void TestMainWindow::hand_tool_keys()
{
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The view's tool, as the menu shows it too.
    const auto hand_on = [&] {
        // Holds only when the view has the tool and both menu entries agree with it. A mark left
        // on the other entry makes it false, just as an inactive tool does.
        const bool on = window.pdf_view->handTool();
        return window.hand_tool_action->isChecked() == on && window.selection_tool_action->isChecked() == !on && on;
    };
    // Not simply the opposite of hand_on: when the view and the menu disagree, both are false.
    const auto selecting = [&] {
        return !window.pdf_view->handTool() && window.selection_tool_action->isChecked()
               && !window.hand_tool_action->isChecked();
    };
    QVERIFY(selecting());
    QTest::keyClick(&window, Qt::Key_H);
    QVERIFY(hand_on());
    QTest::keyClick(&window, Qt::Key_S);
    QVERIFY(selecting());
    // The menu's way in, without a key, must lead to the same state.
    window.hand_tool_action->trigger();
    QVERIFY(hand_on());
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(selecting());
    // Shift with the letter is a different key and must not take the tool.
    QTest::keyClick(&window, Qt::Key_H, Qt::ShiftModifier);
    QVERIFY(selecting());

    // Typed into a field of the window's, the letters are text.
    auto *field = new QLineEdit(&window);
    // A child added to a window that is already shown stays hidden until it is shown itself, and a
    // hidden field couldn't take the focus.
    field->show();
    field->setFocus();
    // The word holds both tool letters and ends in "h". If the keys reached the window, the last
    // one would leave the Hand tool on and the field would lack letters.
    QTest::keyClicks(field, QStringLiteral("hush"));
    QCOMPARE(field->text(), QStringLiteral("hush"));
    QVERIFY(selecting());
}

// Every menu and entry has one Alt key, none used twice in the same menu;
// what a screen reader reads is the text without the marker.
void TestMainWindow::menus_have_alt_keys()
{
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A failed check inside the lambda returns from the lambda only; the failure is recorded and
    // the remaining menus are still looked at.
    const auto check_keys = [](const QString &where, const QList<QAction *> &actions) {
        // A new set for each call: the same letter may serve in two different menus, but not twice
        // in one.
        QSet<QChar> keys;
        for (QAction *action : actions) {
            if (action->isSeparator())
                continue;
            const QKeySequence key = QKeySequence::mnemonic(action->text());
            QVERIFY2(!key.isEmpty(), qPrintable(where + QStringLiteral(": ") + action->text()));
            // The marker's index in the raw text is the marked letter's index in the shown text,
            // because just the marker is removed: in "E&xit" it is 1, and "Exit" has "x" there.
            // This needs a text without an earlier "&&". Lower case makes "S" and "s" count as the
            // same key.
            const QChar letter = shown(action->text()).at(action->text().indexOf(QLatin1Char('&'))).toLower();
            QVERIFY2(!keys.contains(letter), qPrintable(where + QStringLiteral(": ") + action->text()));
            keys.insert(letter);
        }
    };
    check_keys(QStringLiteral("menu bar"), window.menuBar()->actions());
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(window.menuBar());
    QVERIFY(bar);
    // The loop below pairs children and actions by row, so the counts have to agree first.
    QCOMPARE(bar->childCount(), window.menuBar()->actions().size());
    for (int row = 0; row < bar->childCount(); ++row)
        QCOMPARE(bar->child(row)->text(QAccessible::Name), shown(window.menuBar()->actions().at(row)->text()));
    for (QAction *title : window.menuBar()->actions()) {
        QMenu *menu = title->menu();
        check_keys(shown(title->text()), menu->actions());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(accessible);
        // Separators take a row among the accessible children too, so the row numbers match those
        // of the actions, and separators are left out only when the names are compared.
        for (int row = 0; row < accessible->childCount(); ++row) {
            QAction *action = menu->actions().at(row);
            if (!action->isSeparator())
                QCOMPARE(accessible->child(row)->text(QAccessible::Name), shown(action->text()));
        }
    }
}

void TestMainWindow::toolbar_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("with print support") << true;
    QTest::newRow("without print support") << false;
}

void TestMainWindow::toolbar()
{
    QFETCH(bool, print);
    useEngineMode(EngineMode::Full, print, true);
    TarvikPDFReader window;

    QToolBar *toolbar = window.main_toolbar;
    QCOMPARE(toolbar->windowTitle(), QStringLiteral("Main Toolbar"));
    QVERIFY(!toolbar->isMovable());
    QCOMPARE(toolbar->minimumHeight(), 48);
    QCOMPARE(window.toolBarArea(toolbar), Qt::TopToolBarArea);

    // The toolbar as describe_toolbar reads it, from left to right. Save and Close are off without
    // a document, while Find is on.
    QStringList expected{QStringLiteral("logo"), QStringLiteral("|"),
                         QStringLiteral("Open|Open PDF file (Ctrl+O)|on"),
                         QStringLiteral("Close|Close current file (Ctrl+W)|off"), QStringLiteral("|"),
                         QStringLiteral("Save|Save file (Ctrl+S)|off"), QStringLiteral("|"),
                         QStringLiteral("Find|Find text (Ctrl+F)|on")};
    if (print)
        expected << QStringLiteral("Print|Print document (Ctrl+P)|on");
    // The spacer follows whether or not Print is there; it pushes the remaining buttons to the
    // right edge.
    expected << QStringLiteral("spacer")
             << QStringLiteral("Set as Default|Set this program as the default PDF reader for all PDF files|on")
             << QStringLiteral("|") << QStringLiteral("\U0001F525 Hot Exhibitions|View Merolin hot exhibition information|on")
             << QStringLiteral("|") << QStringLiteral("Settings|Settings|on") << QStringLiteral("|")
             << QStringLiteral("Help|Help|on");
    QCOMPARE(describe_toolbar(toolbar), expected);
    // The window switches this button through its own pointer, so that has to be the button seen
    // on the toolbar.
    QCOMPARE(toolbar_button(window, QStringLiteral("Close")), window.close_btn);

    for (QToolButton *button : toolbar->findChildren<QToolButton *>()) {
        if (button->text().isEmpty())
            continue; // the logo button and Qt's own extension button
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextOnly);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }
    QVERIFY(toolbar_button(window, QStringLiteral("\U0001F525 Hot Exhibitions"))
                ->styleSheet().contains(QStringLiteral("#EF4444")));

    // The logo area: icon button with the program's name and version beside it.
    QToolButton *logo = nullptr;
    // The logo button has no text to search for, so it is recognised by its tooltip.
    for (QToolButton *button : toolbar->findChildren<QToolButton *>()) {
        if (button->toolTip() == QStringLiteral("Merolin PDF Reader v6.3.0"))
            logo = button;
    }
    QVERIFY(logo);
    QCOMPARE(logo->iconSize(), QSize(32, 32));
    QVERIFY(logo->text().isEmpty());
    QStringList logo_texts;
    // The labels share the button's parent widget, which separates them from labels elsewhere in
    // the toolbar. They come in the order they were added, the name before the version.
    for (QLabel *label : logo->parentWidget()->findChildren<QLabel *>())
        logo_texts << label->text();
    QCOMPARE(logo_texts, (QStringList{APP_NAME, QStringLiteral("v6.3.0")}));
}

// "Visit Website" and "Hot Exhibitions" with no browser to start: said in
// the status bar, and the address offered for the clipboard.
void TestMainWindow::web_entries_tell_when_no_browser_starts()
{
    // Returning false stands for a browser that could not be started, whichever address is asked
    // for.
    UrlOpener::setOpener([](const QUrl &) { return false; });
    PromptRecorder recorder;
    // The answers are used up in order: the first prompt gets Yes and copies the address, the
    // second gets No.
    recorder.buttons = {QMessageBox::Yes, QMessageBox::No};
    TarvikPDFReader window;
    window.show();
    // Emptied first, so that text left from before can't pass for the copied address.
    QGuiApplication::clipboard()->clear();
    const QString hot = OFFICIAL_SITE + QStringLiteral("/hot.html?pdf");
    const QString failed = QStringLiteral("Could not open %1: no web browser could be started");

    QTest::mouseClick(toolbar_button(window, QStringLiteral("\U0001F525 Hot Exhibitions")), Qt::LeftButton);
    QCOMPARE(window.status_label->text(), failed.arg(hot));
    QCOMPARE(recorder.records.size(), 1);
    QVERIFY(recorder.records.at(0).text.startsWith(failed.arg(hot)));
    QCOMPARE(QGuiApplication::clipboard()->text(), hot);

    find_entry(window, QStringLiteral("Visit Website"))->trigger();
    // The message shows the address in its encoded form, so the expected text is put through the
    // same conversion.
    QCOMPARE(window.status_label->text(), failed.arg(QUrl(OFFICIAL_SITE).toString(QUrl::FullyEncoded)));
    QCOMPARE(recorder.records.size(), 2);
    QCOMPARE(QGuiApplication::clipboard()->text(), hot); // declined: the clipboard is as it was
}

void TestMainWindow::entries_trigger_their_commands()
{
    QList<QUrl> opened;
    // Records each address and reports success, so no browser starts. The list is captured by
    // reference and lives in this function, which is why cleanup() has to remove the opener.
    UrlOpener::setOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    PromptRecorder recorder;
    TarvikPDFReader window;
    window.show();

    find_entry(window, QStringLiteral("Visit Website"))->trigger();
    QTest::mouseClick(toolbar_button(window, QStringLiteral("\U0001F525 Hot Exhibitions")), Qt::LeftButton);
    QCOMPARE(opened, (QList<QUrl>{QUrl(OFFICIAL_SITE), QUrl(OFFICIAL_SITE + QStringLiteral("/hot.html?pdf"))}));

    // Open asks for a file: from the menu and from the toolbar.
    find_entry(window, QStringLiteral("Open..."))->trigger();
    QTest::mouseClick(toolbar_button(window, QStringLiteral("Open")), Qt::LeftButton);
    QCOMPARE(recorder.records.size(), 2);
    QCOMPARE(recorder.records.at(0).kind, PromptRecord::Kind::OpenFile);
    QCOMPARE(recorder.records.at(1).kind, PromptRecord::Kind::OpenFile);

    window.night_mode_action->trigger();
    QVERIFY(window.night_mode);
    QVERIFY(window.night_mode_action->isChecked());
    // Read through a separate settings object, which shows that the change was stored when the
    // entry was triggered, not only when the window closes.
    QCOMPARE(store().value(QStringLiteral("night_mode")).toBool(), true);

    recorder.buttons = {QMessageBox::Yes, QMessageBox::No}; // exit; stay out of the tray
    // Exit passes through two questions, and the window is hidden only if both get the answers
    // queued above.
    find_entry(window, QStringLiteral("Exit"))->trigger();
    QVERIFY(!window.isVisible());
}

void TestMainWindow::status_bar_fields()
{
    TarvikPDFReader window;
    window.show();
    // Direct children only, which leaves out labels inside other widgets of the bar. The list
    // follows the order in which the labels were added, not where they appear on screen, so the
    // places are compared separately at the end.
    const QList<QLabel *> labels = window.status_bar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(labels.size(), 6);
    QCOMPARE(labels.at(0), window.status_label);
    QCOMPARE(labels.at(1), window.file_info_label);
    QCOMPARE(labels.at(2), window.page_info_label);
    QCOMPARE(labels.at(3), window.zoom_label);
    QCOMPARE(labels.at(4)->text(), QStringLiteral(" | "));

    QVERIFY(window.status_label->styleSheet().contains(QStringLiteral("#475569")));
    QVERIFY(window.file_info_label->styleSheet().contains(QStringLiteral("#64748B")));
    QVERIFY(window.zoom_label->styleSheet().contains(QStringLiteral("#2563EB")));
    QVERIFY(labels.at(4)->styleSheet().contains(QStringLiteral("#CBD5E1")));

    QLabel *support = labels.at(5);
    // The label itself hands a clicked link to the desktop, so no code of the window takes part.
    QVERIFY(support->openExternalLinks());
    const QString html = support->text();
    QVERIFY(html.contains(QStringLiteral("Technical Support: ")));
    QVERIFY(html.contains(QStringLiteral("href=\"%1\"").arg(OFFICIAL_SITE)));
    QVERIFY(html.contains(QStringLiteral(">%1</a>").arg(COMPANY)));
    QVERIFY(html.endsWith(QStringLiteral(" | QQ: %1").arg(CONTACT_QQ)));

    // The message takes the left; the permanent fields sit right of it in order.
    QTRY_VERIFY(support->geometry().x() > 0);
    QVERIFY(window.status_label->x() < window.zoom_label->x());
    QVERIFY(window.zoom_label->x() < labels.at(4)->x());
    QVERIFY(labels.at(4)->x() < support->x());
}

void TestMainWindow::tray_only_where_a_tray_exists_data()
{
    QTest::addColumn<bool>("tray_class");
    QTest::newRow("tray class present") << true;
    QTest::newRow("tray class missing") << false;
}

void TestMainWindow::tray_only_where_a_tray_exists()
{
    QFETCH(bool, tray_class);
    useEngineMode(EngineMode::Full, true, tray_class);
    StdoutCapture capture;
    TarvikPDFReader window;
    // Holds for both rows: a missing tray is an ordinary condition and leaves no line in the log.
    QVERIFY(lines_containing(capture.logLines(), QStringLiteral("tray")).isEmpty());
    // Either reason is enough for having no icon: the class is switched off, or the platform
    // offers no tray. On a platform without one, both rows end here.
    if (!tray_class || !QSystemTrayIcon::isSystemTrayAvailable()) {
        QVERIFY(!window.tray_icon);
        return;
    }
    QVERIFY(window.tray_icon);
    QVERIFY(window.tray_icon->isVisible());
    QVERIFY(window.tray_icon->toolTip().isEmpty());
    QStringList entries;
    for (QAction *action : window.tray_icon->contextMenu()->actions())
        entries << (action->isSeparator() ? SEPARATOR : action->text());
    QCOMPARE(entries, (QStringList{"Show Main Window", "Open File", SEPARATOR, "Exit"}));
}

void TestMainWindow::tray_activation_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("shown");
    // Only the double click brings the window back. A context menu request in particular must not,
    // since it would open the window behind the menu.
    QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << true;
    QTest::newRow("single click") << QSystemTrayIcon::Trigger << false;
    QTest::newRow("context menu") << QSystemTrayIcon::Context << false;
    QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << false;
    QTest::newRow("unknown") << QSystemTrayIcon::Unknown << false;
}

void TestMainWindow::tray_activation()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    // This local hides the helper function of the same name for the rest of the test.
    QFETCH(bool, shown);
    TarvikPDFReader window;
    window.show();
    window.hide(); // as after hiding to the tray
    // The handler is called directly, so the test also works where no tray exists.
    window.tray_icon_activated(reason);
    QCOMPARE(window.isVisible(), shown);
}

void TestMainWindow::busy_indicator_has_no_nesting()
{
    TarvikPDFReader window;
    window.show();

    bool pending_event_ran = false;
    // A timer of zero fires when events are next processed. Nothing in this test runs an event
    // loop, so the flag can only be set by the call below.
    QTimer::singleShot(0, &window, [&] { pending_event_ran = true; });
    window.show_loading(QStringLiteral("Opening a.pdf..."));
    QVERIFY(pending_event_ran); // processed before the caller's work
    QCOMPARE(window.status_label->text(), QStringLiteral("Opening a.pdf..."));
    QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
    // The wait cursor belongs to the window alone. An application-wide override would have to be
    // taken back once for each time it was set.
    QVERIFY(!QApplication::overrideCursor());

    // A second call replaces the message and is not counted.
    window.show_loading(QStringLiteral("Printing..."));
    QCOMPARE(window.status_label->text(), QStringLiteral("Printing..."));
    // One call ends both, so text and cursor are back to normal after a single hide.
    window.hide_loading();
    QCOMPARE(window.status_label->text(), QStringLiteral("Ready"));
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

void TestMainWindow::layout_round_trip()
{
    QByteArray saved_geometry;
    {
        TarvikPDFReader window;
        window.show();
        window.resize(1000, 700);
        // The new size may be applied late, and saving earlier would store the old one.
        QTRY_COMPARE(window.size(), QSize(1000, 700));
        // F6 shows the Annotate toolbar, hidden at first; the layout keeps it.
        QVERIFY(window.annotation_toolbar->isHidden());
        window.annotation_toolbar->showAction()->trigger();
        QVERIFY(!window.annotation_toolbar->isHidden());
        StdoutCapture capture;
        window.save_settings();
        // Compares the whole output, so an extra line, such as an error, fails here as well.
        QCOMPARE(capture.logLines(), QStringList{QStringLiteral("[INFO] Settings saved")});
        // Taken right after saving with nothing changed in between, so the stored text must encode
        // exactly these bytes.
        saved_geometry = window.saveGeometry();
    }
    QSettings settings = store();
    const QVariant geometry = settings.value(QStringLiteral("window_geometry"));
    // The geometry is stored as Base64 text and not as raw bytes; a value of any other type is
    // refused when it is read back.
    QCOMPARE(geometry.typeId(), int(QMetaType::QString));
    QCOMPARE(geometry.toString(), QString::fromLatin1(saved_geometry.toBase64()));
    QCOMPARE(settings.value(QStringLiteral("window_state")).typeId(), int(QMetaType::QString));
    QVERIFY(!settings.value(QStringLiteral("window_state")).toString().isEmpty());
    QCOMPARE(settings.value(QStringLiteral("night_mode")).toBool(), false);

    StdoutCapture capture;
    TarvikPDFReader restored;
    QCOMPARE(restored.size(), QSize(1000, 700));
    // The toolbar starts hidden, so its being visible can only come from the stored window state.
    QVERIFY(!restored.annotation_toolbar->isHidden());
    QVERIFY(lines_containing(capture.logLines(), QStringLiteral("Restore window")).isEmpty());
}

void TestMainWindow::unusable_layout_is_ignored_silently_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("geometry not Base64") << "window_geometry" << "not base64 %%%";
    // Valid Base64, but the decoded bytes are no geometry, so this gets past the decoding and is
    // turned down one step later than the row above.
    QTest::newRow("geometry Base64 of junk") << "window_geometry" << QString::fromLatin1(QByteArray("junk").toBase64());
    // An empty text counts as nothing stored and must not be reported either.
    QTest::newRow("geometry empty") << "window_geometry" << "";
    QTest::newRow("state not Base64") << "window_state" << "@@@@";
    QTest::newRow("state Base64 of junk") << "window_state" << QString::fromLatin1(QByteArray("junk").toBase64());
}

void TestMainWindow::unusable_layout_is_ignored_silently()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    {
        // The block ends the settings object and so writes the value before the window is built.
        QSettings settings = store();
        settings.setValue(key, value);
    }
    StdoutCapture capture;
    TarvikPDFReader window;
    // The default size shows that nothing of the damaged value was applied.
    QCOMPARE(window.size(), QSize(1200, 800));
    QVERIFY(lines_containing(capture.logLines(), QStringLiteral("[ERROR]")).isEmpty());
}

void TestMainWindow::layout_that_is_not_text_is_logged_data()
{
    QTest::addColumn<QString>("key");
    // A QVariant column keeps the value's type, which is what matters in these rows: text that
    // can't be used is ignored silently, while a value that isn't text at all is logged.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("line_start");
    const QString geometry_failed = QStringLiteral("[ERROR] Restore window geometry failed: ");
    const QString state_failed = QStringLiteral("[ERROR] Restore window state failed: ");
    QTest::newRow("geometry as bytes") << "window_geometry" << QVariant(QByteArray("\x01\xd9\xd0\xcb", 4))
                                       << geometry_failed;
    QTest::newRow("geometry as list") << "window_geometry" << QVariant(QStringList{"a", "b"}) << geometry_failed;
    QTest::newRow("state as bytes") << "window_state" << QVariant(QByteArray("abc")) << state_failed;
}

void TestMainWindow::layout_that_is_not_text_is_logged()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, line_start);
    {
        QSettings settings = store();
        settings.setValue(key, value);
    }
    StdoutCapture capture;
    TarvikPDFReader window;
    const QStringList errors = lines_containing(capture.logLines(), QStringLiteral("[ERROR]"));
    // Exactly one error: the other layout value is absent, and its absence must not be logged.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(line_start), qPrintable(errors.first()));
    QVERIFY(errors.first().size() > line_start.size()); // with the reason
    // Start-up went on.
    QCOMPARE(window.size(), QSize(1200, 800));
    QCOMPARE(window.status_label->text(), QStringLiteral("Ready"));
}

void TestMainWindow::stored_night_mode_is_read_at_start()
{
    // The temporary is destroyed at the end of this statement and writes the value, so the window
    // on the next line finds it.
    store().setValue(QStringLiteral("night_mode"), true);
    TarvikPDFReader window;
    QVERIFY(window.night_mode);
    QVERIFY(window.night_mode_action->isChecked());
}

void TestMainWindow::save_failure_is_logged_not_reported_as_saved()
{
    TarvikPDFReader window;
    const QString path = window.settings->fileName();
    // The file has to go first, since a folder can't be made under a name already in use.
    QFile::remove(path);
    // A folder where the store's file should be: nothing can be written.
    QVERIFY(QDir().mkpath(path));
    StdoutCapture capture;
    window.save_settings();
    const QStringList lines = capture.logLines();
    // Removed before anything is checked. A failed check returns at once, and a folder left in
    // this place would keep the following tests from storing anything.
    QDir(path).removeRecursively();
    // A single line means that the failure isn't followed by "Settings saved".
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QStringLiteral("[ERROR] Save settings failed: ")), qPrintable(lines.first()));
}

int main(int argc, char **argv)
{
    // Declared before the application, so it is destroyed after it, and the folder still exists
    // while the application shuts down.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    // Settings files are placed below this folder, so the tests neither read nor change the user's
    // own. It has to be set before the first settings object is made.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    // The platform is chosen when the application object is constructed, so a later change would
    // have no effect. Windows are then drawn in memory, without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    TestMainWindow test;
    // The result is the number of failed tests, so the process ends with zero only when none
    // failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_window.moc"
