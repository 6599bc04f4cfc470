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

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>

#include <exception>

void TarvikPDFReader::apply_styles()
{
    const ColorScheme &scheme = ColorScheme::forNightMode(night_mode);
    setStyleSheet(ThemeStyleSheet::build(scheme));
    // Widgets the sheet does not name, dialogs and message boxes included.
    QApplication::setPalette(ThemePalette::build(scheme));
    ThemeFonts::apply(menuBar(), status_bar);
}

QString TarvikPDFReader::get_pdf_engine_installation_html(const QString &text_color) const
{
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
        welcome_label->clear();
        return;
    }
    const ColorScheme &scheme = ColorScheme::forNightMode(night_mode);
    welcome_label->setText(WelcomePage::html(
        scheme, get_pdf_engine_installation_html(scheme.value(QStringLiteral("text_primary")))));
}

void TarvikPDFReader::toggle_night_mode()
{
    night_mode = !night_mode;
    night_mode_action->setChecked(night_mode);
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
