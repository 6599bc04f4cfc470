/*
 * Moves the reader's preferences between the settings store and a plain struct, one boolean per
 * key. load() and save() handle the dialog's preferences as a set, while continuous scrolling and
 * margin trimming are read and written singly, outside the struct. The single setters sync at
 * once; save() leaves that to its caller.
 */
#include "ReaderPreferences.h"

#include <QSettings>

ReaderPreferences ReaderPreferences::load(const QSettings &settings)
{
    // The member initialisers in the struct are the one source of defaults. With an empty store
    // show_welcome reads as true; a stored false stays false, since the default only stands in for
    // a missing key.
    const ReaderPreferences defaults;
    ReaderPreferences stored;
    stored.auto_open_last = settings.value(AUTO_OPEN_LAST_KEY, defaults.auto_open_last).toBool();
    stored.show_welcome = settings.value(SHOW_WELCOME_KEY, defaults.show_welcome).toBool();
    stored.remember_position = settings.value(REMEMBER_POSITION_KEY, defaults.remember_position).toBool();
    stored.confirm_exit = settings.value(CONFIRM_EXIT_KEY, defaults.confirm_exit).toBool();
    stored.smooth_scroll = settings.value(SMOOTH_SCROLL_KEY, defaults.smooth_scroll).toBool();
    stored.show_page_numbers = settings.value(SHOW_PAGE_NUMBERS_KEY, defaults.show_page_numbers).toBool();
    stored.reload_on_change = settings.value(RELOAD_ON_CHANGE_KEY, defaults.reload_on_change).toBool();
    stored.open_in_new_tabs = settings.value(OPEN_IN_NEW_TABS_KEY, defaults.open_in_new_tabs).toBool();
    stored.always_show_tab_bar = settings.value(ALWAYS_SHOW_TAB_BAR_KEY, defaults.always_show_tab_bar).toBool();
    stored.reopen_documents = settings.value(REOPEN_DOCUMENTS_KEY, defaults.reopen_documents).toBool();
    return stored;
}

// Writes every field, also those still at their default, so after the first save a later change of
// a default no longer reaches this store. A new preference needs a line both here and in load().
void ReaderPreferences::save(QSettings &settings) const
{
    settings.setValue(AUTO_OPEN_LAST_KEY, auto_open_last);
    settings.setValue(SHOW_WELCOME_KEY, show_welcome);
    settings.setValue(REMEMBER_POSITION_KEY, remember_position);
    settings.setValue(CONFIRM_EXIT_KEY, confirm_exit);
    settings.setValue(SMOOTH_SCROLL_KEY, smooth_scroll);
    settings.setValue(SHOW_PAGE_NUMBERS_KEY, show_page_numbers);
    settings.setValue(RELOAD_ON_CHANGE_KEY, reload_on_change);
    settings.setValue(OPEN_IN_NEW_TABS_KEY, open_in_new_tabs);
    settings.setValue(ALWAYS_SHOW_TAB_BAR_KEY, always_show_tab_bar);
    settings.setValue(REOPEN_DOCUMENTS_KEY, reopen_documents);
}

bool ReaderPreferences::continuousScrolling(const QSettings &settings)
{
    return settings.value(CONTINUOUS_SCROLLING_KEY, false).toBool();
}

void ReaderPreferences::setContinuousScrolling(QSettings &settings, bool on)
{
    settings.setValue(CONTINUOUS_SCROLLING_KEY, on);
    // A menu choice has no Apply step after it that would sync, so it is written out here.
    settings.sync();
}

bool ReaderPreferences::trimMargins(const QSettings &settings)
{
    return settings.value(TRIM_MARGINS_KEY, false).toBool();
}

void ReaderPreferences::setTrimMargins(QSettings &settings, bool on)
{
    settings.setValue(TRIM_MARGINS_KEY, on);
    settings.sync();
}
