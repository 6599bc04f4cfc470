// Theme, night mode, welcome page and the exit flow of the main window.
#include "TarvikPDFReader.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "navigation/ReaderNavigation.h"
#include "session/DocumentSession.h"
#include "ui/ColorScheme.h"
#include "ui/UiPrompts.h"
#include "view/PDFView.h"
#include "view/PresentationView.h"
#include "DocumentTab.h"
#include "workflow/PageColourCommands.h"
#include "workflow/ExitFlow.h"
#include "workflow/FullScreenMode.h"
#include "workflow/PagePositionStore.h"
#include "workflow/ReaderPreferences.h"
#include "workflow/UnsavedChangesGuard.h"
#include "workflow/WelcomeLabel.h"
#include "workflow/WelcomePage.h"
#include "workflow/WindowTheme.h"

#include <QAction>
#include <QCloseEvent>
#include <QGraphicsView>
#include <QLabel>
#include <QScreen>
#include <QSettings>

// Sets font and palette only; the bars and page views are styled in apply_styles().
void TarvikPDFReader::prepare_styles()
{
    WindowTheme::apply_font_and_palette(*this, ColorScheme::forNightMode(night_mode));
}

void TarvikPDFReader::apply_styles()
{
    const ColorScheme &scheme = ColorScheme::forNightMode(night_mode);
    // The status bar and main toolbar belong to the window and are styled once here; the panel and
    // graphics view differ from tab to tab and follow in the loop.
    WindowTheme::apply(*this, scheme, {status_bar, main_toolbar, nullptr, nullptr});
    // Every tab's page view, not only the one in front.
    with_each_tab([this, &scheme] {
        WindowTheme::apply(*this, scheme, {nullptr, nullptr, pdf_view->control_panel, pdf_view->graphics_view});
        if (navigation)
            navigation->applyScheme(scheme);
    });
}

QString TarvikPDFReader::get_pdf_engine_installation_html(const QString &text_color) const
{
    // An empty result means the welcome page has no installation advice to show.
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
        welcome_label->setContent(QString(), QString());
        return;
    }
    const ColorScheme &scheme = ColorScheme::forNightMode(night_mode);
    // The page background fills the whole area, not only the text blocks.
    welcome_label->setContent(
        QStringLiteral("QLabel { background-color: %1; }").arg(scheme.value(QStringLiteral("surface"))),
        WelcomePage::html(scheme, get_pdf_engine_installation_html(scheme.value(QStringLiteral("text_primary")))));
}

void TarvikPDFReader::toggle_full_screen()
{
    full_screen->toggle();
}

void TarvikPDFReader::start_presentation()
{
    if (!is_pdf_loaded) {
        UiPrompts::warning(this, QStringLiteral("Info"), QStringLiteral("Please open a PDF file first"));
        return;
    }
    // One presentation at a time: a second command while one is up does nothing.
    if (presentation)
        return;
    presentation = new PresentationView(*session, session->currentPage(), this);
    // The reader goes on where the presentation ended.
    connect(presentation, &PresentationView::ended, pdf_view, &PDFView::goToPage);
    // Placed on the reader's own screen first, so that full screen is taken on that monitor and
    // not on another one.
    presentation->setGeometry(screen()->geometry());
    presentation->showFullScreen();
    presentation->activateWindow();
}

void TarvikPDFReader::toggle_night_mode()
{
    // Flipped before anything else, because apply_styles() and update_welcome_display() read the
    // member to choose their colours.
    night_mode = !night_mode;
    night_mode_action->setChecked(night_mode);
    settings->setValue(QStringLiteral("night_mode"), night_mode);
    with_each_tab([this] { page_colours->setNightMode(night_mode); });
    apply_styles();
    update_welcome_display();
    if (status_label)
        status_label->setText(night_mode ? QStringLiteral("Night mode enabled") : QStringLiteral("Day mode"));
}

void TarvikPDFReader::closeEvent(QCloseEvent *event)
{
    const bool confirm_exit = ReaderPreferences::load(*settings).confirm_exit;
    // Hiding to the tray is offered as a choice only with a visible tray icon, as a hidden window
    // could not be brought back from there otherwise.
    switch (ExitFlow::decide(this, confirm_exit, tray_icon && tray_icon->isVisible())) {
    case ExitFlow::Decision::Stay:
        event->ignore();
        return;
    case ExitFlow::Decision::HideToTray:
        hide();
        event->ignore();
        return;
    case ExitFlow::Decision::Quit:
        // Each tab with unsaved changes asks, in front, one after another.
        if (!ExitFlow::mayLeaveEach(tabs(), [this](DocumentTab *tab) {
                // A tab not yet built has no session to ask and nothing to lose. For the tab in
                // front the window's own session member is used, for the others the one kept in
                // their parts.
                if (!tab->isBuilt() || !(tab == current_tab ? session : tab->parts.session)->changes().hasUnsavedChanges())
                    return true;
                // The tab has to come to the front before the question: unsaved_guard is the
                // window's member and stands for the tab on screen, so without the switch the
                // question would concern another document.
                show_tab(tab);
                return unsaved_guard->mayLeave();
            })) {
            // One refusal keeps the whole window open. Nothing has been stored or closed by then,
            // so the reader can simply go on.
            event->ignore();
            return;
        }
        break;
    }
    // Tabs, page positions and settings are stored while the documents are still open; the loop
    // below closes them.
    store_open_tabs();
    page_positions->writePending();
    save_settings();
    with_each_tab([this] {
        // Caught inside the loop, so that one document failing to close neither keeps the others
        // from closing nor lets an exception out of the event handler.
        try {
            pdf_document->close();
        } catch (...) {
            // Nothing more to do for a document on the way out.
        }
    });
    event->accept();
}
