#pragma once

#include <QString>

class QSettings;

// The preferences of the Settings dialog as the settings store holds
// them (booleans at the top level). A missing key reads as the default a
// fresh installation has.
struct ReaderPreferences
{
    bool auto_open_last = false;
    bool show_welcome = true;
    bool remember_position = false;
    bool confirm_exit = true;
    bool smooth_scroll = true;
    bool show_page_numbers = false;
    bool reload_on_change = true;
    bool open_in_new_tabs = true;
    bool always_show_tab_bar = false;
    bool reopen_documents = false;

    static inline const QString AUTO_OPEN_LAST_KEY = QStringLiteral("auto_open_last");
    static inline const QString SHOW_WELCOME_KEY = QStringLiteral("show_welcome");
    static inline const QString REMEMBER_POSITION_KEY = QStringLiteral("remember_position");
    static inline const QString CONFIRM_EXIT_KEY = QStringLiteral("confirm_exit");
    static inline const QString SMOOTH_SCROLL_KEY = QStringLiteral("smooth_scroll");
    static inline const QString SHOW_PAGE_NUMBERS_KEY = QStringLiteral("show_page_numbers");
    static inline const QString RELOAD_ON_CHANGE_KEY = QStringLiteral("reload_on_change");
    static inline const QString OPEN_IN_NEW_TABS_KEY = QStringLiteral("open_in_new_tabs");
    static inline const QString ALWAYS_SHOW_TAB_BAR_KEY = QStringLiteral("always_show_tab_bar");
    static inline const QString REOPEN_DOCUMENTS_KEY = QStringLiteral("reopen_documents");

    // The page view's scrolling mode, chosen in the View menu rather than in
    // the dialog: kept beside the dialog's keys, never written by it.
    static inline const QString CONTINUOUS_SCROLLING_KEY = QStringLiteral("continuous_scrolling");
    static bool continuousScrolling(const QSettings &settings);
    static void setContinuousScrolling(QSettings &settings, bool on);
    // View > "Trim Margins", kept the same way; off by default.
    static inline const QString TRIM_MARGINS_KEY = QStringLiteral("trim_margins");
    static bool trimMargins(const QSettings &settings);
    static void setTrimMargins(QSettings &settings, bool on);

    static ReaderPreferences load(const QSettings &settings);
    // Writes the keys in the dialog's order; the caller syncs.
    void save(QSettings &settings) const;
};
