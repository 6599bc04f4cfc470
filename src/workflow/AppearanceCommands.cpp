// Theme, night mode, welcome page and the exit flow of the main window.
#include "app/TarvikPDFReader.h"

#include "ColorScheme.h"
#include "ExitFlow.h"
#include "ReaderPreferences.h"
#include "ThemeFonts.h"
#include "ThemePalette.h"
#include "ThemeStyleSheet.h"
#include "WelcomePage.h"
#include "app/Facilities.h"
#include "document/PDFDocument.h"
#include "view/PDFView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>

#include <exception>

namespace {
// The program's name and version beside the logo are drawn in the theme's
// text colours (the same values as their day colours), so they stay
// readable on the night toolbar.
void theme_logo_titles(const QWidget *toolbar, const ColorScheme &scheme)
{
    if (auto *name = toolbar->findChild<QLabel *>(QStringLiteral("app_name_label")))
        name->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.value(QStringLiteral("text_primary"))));
    if (auto *version = toolbar->findChild<QLabel *>(QStringLiteral("app_version_label")))
        version->setStyleSheet(
            QStringLiteral("color: %1; font-size: 11px;").arg(scheme.value(QStringLiteral("text_muted"))));
}

// With the sheet's padding the toolbar's overflow button (shown when the
// window is too narrow for every button) is too thin to show its arrow;
// it keeps the theme's colours but drops the padding.
void fit_toolbar_overflow_button(const QToolBar *toolbar)
{
    if (auto *overflow = toolbar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        overflow->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; min-width: 20px; }"));
}

// The page view's navigation buttons have fixed sizes that the sheet's
// button padding would leave too small for their texts ("Previous").
void fit_page_view_buttons(QWidget *control_panel)
{
    control_panel->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 4px; }"));
}
} // namespace

void TarvikPDFReader::apply_styles()
{
    const ColorScheme &scheme = ColorScheme::forNightMode(night_mode);
    // Fonts and palette go first: widgets the sheet restyles take the
    // font and palette in force when it is set (the status bar's labels
    // inherit the palette the sheet gives the bar).
    ThemeFonts::apply(menuBar(), status_bar);
    // Widgets the sheet does not name, dialogs and message boxes included.
    QApplication::setPalette(ThemePalette::build(scheme));
    setStyleSheet(ThemeStyleSheet::build(scheme));
    if (main_toolbar) {
        theme_logo_titles(main_toolbar, scheme);
        fit_toolbar_overflow_button(main_toolbar);
    }
    if (pdf_view && pdf_view->control_panel)
        fit_page_view_buttons(pdf_view->control_panel);
}

QString TarvikPDFReader::get_pdf_engine_installation_html(const QString &text_color) const
{
    // With the full engine present there is nothing to install, and the welcome page gets an empty
    // fragment in place of the instructions.
    if (FULL_ENGINE_AVAILABLE())
        return {};
    return WelcomePage::engineInstallationHtml(text_color);
}

void TarvikPDFReader::update_welcome_display()
{
    if (!welcome_label)
        return;
    // With the welcome page turned off the empty state is plain background.
    if (!ReaderPreferences::load(*settings).show_welcome) {
        welcome_label->setStyleSheet(QString());
        welcome_label->clear();
        return;
    }
    const ColorScheme &scheme = ColorScheme::forNightMode(night_mode);
    // The page background fills the whole area, not only the text blocks.
    welcome_label->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; }").arg(scheme.value(QStringLiteral("surface"))));
    welcome_label->setText(WelcomePage::html(
        scheme, get_pdf_engine_installation_html(scheme.value(QStringLiteral("text_primary")))));
}

void TarvikPDFReader::toggle_night_mode()
{
    // The flag has to flip first: both the restyling and the welcome page below pick their colour
    // table from it.
    night_mode = !night_mode;
    night_mode_action->setChecked(night_mode);
    // Stored at once, so the choice does not depend on the saving done at exit.
    settings->setValue(QStringLiteral("night_mode"), night_mode);
    apply_styles();
    update_welcome_display();
    if (status_label)
        status_label->setText(night_mode ? QStringLiteral("Night mode enabled") : QStringLiteral("Day mode"));
}

void TarvikPDFReader::closeEvent(QCloseEvent *event)
{
    const bool confirm_exit = ReaderPreferences::load(*settings).confirm_exit;
    switch (ExitFlow::decide(this, confirm_exit, tray_icon && tray_icon->isVisible())) {
    case ExitFlow::Decision::Stay:
        event->ignore();
        return;
    case ExitFlow::Decision::HideToTray:
        hide();
        event->ignore();
        return;
    case ExitFlow::Decision::Quit:
        break;
    }
    save_settings();
    try {
        if (pdf_document)
            pdf_document->close();
    } catch (...) {
        // Nothing more to do for a document on the way out.
    }
    event->accept();
}
