// Colour themes, the style sheet and fonts built from them, the welcome page
// and the night-mode command.

#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"

#include "core/AppConstants.h"
#include "app/window/TarvikPDFReader.h"
#include "workflow/WelcomeLabel.h"
#include "view/PDFView.h"
#include "ui/ColorScheme.h"
#include "ui/ThemeFonts.h"
#include "ui/ThemeStyleSheet.h"
#include "workflow/WelcomePage.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <tuple>

namespace {
// Opens the settings with this organisation and application name. The object is returned by value
// although QSettings can't be copied, which works because C++17 builds it directly in the caller.
// QSettings objects with the same names share their values within a process, so what one temporary
// writes, the next one reads.
QSettings store() { return QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")); }

// The sheet as it must come out, {key} standing for the table's colour.
const QStringList EXPECTED_RULES{
    "QMainWindow { background-color: {app_bg}; }",
    "QToolBar { background-color: {toolbar_bg}; border: none; border-bottom: 1px solid {border}; padding: 4px 8px; spacing: 6px; }",
    "QToolBar::separator { background-color: {border}; width: 1px; margin: 4px 6px; }",
    "QToolButton { background-color: {surface}; color: {text_primary}; border: 1px solid {border}; border-radius: 6px; padding: 6px 12px; font-size: 12px; font-weight: 500; min-height: 30px; }",
    "QToolButton:hover { background-color: {hover}; border-color: {border_dark}; }",
    "QToolButton:pressed { background-color: {active}; color: white; }",
    "QToolButton:disabled { background-color: {surface_light}; color: {text_muted}; border-color: {border}; }",
    "QMenuBar { background-color: {toolbar_bg}; color: {text_primary}; border-bottom: 1px solid {border}; padding: 4px; }",
    "QMenuBar::item { background-color: transparent; padding: 6px 12px; border-radius: 4px; margin: 2px; }",
    "QMenuBar::item:selected { background-color: {hover}; }",
    "QMenu { background-color: {surface}; color: {text_primary}; border: 1px solid {border}; border-radius: 8px; padding: 6px; }",
    "QMenu::item { padding: 8px 24px 8px 32px; border-radius: 4px; min-width: 160px; font-size: 13px; }",
    "QMenu::item:selected { background-color: {primary}; color: white; }",
    "QMenu::item:disabled { color: {text_muted}; }",
    "QStatusBar { background-color: {statusbar_bg}; color: {text_primary}; border-top: 1px solid {border}; font-size: 12px; }",
    "QPushButton { background-color: {surface}; color: {text_primary}; border: 1px solid {border}; border-radius: 6px; padding: 6px 12px; font-size: 12px; font-weight: 500; min-height: 30px; }",
    "QPushButton:hover { background-color: {hover}; border-color: {border_dark}; }",
    "QPushButton:pressed { background-color: {active}; color: white; }",
    "QPushButton:disabled { background-color: {surface_light}; color: {text_muted}; border-color: {border}; }",
    "QLineEdit, QTextEdit { background-color: {surface}; color: {text_primary}; border: 1px solid {border}; border-radius: 6px; padding: 6px; font-size: 12px; selection-background-color: {primary}; selection-color: white; }",
    "QLineEdit:focus, QTextEdit:focus { border-color: {primary}; outline: none; }",
    "QComboBox { background-color: {surface}; color: {text_primary}; border: 1px solid {border}; border-radius: 6px; padding: 6px; min-height: 30px; font-size: 12px; }",
    "QComboBox:focus { border-color: {primary}; }",
    "QSlider::groove:horizontal { height: 4px; background-color: {border}; border-radius: 2px; }",
    "QSlider::handle:horizontal { background-color: {primary}; border: none; width: 12px; height: 12px; margin: -4px 0; border-radius: 6px; }",
    "QSlider::handle:horizontal:hover { background-color: {primary_light}; }",
    "QSlider:disabled { background-color: {surface_light}; }",
    "QScrollBar:vertical { background-color: {surface_light}; width: 12px; border-radius: 6px; border: none; }",
    "QScrollBar::handle:vertical { background-color: {border_dark}; border-radius: 6px; min-height: 30px; }",
    "QScrollBar::handle:vertical:hover { background-color: {primary}; }",
    "QScrollBar:horizontal { background-color: {surface_light}; height: 12px; border-radius: 6px; border: none; }",
    "QScrollBar::handle:horizontal { background-color: {border_dark}; border-radius: 6px; min-width: 30px; }",
    "QStackedWidget { background-color: {app_bg}; }",
    "QTabWidget::pane { background-color: {surface}; border: 1px solid {border}; border-radius: 6px; }",
    "QTabBar::tab { background-color: {surface_light}; color: {text_primary}; border: 1px solid {border}; border-bottom: none; border-top-left-radius: 6px; border-top-right-radius: 6px; padding: 6px 12px; margin-right: 2px; }",
    "QTabBar::tab:selected { background-color: {surface}; color: {primary}; font-weight: bold; }",
    "QTabBar::tab:hover { background-color: {hover}; }",
};

// Replaces each {key} with that key's colour, so by day "{border}" becomes "#E2E8F0". The braces
// are part of the search text, which keeps "{surface}" from matching inside "{surface_light}". The
// braces that open a rule are followed by a space and stay as they are. A key the scheme lacks
// stays in the text and makes the comparison fail.
QString with_colours(QString text, const ColorScheme &scheme)
{
    for (const ColorScheme::Entry &entry : scheme.entries())
        text.replace(QLatin1Char('{') + entry.first + QLatin1Char('}'), entry.second);
    return text;
}

// Fills in the expected rules for one scheme, keeping their order. Order matters because the
// callers compare list with list, and in a style sheet a later rule can override an earlier one.
QStringList expected_sheet(const ColorScheme &scheme)
{
    QStringList lines;
    for (const QString &rule : EXPECTED_RULES)
        lines << with_colours(rule, scheme);
    return lines;
}

// Cuts the sheet into one entry per rule. Blank lines and a final newline make no difference, but
// a rule spread over two lines becomes two entries and no longer matches.
QStringList sheet_lines(const QString &sheet) { return sheet.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// The page as a reader sees it: one line per block, in order.
QStringList visible_lines(const QString &html)
{
    // QTextDocument lays the HTML out as rich text and toPlainText() gives back its text without
    // the markup. Spacing and cells without text produce blank lines, such as the 4-pixel colour
    // strip in the install panel, and these are dropped below.
    QTextDocument document;
    document.setHtml(html);
    QStringList lines;
    for (const QString &line : document.toPlainText().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

// Expected lines above the place where the install panel may appear. The entries taken from
// constants follow a change of those constants; the literal ones have to be edited together with
// the page.
const QStringList PAGE_TOP{
    QStringLiteral("\U0001F4C4"),
    APP_NAME,
    STARTUP_MOTTO,
    STARTUP_MOTTO_EN,
    QStringLiteral("\U0001F680 System Status"),
    QStringLiteral("\U0001F527 Technical Support: Supports real PDF rendering and viewing"),
    QStringLiteral("\U0001F5A8\uFE0F Print Function: Supports document printing and preview"),
    QStringLiteral("\u26A1 Performance: Improved startup speed and responsiveness"),
    QStringLiteral("\U0001F4D6 Quick Start"),
    QStringLiteral("\U0001F4C2 Open File: Click \"Open\" button or drag and drop PDF file into window"),
    QStringLiteral("\u274C Close File: Click \"Close\" button or use Ctrl+W shortcut"),
    QStringLiteral("\U0001F50D View Document: Use mouse wheel to zoom, drag to move view"),
    QStringLiteral("\U0001F5A8\uFE0F Print Document: Use Print button or Ctrl+P shortcut"),
    QStringLiteral("\u2699\uFE0F PDF Tools: Supports text extraction, page rotation, etc."),
    QStringLiteral("\U0001F319 Night Mode: Enable in View menu to protect your eyes"),
    QStringLiteral("\U0001F3C6 Set as Default: Click \"Set as Default\" in toolbar"),
};
// Lines expected between PAGE_TOP and PAGE_BOTTOM when the engine mode is Basic or Virtual.
const QStringList INSTALL_PANEL{
    QStringLiteral("\u26A0\uFE0F Important: PDF Engine Required"),
    QStringLiteral("No PDF rendering engine detected. Please select Install PDF Module from the Tools menu, or manually run:"),
    FULL_ENGINE_INSTALL_HINT,
    QStringLiteral("Restart the application after installation for full PDF viewing functionality."),
};
// Each label and its value form one expected line, so the page has to keep both in the same block.
// A link contributes only its text here, not its target.
const QStringList PAGE_BOTTOM{
    QStringLiteral("\U0001F4DE Technical Support"),
    QStringLiteral("Website: ") + OFFICIAL_SITE,
    QStringLiteral("QQ Support: ") + CONTACT_QQ,
    QStringLiteral("Email Support: ") + CONTACT_EMAIL,
};
} // namespace

// Qt Test calls the private slots in the order they are declared here, with init() before and
// cleanup() after each test, and again for each data row. A slot ending in _data supplies the rows
// for the test of the same name. Settings, application font, palette and engine mode belong to the
// whole process, so a test must not count on what an earlier one left behind.
class TestAppearance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void colour_tables();
    void style_sheet_from_each_table_data();
    void style_sheet_from_each_table();
    void font_family_by_system_data();
    void font_family_by_system();

    void welcome_page_per_engine_mode_data();
    void welcome_page_per_engine_mode();
    void welcome_page_colours_follow_the_theme();

    void two_toggles_return_to_day();
    void stored_night_mode_starts_in_night_theme();
    void dialogs_and_boxes_follow_the_theme();
    void narrow_window_keeps_every_control_usable();
    void status_bar_and_overflow_are_readable_data();
    void status_bar_and_overflow_are_readable();
    void default_width_shows_every_toolbar_button();
    void area_around_the_page_follows_the_theme();
};
// Empties the settings so that a window built next finds no stored night_mode and starts in the
// day theme. Tests that want the night theme store the value themselves before they build a
// window.
void TestAppearance::init()
{
    QSettings settings = store();
    settings.clear();
    // Writes the cleared state out now instead of leaving it to a later turn of the event loop.
    settings.sync();
    useEngineMode(EngineMode::Full);
}

// A failed QCOMPARE or QVERIFY returns from the test at once, so a reset at the end of a test body
// could be skipped. cleanup() runs in that case too and keeps a Basic or Virtual row from
// affecting the next one.
void TestAppearance::cleanup() { useEngineMode(EngineMode::Full); }

// Holds both colour tables to a written-out copy, each row giving the key, the day colour and the
// night colour. A deliberate colour change has to be made here as well.
void TestAppearance::colour_tables()
{
    const QList<std::tuple<QString, QString, QString>> table{
        {"primary", "#2563EB", "#60A5FA"},       {"primary_light", "#3B82F6", "#93C5FD"},
        {"primary_dark", "#1D4ED8", "#3B82F6"},  {"app_bg", "#FFFFFF", "#0F172A"},
        {"sidebar_bg", "#F8FAFC", "#1E293B"},    {"toolbar_bg", "#F1F5F9", "#1E293B"},
        {"statusbar_bg", "#F8FAFC", "#0F172A"},  {"surface", "#FFFFFF", "#1E293B"},
        {"surface_light", "#F8FAFC", "#334155"}, {"text_primary", "#1E293B", "#F1F5F9"},
        {"text_secondary", "#475569", "#E2E8F0"}, {"text_muted", "#64748B", "#94A3B8"},
        {"success", "#10B981", "#34D399"},       {"warning", "#F59E0B", "#FBBF24"},
        {"danger", "#EF4444", "#F87171"},        {"info", "#06B6D4", "#22D3EE"},
        {"hover", "#E2E8F0", "#334155"},         {"active", "#2563EB", "#3B82F6"},
        {"border", "#E2E8F0", "#475569"},        {"border_dark", "#CBD5E1", "#64748B"},
        {"accent", "#8B5CF6", "#A78BFA"},        {"highlight", "#FBBF24", "#FBBF24"},
    };
    QStringList keys;
    for (const auto &[key, day, night] : table) {
        keys << key;
        QCOMPARE(COLOR_SCHEME.value(key), day);
        QCOMPARE(NIGHT_COLOR_SCHEME.value(key), night);
    }
    // The loop looks up only the keys it knows, so an extra key would go unnoticed. Comparing the
    // full key lists catches that, and also a change in their order.
    QCOMPARE(COLOR_SCHEME.keys(), keys);
    QCOMPARE(NIGHT_COLOR_SCHEME.keys(), keys);
    // Addresses are compared, not contents: forNightMode() must return a reference to the shared
    // table, and an equal copy would fail.
    QCOMPARE(&ColorScheme::forNightMode(false), &COLOR_SCHEME);
    QCOMPARE(&ColorScheme::forNightMode(true), &NIGHT_COLOR_SCHEME);
}

// Runs the test once for each theme.
void TestAppearance::style_sheet_from_each_table_data()
{
    QTest::addColumn<bool>("night");
    QTest::newRow("day") << false;
    QTest::newRow("night") << true;
}

// Checks the sheet in three steps: built from the real colours, built from a probe table, and as
// set on a window that starts in the given theme.
void TestAppearance::style_sheet_from_each_table()
{
    QFETCH(bool, night);
    const ColorScheme &scheme = ColorScheme::forNightMode(night);
    // Guards the expected list itself. With a comma missing between two rules the compiler would
    // join the two literals into one, and the count would drop to 36.
    QCOMPARE(EXPECTED_RULES.size(), 37);
    QCOMPARE(sheet_lines(ThemeStyleSheet::build(scheme)), expected_sheet(scheme));

    // A table whose colours name their own keys shows which key reaches
    // which rule, independent of the real colours.
    QList<ColorScheme::Entry> probe_entries;
    // Gives the key hover the colour "{hover}", and so on, so that the built sheet must equal the
    // rules with their placeholders still in them. By day hover and border are both #E2E8F0, and
    // using one for the other would pass with that table; here it fails.
    for (const QString &key : COLOR_SCHEME.keys())
        probe_entries.append({key, QLatin1Char('{') + key + QLatin1Char('}')});
    QCOMPARE(sheet_lines(ThemeStyleSheet::build(ColorScheme(probe_entries))), EXPECTED_RULES);

    // The window wears the sheet of its theme.
    store().setValue(QStringLiteral("night_mode"), night);
    // Built only after the setting is stored, because the window is expected to take its theme
    // from it when it starts.
    TarvikPDFReader window;
    QCOMPARE(sheet_lines(window.styleSheet()), expected_sheet(scheme));
}

// Two rows give different names for macOS and expect the same family. The last two, a Linux
// distribution and a name that tells nothing, both expect the Noto family.
void TestAppearance::font_family_by_system_data()
{
    QTest::addColumn<QString>("product_type");
    QTest::addColumn<QString>("family");
    QTest::newRow("windows") << "windows" << "Microsoft YaHei UI";
    QTest::newRow("macos") << "macos" << "PingFang SC";
    QTest::newRow("older macos name") << "osx" << "PingFang SC";
    QTest::newRow("debian") << "debian" << "Noto Sans CJK SC";
    QTest::newRow("unknown") << "unknown" << "Noto Sans CJK SC";
}

// The first checks pass the system name and the font list as arguments, so each row gives the same
// result on any machine. The window checks compare with chosenFamily() instead of the row's
// family, since the fonts of the running machine decide there.
void TestAppearance::font_family_by_system()
{
    QFETCH(QString, product_type);
    QFETCH(QString, family);
    QCOMPARE(ThemeFonts::familyFor(product_type), family);
    // The wanted family is returned when the list of available families contains it; the next
    // check leaves it out of the list and expects the fallback name.
    QCOMPARE(ThemeFonts::usableFamily(family, {QStringLiteral("DejaVu Sans"), family}, QStringLiteral("Fallback")),
             family);
    QCOMPARE(ThemeFonts::usableFamily(family, {QStringLiteral("DejaVu Sans")}, QStringLiteral("Fallback")),
             QStringLiteral("Fallback"));

    // As at the first start: the application font is still the platform's.
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 11));
    // The application font was just set to 11 points, so the 10 points expected below must come
    // from this window and can't be left over from an earlier row.
    TarvikPDFReader window;
    window.show(); // polished by the sheet
    const QString chosen = ThemeFonts::chosenFamily();
    QCOMPARE(QApplication::font().family(), chosen);
    QCOMPARE(QApplication::font().pointSize(), 10);
    // Widgets the sheet gives a size keep the family too, from the start.
    QCOMPARE(window.close_btn->font().family(), chosen);
    // The sheet gives button text a size of 12px. A font sized in pixels reports -1 as its point
    // size, so pixelSize() is the value to ask for.
    QCOMPARE(window.close_btn->font().pixelSize(), 12);
    QCOMPARE(window.menuBar()->font().family(), chosen);
    // The sheet's QMenuBar rule sets no font size, so the menu bar keeps the application's 10
    // points.
    QCOMPARE(window.menuBar()->font().pointSize(), 10);
    QCOMPARE(window.menuBar()->font().weight(), QFont::Normal);
    // The status bar's own size is 9 points, but the sheet's 12px wins.
    QCOMPARE(window.status_bar->font().family(), chosen);
    QCOMPARE(window.status_bar->font().pixelSize(), 12);
    // The support line's own text is drawn in the bar's font, as small as
    // the fields beside it.
    const auto *support = window.status_bar->findChild<QLabel *>(QStringLiteral("support_label"));
    QVERIFY(support);
    QCOMPARE(support->font().family(), chosen);
    QCOMPARE(support->font().pointSize(), int(ThemeFonts::STATUS_BAR_POINT_SIZE));
}

// The engine mode is passed as an int, a type the test table can hold without registration, and
// cast back in the test.
void TestAppearance::welcome_page_per_engine_mode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("install_panel");
    QTest::newRow("full engine") << int(EngineMode::Full) << false;
    QTest::newRow("basic engine") << int(EngineMode::Basic) << true;
    QTest::newRow("virtual mode") << int(EngineMode::Virtual) << true;
}

void TestAppearance::welcome_page_per_engine_mode()
{
    QFETCH(int, mode);
    QFETCH(bool, install_panel);
    // Set before the window is built, so that its welcome page is composed for this mode.
    // cleanup() returns to Full afterwards.
    useEngineMode(EngineMode(mode));
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // With the full engine PAGE_BOTTOM must follow PAGE_TOP directly; in the other modes the
    // install panel stands between them. The comparison covers the whole page, so an additional
    // line fails it too.
    const QStringList expected = PAGE_TOP + (install_panel ? INSTALL_PANEL : QStringList()) + PAGE_BOTTOM;
    QCOMPARE(visible_lines(window.welcome_label->text()), expected);
    QCOMPARE(window.get_pdf_engine_installation_html(QStringLiteral("#123456")).isEmpty(), !install_panel);
    if (install_panel) {
        // #123456 occurs in neither colour table, so finding it in the panel shows that the
        // argument was used and not a theme colour.
        const QString panel = window.get_pdf_engine_installation_html(QStringLiteral("#123456"));
        QVERIFY(panel.contains(QStringLiteral("color: #123456")));
        QVERIFY(panel.contains(QStringLiteral("<td width=\"4\" bgcolor=\"#FBBF24\"></td>")));
        // 251, 191, 36 is #FBBF24 in decimal, so the panel's tint is the colour of its strip at
        // one tenth opacity.
        QVERIFY(panel.contains(QStringLiteral("rgba(251, 191, 36, 0.1)")));
    }
}

// Starts by day, because init() emptied the settings, and toggles at the end of each pass. The
// order false, true in the loop therefore has to match the window's state, which the first check
// of each pass confirms.
void TestAppearance::welcome_page_colours_follow_the_theme()
{
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const bool night : {false, true}) {
        const ColorScheme &scheme = ColorScheme::forNightMode(night);
        QCOMPARE(window.night_mode, night);
        const QString html = window.welcome_label->text();
        // This shows only that the label holds what the page builder returns for the scheme. The
        // checks after it tie single places to their colour keys, since a wrong key inside the
        // builder would pass here.
        QCOMPARE(html, WelcomePage::html(scheme, QString()));
        QVERIFY(html.startsWith(QStringLiteral("<div style=\"padding: 60px 40px; text-align: center; "
                                               "background-color: %1; color: %2;\">")
                                    .arg(scheme.value("surface"), scheme.value("text_primary"))));
        QVERIFY(html.contains(QStringLiteral("font-size: 64px; color: %1;").arg(scheme.value("primary"))));
        QVERIFY(html.contains(QStringLiteral("background-color: %1; color: %2; border-color: %3;")
                                  .arg(scheme.value("surface_light"), scheme.value("text_primary"),
                                       scheme.value("border"))));
        QVERIFY(html.contains(QStringLiteral("<hr style=\"margin-top: 30px; background-color: %1;\">")
                                  .arg(scheme.value("border"))));
        QCOMPARE(window.welcome_label->styleSheet(),
                 QStringLiteral("QLabel { background-color: %1; }").arg(scheme.value("surface")));
        QCOMPARE(window.findChild<QLabel *>("app_name_label")->styleSheet(),
                 QStringLiteral("color: %1;").arg(scheme.value("text_primary")));
        QCOMPARE(window.findChild<QLabel *>("app_version_label")->styleSheet(),
                 QStringLiteral("color: %1; font-size: 11px;").arg(scheme.value("text_muted")));
        // %1 occurs twice, so the same address is expected as the link's target and as its visible
        // text.
        QVERIFY(html.contains(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%1</a>")
                                  .arg(OFFICIAL_SITE, scheme.value("primary"))));
        window.toggle_night_mode();
    }
}

// Follows the menu command through everything it has to change: the flag, the tick on the action,
// the stored setting, the status text, the sheet, the application palette and the welcome page.
// The second trigger must bring each of them back.
void TestAppearance::two_toggles_return_to_day()
{
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The palette belongs to the application, so an earlier test may have left it in night
    // colours; a window that starts by day has to set it back to white.
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor("#FFFFFF"));

    window.night_mode_action->trigger();
    QVERIFY(window.night_mode);
    QVERIFY(window.night_mode_action->isChecked());
    QCOMPARE(store().value(QStringLiteral("night_mode")).toBool(), true);
    QCOMPARE(window.status_label->text(), QStringLiteral("Night mode enabled"));
    QCOMPARE(sheet_lines(window.styleSheet()), expected_sheet(NIGHT_COLOR_SCHEME));
    // This is the surface colour and not app_bg. By day both are #FFFFFF and can't be told apart,
    // but at night app_bg would give #0F172A.
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor("#1E293B"));
    QCOMPARE(QApplication::palette().color(QPalette::WindowText), QColor("#F1F5F9"));
    QVERIFY(window.welcome_label->text().contains(QStringLiteral("background-color: #1E293B")));

    window.night_mode_action->trigger();
    QVERIFY(!window.night_mode);
    QVERIFY(!window.night_mode_action->isChecked());
    // toBool() turns the text "false" into false as well, so the type is checked separately to
    // make sure that a real bool was stored.
    QCOMPARE(store().value(QStringLiteral("night_mode")).typeId(), int(QMetaType::Bool));
    QCOMPARE(store().value(QStringLiteral("night_mode")).toBool(), false);
    QCOMPARE(window.status_label->text(), QStringLiteral("Day mode"));
    QCOMPARE(sheet_lines(window.styleSheet()), expected_sheet(COLOR_SCHEME));
    QCOMPARE(window.welcome_label->text(), WelcomePage::html(COLOR_SCHEME, QString()));
    QCOMPARE(QApplication::palette().color(QPalette::WindowText), QColor("#1E293B"));
    // The status-bar fields keep their own colours in both themes; plain
    // text there (the support line's "QQ") follows the theme at once.
    QVERIFY(window.status_label->styleSheet().contains(QStringLiteral("#475569")));
    // Takes the last label among the bar's direct children, so it relies on the support line being
    // the last one. Another label added behind it would be picked instead.
    QLabel *support = window.status_bar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly).last();
    QCOMPARE(support->palette().color(QPalette::WindowText), QColor("#1E293B"));
    window.toggle_night_mode();
    // Read straight after the toggle without returning to the event loop, so the label's palette
    // must already be updated when toggle_night_mode() returns.
    QCOMPARE(support->palette().color(QPalette::WindowText), QColor("#F1F5F9"));
}

// Covers the path where nothing is toggled: the stored value alone must set the menu tick, sheet,
// welcome page and palette while the window starts.
void TestAppearance::stored_night_mode_starts_in_night_theme()
{
    store().setValue(QStringLiteral("night_mode"), true);
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.night_mode_action->isChecked());
    QCOMPARE(sheet_lines(window.styleSheet()), expected_sheet(NIGHT_COLOR_SCHEME));
    QCOMPARE(window.welcome_label->text(), WelcomePage::html(NIGHT_COLOR_SCHEME, QString()));
    QCOMPARE(QApplication::palette().color(QPalette::Base), QColor("#1E293B"));
}

void TestAppearance::dialogs_and_boxes_follow_the_theme()
{
    store().setValue(QStringLiteral("night_mode"), true);
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PromptRecorder recorder;
    // Set only on the last line of the handler. A failed check in the lambda returns from the
    // lambda alone, and a dialog that doesn't appear runs none of it; in both cases the flag stays
    // false and the final QVERIFY fails.
    bool checked = false;
    // Must be in place before open_settings() is called. It captures window and checked by
    // reference, and both outlive that call.
    recorder.on_dialog = [&](QDialog *dialog) {
        dialog->show();
        QCOMPARE(dialog->parentWidget(), &window);
        // Background and text from the night palette, tabs from the sheet.
        QCOMPARE(dialog->palette().color(QPalette::Window), QColor("#1E293B"));
        QCOMPARE(dialog->palette().color(QPalette::WindowText), QColor("#F1F5F9"));
        auto *tabs = dialog->findChild<QTabWidget *>();
        QVERIFY(tabs);
        const QImage tab_bar = tabs->tabBar()->grab().toImage();
        const QRect selected = tabs->tabBar()->tabRect(0);
        // Three pixels below the top edge lies in the tab's padding, under the 1px border and
        // above the text, which starts after 6px of padding. The colour is the night surface of a
        // selected tab; an unselected one would show #334155.
        QCOMPARE(tab_bar.pixelColor(selected.center().x(), selected.top() + 3), QColor("#1E293B"));
        dialog->hide();
        checked = true;
    };
    window.open_settings();
    QVERIFY(checked);
}

void TestAppearance::narrow_window_keeps_every_control_usable()
{
    TarvikPDFReader window;
    window.resize(900, 600);
    window.show();
    // qt_toolbar_ext_button is the object name Qt gives the button a toolbar shows when its items
    // don't fit. The check is repeated for a while because the layout may settle only after some
    // events.
    QTRY_VERIFY(window.main_toolbar->findChild<QToolButton *>("qt_toolbar_ext_button")->isVisible());
    // The page view's fixed-size buttons still hold their texts.
    for (QPushButton *button : {window.pdf_view->prev_btn, window.pdf_view->first_btn, window.pdf_view->last_btn}) {
        // sizeHint() is the width the button would like for its text, padding and border. If it
        // exceeds the real width, the text is cut; the message then gives the text and both
        // widths.
        QVERIFY2(button->sizeHint().width() <= button->width(),
                 qPrintable(QStringLiteral("%1: %2 > %3").arg(button->text()).arg(button->sizeHint().width()).arg(button->width())));
    }
    // The overflow button is wide enough to show its arrow and opens the rest.
    auto *overflow = window.main_toolbar->findChild<QToolButton *>("qt_toolbar_ext_button");
    QVERIFY2(overflow->width() >= 20, qPrintable(QString::number(overflow->width())));
}

namespace {
// Relative luminance and contrast ratio as WCAG 2 defines them.
double luminance(const QColor &colour)
{
    // Turns an sRGB channel between 0 and 1 into linear light, with a straight line near black and
    // a power curve above it. A channel of 0.5 comes out at about 0.214.
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so white has luminance 1 and black 0.
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}
// The lighter colour always goes on top, so the order of the arguments doesn't matter and the
// result is at least 1. White on black gives 1.05 / 0.05 = 21, and two equal colours give 1.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// The colour an icon is drawn in: its most opaque pixel.
QColor ink_of(const QIcon &icon)
{
    // The pixmap may come back in a size other than 16 by 16, so the loops below use the image's
    // own width and height.
    const QImage image = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A default QColor is invalid but still reports an alpha of 255, so without the
            // isValid() test no pixel could replace it. After the first pixel only a strictly more
            // opaque one takes over, and among equals the first is kept.
            if (pixel.alpha() > ink.alpha() || !ink.isValid())
                ink = pixel;
        }
    }
    // Thin strokes may have no fully opaque pixel. Dropping the transparency lets the result be
    // compared with the opaque colours from the tables.
    ink.setAlpha(255);
    return ink;
}
} // namespace

void TestAppearance::status_bar_and_overflow_are_readable_data()
{
    QTest::addColumn<bool>("night");
    QTest::newRow("day") << false;
    QTest::newRow("night") << true;
}

// Every status-bar text and the toolbar's overflow arrow stand out from
// their backgrounds by at least 4.5:1 in both themes, computed from the
// colours the widgets really use.
void TestAppearance::status_bar_and_overflow_are_readable()
{
    QFETCH(bool, night);
    store().setValue(QStringLiteral("night_mode"), night);
    TarvikPDFReader window;
    // Narrow enough that the toolbar can't show all its buttons and needs the overflow button
    // examined below.
    window.resize(700, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const ColorScheme &scheme = night ? NIGHT_COLOR_SCHEME : COLOR_SCHEME;
    const QColor bar(scheme.value(QStringLiteral("statusbar_bg")));
    for (QLabel *label : {window.status_label, window.file_info_label, window.page_info_label, window.zoom_label}) {
        // Colours from a style sheet reach a widget's palette only when it is polished, so the
        // palette must not be read before this.
        label->ensurePolished();
        const double ratio = contrast(label->palette().color(QPalette::WindowText), bar);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(label->objectName()).arg(ratio)));
    }
    // The support line's own colours.
    QLabel *support = window.status_bar->findChild<QLabel *>(QStringLiteral("support_label"));
    QVERIFY(support);
    // The support line carries its colours inside its rich text, where the palette doesn't show
    // them. The test therefore looks for both theme colours in the text and measures those.
    for (const char *key : {"text_muted", "primary"}) {
        QVERIFY(support->text().contains(scheme.value(QString::fromLatin1(key))));
        // By day text_muted, #64748B on #F8FAFC, comes to about 4.55, so a slightly lighter grey
        // or darker bar would already fail.
        QVERIFY2(contrast(QColor(scheme.value(QString::fromLatin1(key))), bar) >= 4.5, key);
    }
    auto *overflow = window.main_toolbar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    QTRY_VERIFY(overflow->isVisible());
    // Measured against surface, because the sheet's QToolButton rule gives the overflow button
    // that background.
    const double arrow = contrast(ink_of(overflow->icon()), QColor(scheme.value(QStringLiteral("surface"))));
    QVERIFY2(arrow >= 4.5, qPrintable(QString::number(arrow)));
    QCOMPARE(overflow->toolTip(), QStringLiteral("More tools"));
    // A theme switched at run time recolours both.
    window.toggle_night_mode();
    const ColorScheme &other = night ? COLOR_SCHEME : NIGHT_COLOR_SCHEME;
    // Before the toggle only the contrast counted; here the arrow must have exactly the other
    // theme's text_primary, which shows that the icon was drawn anew.
    QCOMPARE(ink_of(overflow->icon()), QColor(other.value(QStringLiteral("text_primary"))));
    window.status_label->ensurePolished();
    QVERIFY(contrast(window.status_label->palette().color(QPalette::WindowText),
                     QColor(other.value(QStringLiteral("statusbar_bg")))) >= 4.5);
}

// The counterpart to the narrow window: at 1200 pixels no button may move into the overflow menu.
// A new toolbar button that takes too much room fails here.
void TestAppearance::default_width_shows_every_toolbar_button()
{
    TarvikPDFReader window;
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Hidden widgets are collected first and reported together, so one run names each of them
    // instead of stopping at the first.
    QStringList hidden;
    for (QAction *action : window.main_toolbar->actions()) {
        QWidget *widget = window.main_toolbar->widgetForAction(action);
        // Separators may be hidden, and an action can be without a widget; neither counts as a
        // missing button.
        if (widget && !action->isSeparator() && !widget->isVisible())
            hidden << (qobject_cast<QToolButton *>(widget) ? qobject_cast<QToolButton *>(widget)->text()
                                                           : QString::fromLatin1(widget->metaObject()->className()));
    }
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
    QVERIFY(!window.main_toolbar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"))->isVisible());
}

// The page view paints the area around its pages itself, nothing beneath
// it: on screen it takes the theme's grey, in both themes and after a switch.
void TestAppearance::area_around_the_page_follows_the_theme()
{
    // Declared before the window and so destroyed after it, which keeps the file on disk for as
    // long as the reader may have it open.
    QTemporaryDir folder;
    const QString file = writePdf(folder.filePath(QStringLiteral("small.pdf")),
                                  FixtureOptions{.pages = 2, .width = 200, .height = 150});
    TarvikPDFReader window;
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.open_file(file);
    PDFView *view = window.pdf_view;
    // Waits for a finished page picture with no rendering under way, so that the screen isn't
    // sampled while the view is still changing.
    QTRY_VERIFY(!view->currentPixmap().isNull() && !view->isRendering());
    QWidget *viewport = view->graphicsView()->viewport();
    for (const bool night : {false, true}) {
        QCOMPARE(window.night_mode, night);
        // The surrounding area uses the key hover: #E2E8F0 by day and #334155 at night.
        const QColor grey(ColorScheme::forNightMode(night).value(QStringLiteral("hover")));
        QTest::qWait(50); // the frame after the switch
        // Reads what is on the screen. Grabbing the widget would make it paint again into a new
        // image and could hide an area that the view had left unpainted.
        const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
        // Corners of the viewport lie outside a small page at any fit.
        const QRect area(viewport->mapTo(&window, QPoint(0, 0)), viewport->size());
        // The points lie two pixels inside the viewport, clear of its edge. They are window
        // coordinates used directly as image pixels, which holds at a device pixel ratio of 1.
        for (const QPoint corner : {area.topLeft() + QPoint(2, 2), area.bottomRight() - QPoint(2, 2),
                                    QPoint(area.left() + 2, area.bottom() - 2)})
            QCOMPARE(screen.pixelColor(corner).name(), grey.name());
        window.toggle_night_mode();
    }
}

// Written out instead of using QTEST_MAIN because the environment has to be prepared before
// QApplication exists.
int main(int argc, char **argv)
{
    // On Unix QSettings finds its folder through XDG_CONFIG_HOME or HOME. Pointing both at a
    // temporary folder keeps init(), which clears the settings, away from those of the person
    // running the tests. The folder is declared first and so outlives the application object.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    // The platform plugin is chosen when QApplication is constructed, so this has to come earlier.
    // It replaces a value set from outside and lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    TestAppearance test;
    // The result becomes the exit code: 0 when no test failed, otherwise a non-zero value that a
    // test runner reads as failure.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appearance.moc"
