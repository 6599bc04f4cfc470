/*
 * Produces style sheet text from a fixed list of rules whose colours are written as {key}
 * placeholders. build() walks the list from rules() in order, passes the declarations of each rule
 * through resolve() with the given colour table, and joins the results into one string. The list
 * itself is shared and never changed, so the same rules serve any table and a theme change only
 * needs another build().
 */
#include "ThemeStyleSheet.h"

#include "ColorScheme.h"

#include <QRegularExpression>

namespace {
// Shared by the QToolButton and QPushButton rules, so both kinds of button change together. The
// placeholders stay in the text until resolve() runs.
const QString BUTTON_LOOK = QStringLiteral(
    "background-color: {surface}; color: {text_primary}; border: 1px solid {border}; border-radius: 6px; "
    "padding: 6px 12px; font-size: 12px; font-weight: 500; min-height: 30px;");
// The state looks name only what differs from BUTTON_LOOK; padding, radius and font carry on from
// the base rule through the cascade.
const QString BUTTON_HOVER = QStringLiteral("background-color: {hover}; border-color: {border_dark};");
// White is fixed here and not read from the table, so {active} has to be dark enough for white
// text in both tables.
const QString BUTTON_PRESSED = QStringLiteral("background-color: {active}; color: white;");
const QString BUTTON_DISABLED =
    QStringLiteral("background-color: {surface_light}; color: {text_muted}; border-color: {border};");
} // namespace

// Order matters in this list. Rules of equal specificity are settled by the later one: a pressed
// button is normally hovered too, and shows the pressed look because that rule comes after the
// hover rule. In the same way a selected tab under the mouse takes the hover background but keeps
// its {primary} text, as the hover rule sets no text colour.
const QList<ThemeStyleSheet::Rule> &ThemeStyleSheet::rules()
{
    // Built on the first call and kept for the whole run. It copies the button constants above, so
    // that first call must come after they are initialised, not from another global's constructor.
    // The slider sizes depend on each other: the groove is 4px high and the handle's -4px margin
    // adds 4px above and below, which gives its 12px height, and a 6px radius makes that a circle.
    static const QList<Rule> sheet{
        {QStringLiteral("QMainWindow"), QStringLiteral("background-color: {app_bg};")},
        {QStringLiteral("QToolBar"),
         QStringLiteral("background-color: {toolbar_bg}; border: none; border-bottom: 1px solid {border}; "
                        "padding: 4px 8px; spacing: 6px;")},
        {QStringLiteral("QToolBar::separator"),
         QStringLiteral("background-color: {border}; width: 1px; margin: 4px 6px;")},
        {QStringLiteral("QToolButton"), BUTTON_LOOK},
        {QStringLiteral("QToolButton:hover"), BUTTON_HOVER},
        {QStringLiteral("QToolButton:pressed"), BUTTON_PRESSED},
        {QStringLiteral("QToolButton:disabled"), BUTTON_DISABLED},
        {QStringLiteral("QMenuBar"),
         QStringLiteral("background-color: {toolbar_bg}; color: {text_primary}; "
                        "border-bottom: 1px solid {border}; padding: 4px;")},
        {QStringLiteral("QMenuBar::item"),
         QStringLiteral("background-color: transparent; padding: 6px 12px; border-radius: 4px; margin: 2px;")},
        {QStringLiteral("QMenuBar::item:selected"), QStringLiteral("background-color: {hover};")},
        {QStringLiteral("QMenu"),
         QStringLiteral("background-color: {surface}; color: {text_primary}; border: 1px solid {border}; "
                        "border-radius: 8px; padding: 6px;")},
        {QStringLiteral("QMenu::item"),
         QStringLiteral("padding: 8px 24px 8px 32px; border-radius: 4px; min-width: 160px; font-size: 13px;")},
        {QStringLiteral("QMenu::item:selected"), QStringLiteral("background-color: {primary}; color: white;")},
        {QStringLiteral("QMenu::item:disabled"), QStringLiteral("color: {text_muted};")},
        {QStringLiteral("QStatusBar"),
         QStringLiteral("background-color: {statusbar_bg}; color: {text_primary}; "
                        "border-top: 1px solid {border}; font-size: 12px;")},
        {QStringLiteral("QPushButton"), BUTTON_LOOK},
        {QStringLiteral("QPushButton:hover"), BUTTON_HOVER},
        {QStringLiteral("QPushButton:pressed"), BUTTON_PRESSED},
        {QStringLiteral("QPushButton:disabled"), BUTTON_DISABLED},
        {QStringLiteral("QLineEdit, QTextEdit"),
         QStringLiteral("background-color: {surface}; color: {text_primary}; border: 1px solid {border}; "
                        "border-radius: 6px; padding: 6px; font-size: 12px; "
                        "selection-background-color: {primary}; selection-color: white;")},
        {QStringLiteral("QLineEdit:focus, QTextEdit:focus"), QStringLiteral("border-color: {primary}; outline: none;")},
        {QStringLiteral("QComboBox"),
         QStringLiteral("background-color: {surface}; color: {text_primary}; border: 1px solid {border}; "
                        "border-radius: 6px; padding: 6px; min-height: 30px; font-size: 12px;")},
        {QStringLiteral("QComboBox:focus"), QStringLiteral("border-color: {primary};")},
        {QStringLiteral("QSlider::groove:horizontal"),
         QStringLiteral("height: 4px; background-color: {border}; border-radius: 2px;")},
        {QStringLiteral("QSlider::handle:horizontal"),
         QStringLiteral("background-color: {primary}; border: none; width: 12px; height: 12px; "
                        "margin: -4px 0; border-radius: 6px;")},
        {QStringLiteral("QSlider::handle:horizontal:hover"), QStringLiteral("background-color: {primary_light};")},
        {QStringLiteral("QSlider:disabled"), QStringLiteral("background-color: {surface_light};")},
        {QStringLiteral("QScrollBar:vertical"),
         QStringLiteral("background-color: {surface_light}; width: 12px; border-radius: 6px; border: none;")},
        {QStringLiteral("QScrollBar::handle:vertical"),
         QStringLiteral("background-color: {border_dark}; border-radius: 6px; min-height: 30px;")},
        {QStringLiteral("QScrollBar::handle:vertical:hover"), QStringLiteral("background-color: {primary};")},
        {QStringLiteral("QScrollBar:horizontal"),
         QStringLiteral("background-color: {surface_light}; height: 12px; border-radius: 6px; border: none;")},
        {QStringLiteral("QScrollBar::handle:horizontal"),
         QStringLiteral("background-color: {border_dark}; border-radius: 6px; min-width: 30px;")},
        {QStringLiteral("QStackedWidget"), QStringLiteral("background-color: {app_bg};")},
        {QStringLiteral("QTabWidget::pane"),
         QStringLiteral("background-color: {surface}; border: 1px solid {border}; border-radius: 6px;")},
        {QStringLiteral("QTabBar::tab"),
         QStringLiteral("background-color: {surface_light}; color: {text_primary}; border: 1px solid {border}; "
                        "border-bottom: none; border-top-left-radius: 6px; border-top-right-radius: 6px; "
                        "padding: 6px 12px; margin-right: 2px;")},
        {QStringLiteral("QTabBar::tab:selected"),
         QStringLiteral("background-color: {surface}; color: {primary}; font-weight: bold;")},
        {QStringLiteral("QTabBar::tab:hover"), QStringLiteral("background-color: {hover};")},
    };
    return sheet;
}

// Copies the text between placeholders unchanged and puts the table's colour in place of each
// placeholder, in a single pass from left to right.
QString ThemeStyleSheet::resolve(const QString &declarations, const ColorScheme &scheme)
{
    // Group 1 is the key without its braces. Only lowercase letters and underscores match, so a
    // key with a digit or a capital would stay in the sheet as literal text.
    static const QRegularExpression placeholder(QStringLiteral("\\{([a-z_]+)\\}"));
    QString resolved;
    // Index in the input just after the last part already handled.
    qsizetype copied_up_to = 0;
    // Matching runs over the input and not over the result, so inserted text is never scanned for
    // placeholders. For "color: {hover};" the match spans 7 to 14: "color: " is copied, the colour
    // is added, and copying resumes at 14 with ";".
    for (const QRegularExpressionMatch &match : placeholder.globalMatch(declarations)) {
        resolved += declarations.mid(copied_up_to, match.capturedStart() - copied_up_to);
        // An unknown key adds nothing, which leaves a declaration without a value, such as "color:
        // ;".
        resolved += scheme.value(match.captured(1));
        copied_up_to = match.capturedEnd();
    }
    // The rest after the last placeholder; with no placeholder at all this is the whole input.
    resolved += declarations.mid(copied_up_to);
    return resolved;
}

QString ThemeStyleSheet::build(const ColorScheme &scheme)
{
    QString sheet;
    // Only the declarations are resolved; a placeholder in a selector would reach the sheet as it
    // stands.
    for (const Rule &rule : rules())
        sheet += rule.selector + QStringLiteral(" { ") + resolve(rule.declarations, scheme) + QStringLiteral(" }\n");
    return sheet;
}
