#include "WindowTheme.h"

#include "ColorScheme.h"
#include "ThemeFonts.h"
#include "ThemePalette.h"
#include "ThemeStyleSheet.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

void WindowTheme::apply(QMainWindow &window, const ColorScheme &scheme, const Parts &parts)
{
    // Fonts and palette go first: widgets the sheet restyles take the font
    // and palette in force when it is set (the status bar's labels inherit
    // the palette the sheet gives the bar).
    ThemeFonts::apply(window.menuBar(), parts.status_bar);
    // Widgets polished before (by sizing the toolbar) keep the family they
    // were polished with; the window's own font reaches them all.
    window.setFont(QApplication::font());
    // For widgets the sheet does not name, dialogs and message boxes included.
    QApplication::setPalette(ThemePalette::build(scheme));
    window.setStyleSheet(ThemeStyleSheet::build(scheme));
    if (parts.toolbar) {
        theme_logo_titles(*parts.toolbar, scheme);
        fit_toolbar_overflow_button(*parts.toolbar);
    }
    if (parts.page_controls)
        fit_page_view_buttons(*parts.page_controls);
    if (parts.page_area)
        set_page_off(*parts.page_area, scheme);
}

void WindowTheme::set_page_off(QWidget &page_area, const ColorScheme &scheme)
{
    // A white page on the white day background shows no edge: the area
    // around it takes a grey of the theme (the night one stays dark).
    page_area.setStyleSheet(QStringLiteral("QGraphicsView { background-color: %1; border: none; }")
                                .arg(scheme.value(QStringLiteral("hover"))));
}

void WindowTheme::theme_logo_titles(const QToolBar &toolbar, const ColorScheme &scheme)
{
    // The theme's text colours (their day values are the fixed day colours),
    // so the name and version stay readable on the night toolbar.
    if (auto *name = toolbar.findChild<QLabel *>(QStringLiteral("app_name_label")))
        name->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.value(QStringLiteral("text_primary"))));
    if (auto *version = toolbar.findChild<QLabel *>(QStringLiteral("app_version_label")))
        version->setStyleSheet(
            QStringLiteral("color: %1; font-size: 11px;").arg(scheme.value(QStringLiteral("text_muted"))));
}

void WindowTheme::fit_toolbar_overflow_button(const QToolBar &toolbar)
{
    // With the sheet's padding the overflow button (shown when the window is
    // too narrow for every button) is too thin to show its arrow; it keeps
    // the theme's colours and drops the padding.
    if (auto *overflow = toolbar.findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        overflow->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; min-width: 20px; }"));
}

void WindowTheme::fit_page_view_buttons(QWidget &page_controls)
{
    // The navigation buttons have fixed sizes that the sheet's button
    // padding would leave too small for their texts ("Previous").
    page_controls.setStyleSheet(QStringLiteral("QPushButton { padding: 2px 4px; }"));
}
