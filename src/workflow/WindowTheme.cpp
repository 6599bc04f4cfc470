#include "WindowTheme.h"

#include "core/AppConstants.h"
#include "ui/ColorScheme.h"
#include "ui/ThemeFonts.h"
#include "ui/ThemePalette.h"
#include "ui/ThemeStyleSheet.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

void WindowTheme::apply(QMainWindow &window, const ColorScheme &scheme, const Parts &parts)
{
    // Fonts and palette go first: widgets the sheet restyles take the font
    // and palette in force when it is set (the status bar's labels inherit
    // the font and palette the bar has then).
    apply_font_and_palette(window, scheme);
    ThemeFonts::applyToBars(window.menuBar(), parts.status_bar);
    // Set again, even the same sheet would restyle every widget.
    const QString sheet = ThemeStyleSheet::build(scheme);
    if (window.styleSheet() != sheet)
        window.setStyleSheet(sheet);
    if (parts.toolbar) {
        theme_logo_titles(*parts.toolbar, scheme);
        fit_toolbar_overflow_button(*parts.toolbar, scheme);
    }
    if (parts.status_bar)
        theme_status_fields(*parts.status_bar, scheme);
    if (parts.page_controls)
        fit_page_view_buttons(*parts.page_controls);
    if (parts.page_area)
        set_page_off(*parts.page_area, scheme);
}

void WindowTheme::apply_font_and_palette(QMainWindow &window, const ColorScheme &scheme)
{
    ThemeFonts::applyToApplication();
    // Widgets polished before (by sizing the toolbar) keep the family they
    // were polished with; the window's own font reaches them all.
    if (!window.testAttribute(Qt::WA_SetFont) || window.font() != QApplication::font())
        window.setFont(QApplication::font());
    // For widgets the sheet does not name, dialogs and message boxes included.
    const QPalette palette = ThemePalette::build(scheme);
    if (QApplication::palette() != palette)
        QApplication::setPalette(palette);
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

void WindowTheme::fit_toolbar_overflow_button(const QToolBar &toolbar, const ColorScheme &scheme)
{
    // With the sheet's padding the overflow button (shown when the window is
    // too narrow for every button) is too thin to show its arrow, and the
    // style's dark arrow vanishes on the night button: it drops the padding
    // and shows an arrow in the theme's text colour.
    auto *overflow = toolbar.findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    if (!overflow)
        return;
    overflow->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; min-width: 22px; }"));
    overflow->setIcon(overflow_icon(QColor(scheme.value(QStringLiteral("text_primary")))));
    overflow->setToolTip(QStringLiteral("More tools"));
}

QIcon WindowTheme::overflow_icon(const QColor &color)
{
    // Two chevrons pointing right, like "»", drawn at two pixel densities.
    QIcon icon;
    for (const int side : {16, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(color, side / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        const double unit = side / 16.0;
        for (const double left : {3.0, 8.0}) {
            const QPointF points[] = {{left * unit, 4 * unit}, {(left + 4) * unit, 8 * unit}, {left * unit, 12 * unit}};
            painter.drawPolyline(points, 3);
        }
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void WindowTheme::theme_status_fields(const QStatusBar &status_bar, const ColorScheme &scheme)
{
    // The day table holds the fields' day colours, so only the night theme
    // changes them: readable on the night bar.
    const auto style = [&](const char *name, const QString &declarations) {
        if (auto *label = status_bar.findChild<QLabel *>(QString::fromLatin1(name)))
            label->setStyleSheet(ThemeStyleSheet::resolve(declarations, scheme));
    };
    style("status_label", QStringLiteral("color: {text_secondary};"));
    style("file_info_label", QStringLiteral("color: {text_muted};"));
    style("page_info_label", QStringLiteral("color: {text_muted};"));
    style("zoom_label", QStringLiteral("color: {primary}; font-weight: 500;"));
    style("status_divider", QStringLiteral("color: {border_dark};"));
    if (auto *support = status_bar.findChild<QLabel *>(QStringLiteral("support_label")))
        support->setText(support_line_html(scheme));
}

QString WindowTheme::support_line_html(const ColorScheme &scheme)
{
    return QStringLiteral("<span style=\"color: %1; font-size: 11px;\">Technical Support: </span>"
                          "<a href=\"%2\" style=\"color: %3; text-decoration: none;\">%4</a>"
                          " | QQ: %5")
        .arg(scheme.value(QStringLiteral("text_muted")), OFFICIAL_SITE, scheme.value(QStringLiteral("primary")),
             COMPANY, CONTACT_QQ);
}

void WindowTheme::fit_page_view_buttons(QWidget &page_controls)
{
    // The navigation buttons have fixed sizes that the sheet's button
    // padding would leave too small for their texts ("Previous").
    page_controls.setStyleSheet(QStringLiteral("QPushButton { padding: 2px 4px; }"));
}
