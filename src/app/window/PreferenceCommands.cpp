// The Settings dialog and what its preferences do in the main window:
// welcome page, smooth scrolling, page numbers, opening the last file at
// start and remembering the page each file was left on.
#include "TarvikPDFReader.h"

#include "session/DocumentSession.h"
#include "ui/UiPrompts.h"
#include "view/PDFView.h"
#include "workflow/DocumentReloader.h"
#include "workflow/PageColourCommands.h"
#include "workflow/DocumentTabs.h"
#include "DocumentTab.h"
#include "workflow/PageNumberOverlay.h"
#include "workflow/PageSpreadCommands.h"
#include "workflow/PagePositionStore.h"
#include "workflow/PlaceMemory.h"
#include "workflow/ReaderPreferences.h"
#include "workflow/ScrollModeCommand.h"
#include "workflow/SettingsDialog.h"
#include "workflow/SmoothScroller.h"

#include <QFileInfo>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QSettings>

void TarvikPDFReader::create_preference_helpers()
{
    page_positions = new PagePositionStore(*settings, this);
    page_spreads = new PageSpreadCommands(this);
    view_menu->insertMenu(night_mode_action, page_spreads->createMenu(this));
    show_tab(new_tab(-1));
    apply_preferences();
}

void TarvikPDFReader::create_document_preferences()
{
    smooth_scroller = new SmoothScroller(pdf_view->graphicsView());
    // A glide left over from one document must not scroll the next.
    connect(pdf_view, &PDFView::viewClosed, smooth_scroller, &SmoothScroller::stop);
    page_number_overlay = new PageNumberOverlay(pdf_view, pdf_document);
    // Written once the reader stops on a page, and at once when the
    // document goes (closed, another file opened, the program left).
    place_memory = new PlaceMemory(*session, *pdf_view, *page_positions, this);
    scroll_mode = new ScrollModeCommand(pdf_view, *settings, this);
    scroll_mode->restore(continuous_scrolling_action);
    const bool trim = ReaderPreferences::trimMargins(*settings);
    pdf_view->setTrimMargins(trim);
    trim_margins_action->setChecked(trim);
    page_colours = new PageColourCommands(*session, *settings, night_mode, this);
    // The colours are the reader's, not one document's: every tab follows.
    connect(page_colours, &PageColourCommands::stored, this,
            [this] { with_each_tab([this] { page_colours->reload(); }); });
    view_menu->insertMenu(view_menu->actions().value(view_menu->actions().indexOf(night_mode_action) + 1),
                          page_colours->createMenu(this));
}

void TarvikPDFReader::toggle_continuous_scrolling(bool on)
{
    scroll_mode->setContinuous(on);
}

void TarvikPDFReader::toggle_trim_margins(bool on)
{
    ReaderPreferences::setTrimMargins(*settings, on);
    with_each_tab([this, on] { pdf_view->setTrimMargins(on); });
}

void TarvikPDFReader::apply_preferences()
{
    const ReaderPreferences preferences = ReaderPreferences::load(*settings);
    with_each_tab([this, &preferences] { apply_document_preferences(preferences); });
    document_tabs->setAlwaysShown(preferences.always_show_tab_bar);
    update_welcome_display();
}

void TarvikPDFReader::apply_document_preferences(const ReaderPreferences &preferences)
{
    place_memory->setEnabled(preferences.remember_position);
    smooth_scroller->setEnabled(preferences.smooth_scroll);
    page_number_overlay->setActive(preferences.show_page_numbers);
    document_reloader->setEnabled(preferences.reload_on_change);
    page_colours->reload();
}

void TarvikPDFReader::open_settings()
{
    SettingsDialog dialog(*settings, this);
    connect(&dialog, &SettingsDialog::settingsSaved, this, [this] {
        status_label->setText(QStringLiteral("Settings saved"));
        apply_preferences();
    });
    UiPrompts::exec(&dialog);
}

void TarvikPDFReader::open_last_file_when_shown()
{
    if (!ReaderPreferences::load(*settings).auto_open_last)
        return;
    for (const QString &path : std::as_const(recent_files)) {
        if (QFileInfo(path).isFile()) {
            open_file_when_shown(path);
            return;
        }
    }
}

bool TarvikPDFReader::restore_page_position()
{
    return place_memory->restore(current_file);
}
