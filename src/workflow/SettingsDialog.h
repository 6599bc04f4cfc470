#pragma once

#include "ReaderPreferences.h"

#include <QDialog>

class PageColourSettingsGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSettings;
class QTabWidget;

// The Settings dialog: six preference check boxes on two tabs, written to
// the settings store on "Apply" and "OK". The boxes start from the stored
// values, so confirming the dialog never resets earlier choices.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    SettingsDialog(QSettings &settings, QWidget *parent);

    // What the boxes show now.
    ReaderPreferences chosen() const;

    QTabWidget *tabs = nullptr;
    QCheckBox *chk_auto_open = nullptr;
    QCheckBox *chk_show_welcome = nullptr;
    QCheckBox *chk_remember_position = nullptr;
    QCheckBox *chk_confirm_exit = nullptr;
    QCheckBox *chk_smooth_scroll = nullptr;
    QCheckBox *chk_show_page_numbers = nullptr;
    QCheckBox *chk_reload_on_change = nullptr;
    // Page colours: pictures kept, dark pages at night, custom paper and ink.
    PageColourSettingsGroup *page_colours = nullptr;
    QCheckBox *chk_open_in_new_tabs = nullptr;
    QCheckBox *chk_always_show_tab_bar = nullptr;
    QCheckBox *chk_reopen_documents = nullptr;
    // SyncTeX: the editor inverse search starts, and the click that does it.
    QLineEdit *inverse_search_edit = nullptr;
    QComboBox *inverse_search_presets = nullptr;
    QComboBox *inverse_search_click = nullptr;
    QPushButton *ok_btn = nullptr;
    QPushButton *apply_btn = nullptr;
    QPushButton *cancel_btn = nullptr;

public Q_SLOTS:
    // Writes and syncs the six keys; a failure is shown in a box over the
    // dialog. True when everything was written.
    bool apply_settings();
    // Apply, then close the dialog, also after a failure.
    void accept_settings();

Q_SIGNALS:
    // The preferences are in the store.
    void settingsSaved();

private:
    QWidget *build_general_tab();
    QWidget *build_view_tab();
    QWidget *build_synctex_tab();
    void show_stored_inverse_search();
    void save_inverse_search();
    void show_stored(const ReaderPreferences &preferences);

    QSettings &_settings;
};
