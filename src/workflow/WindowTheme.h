#pragma once

class ColorScheme;
class QColor;
class QIcon;
class QString;
class QMainWindow;
class QStatusBar;
class QToolBar;
class QWidget;

// Puts a colour table into force on the main window: fonts, application
// palette and style sheet, and the few widgets the sheet alone leaves
// unreadable or unusable.
class WindowTheme
{
public:
    struct Parts
    {
        QStatusBar *status_bar = nullptr;
        QToolBar *toolbar = nullptr;        // holds the logo titles and the overflow button
        QWidget *page_controls = nullptr;   // the page view's navigation bar
        QWidget *page_area = nullptr;       // the scrolling area around the page
    };

    static void apply(QMainWindow &window, const ColorScheme &scheme, const Parts &parts);
    // The part of `apply` that reaches every widget: the application's font
    // and palette and the window's font, each set only when it changes. Put
    // into force before the window's widgets are built, it spares restyling
    // every one of them when `apply` runs.
    static void apply_font_and_palette(QMainWindow &window, const ColorScheme &scheme);

    // The status bar's support line in the table's colours.
    static QString support_line_html(const ColorScheme &scheme);
    // The toolbar's overflow arrow, drawn in `color` so it reads on any
    // theme's button.
    static QIcon overflow_icon(const QColor &color);

private:
    static void theme_logo_titles(const QToolBar &toolbar, const ColorScheme &scheme);
    static void fit_toolbar_overflow_button(const QToolBar &toolbar, const ColorScheme &scheme);
    static void theme_status_fields(const QStatusBar &status_bar, const ColorScheme &scheme);
    static void fit_page_view_buttons(QWidget &page_controls);
    static void set_page_off(QWidget &page_area, const ColorScheme &scheme);
};
