/*
 * Builds the Settings dialog and carries values between its widgets and the settings store. The
 * constructor creates the three tabs first and then fills them from the store. On Apply or OK,
 * apply_settings() collects the check boxes into a ReaderPreferences, saves that, the page colours
 * and the inverse search settings, syncs once, and emits settingsSaved() only if the write went
 * through. The page colour group is given the store itself and is saved by its own call.
 */
#include "SettingsDialog.h"

#include "PageColourSettingsGroup.h"
#include "core/SettingsWriteCheck.h"
#include "integration/EditorCommand.h"
#include "integration/SyncTexSearch.h"
#include "ui/UiPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {
// Adding the boxes to the group's layout makes the group their parent, whatever parent they were
// created with. The caller places the group in its tab, and can add further boxes through
// group->layout().
QGroupBox *check_group(const QString &title, QCheckBox *first, QCheckBox *second, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(first);
    layout->addWidget(second);
    return group;
}

QVBoxLayout *tab_layout(QWidget *tab)
{
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(15);
    return layout;
}
} // namespace

// Keeps a reference to `settings`, not a copy, so the store must outlive the dialog.
SettingsDialog::SettingsDialog(QSettings &settings, QWidget *parent)
    : QDialog(parent)
    , _settings(settings)
{
    setWindowTitle(QStringLiteral("Settings"));
    setMinimumSize(600, 500);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(15);
    layout->setContentsMargins(20, 20, 20, 20);

    tabs = new QTabWidget(this);
    tabs->addTab(build_general_tab(), QStringLiteral("General"));
    tabs->addTab(build_view_tab(), QStringLiteral("View"));
    tabs->addTab(build_synctex_tab(), QStringLiteral("SyncTeX"));
    layout->addWidget(tabs);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    ok_btn = new QPushButton(QStringLiteral("OK"), this);
    apply_btn = new QPushButton(QStringLiteral("Apply"), this);
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), this);
    // Enter pressed in the dialog acts as OK.
    ok_btn->setDefault(true);
    for (QPushButton *button : {ok_btn, apply_btn, cancel_btn})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(ok_btn, &QPushButton::clicked, this, &SettingsDialog::accept_settings);
    connect(apply_btn, &QPushButton::clicked, this, &SettingsDialog::apply_settings);
    // Cancel writes nothing, but it does not take back what an earlier Apply has already stored.
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);

    // Has to follow the building of the tabs: the widget pointers are null until then, and the
    // click setting is looked up among items the SyncTeX tab adds.
    show_stored(ReaderPreferences::load(_settings));
    show_stored_inverse_search();
}

QWidget *SettingsDialog::build_general_tab()
{
    auto *tab = new QWidget(this);
    QVBoxLayout *layout = tab_layout(tab);
    chk_auto_open = new QCheckBox(QStringLiteral("Automatically open last file on startup"), tab);
    chk_show_welcome = new QCheckBox(QStringLiteral("Show welcome page"), tab);
    layout->addWidget(check_group(QStringLiteral("Startup Settings"), chk_auto_open, chk_show_welcome, tab));
    chk_remember_position = new QCheckBox(QStringLiteral("Remember file browsing position"), tab);
    chk_confirm_exit = new QCheckBox(QStringLiteral("Confirm on exit"), tab);
    QGroupBox *file_group = check_group(QStringLiteral("File Settings"), chk_remember_position, chk_confirm_exit, tab);
    chk_reload_on_change = new QCheckBox(QStringLiteral("Reload the document when the file changes"), file_group);
    // check_group() takes two boxes, so the third goes in through the group's layout and lands
    // below them.
    file_group->layout()->addWidget(chk_reload_on_change);
    layout->addWidget(file_group);
    chk_open_in_new_tabs = new QCheckBox(QStringLiteral("Open files in new tabs"), tab);
    chk_always_show_tab_bar = new QCheckBox(QStringLiteral("Always show the tab bar"), tab);
    QGroupBox *tab_group = check_group(QStringLiteral("Tabs"), chk_open_in_new_tabs, chk_always_show_tab_bar, tab);
    chk_reopen_documents =
        new QCheckBox(QStringLiteral("Reopen the documents that were open when the reader closed"), tab_group);
    tab_group->layout()->addWidget(chk_reopen_documents);
    layout->addWidget(tab_group);
    layout->addStretch();
    return tab;
}

QWidget *SettingsDialog::build_view_tab()
{
    auto *tab = new QWidget(this);
    QVBoxLayout *layout = tab_layout(tab);
    chk_smooth_scroll = new QCheckBox(QStringLiteral("Smooth scrolling"), tab);
    chk_show_page_numbers = new QCheckBox(QStringLiteral("Show page numbers"), tab);
    layout->addWidget(check_group(QStringLiteral("Display Settings"), chk_smooth_scroll, chk_show_page_numbers, tab));
    // Gets the store directly, as its values are not part of ReaderPreferences; neither
    // show_stored() nor chosen() touches it.
    page_colours = new PageColourSettingsGroup(_settings, tab);
    layout->addWidget(page_colours);
    layout->addStretch();
    return tab;
}

QWidget *SettingsDialog::build_synctex_tab()
{
    auto *tab = new QWidget(this);
    QVBoxLayout *layout = tab_layout(tab);
    auto *group = new QGroupBox(QStringLiteral("Inverse search"), tab);
    auto *form = new QFormLayout(group);
    inverse_search_edit = new QLineEdit(group);
    inverse_search_edit->setPlaceholderText(QStringLiteral("e.g. code --goto %f:%l"));
    form->addRow(QStringLiteral("Inverse search command"), inverse_search_edit);
    inverse_search_presets = new QComboBox(group);
    // A prompt without data at index 0. The presets follow from index 1, each with its name as the
    // text and its command as the item data.
    inverse_search_presets->addItem(QStringLiteral("Choose an editor..."));
    for (const EditorCommand::Preset &preset : EditorCommand::presets())
        inverse_search_presets->addItem(preset.name, preset.command);
    form->addRow(QStringLiteral("Presets"), inverse_search_presets);
    // activated comes only from the reader's own choice, also when the same entry is picked again,
    // so a preset can be put back after its command was edited. Index 0 is the prompt and leaves
    // the typed command alone.
    connect(inverse_search_presets, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            inverse_search_edit->setText(inverse_search_presets->itemData(index).toString());
    });
    inverse_search_click = new QComboBox(group);
    // The item data is what gets stored and looked up again, so the labels can be reworded without
    // losing a saved choice.
    inverse_search_click->addItem(QStringLiteral("Ctrl+click"), SyncTexSearch::CTRL);
    inverse_search_click->addItem(QStringLiteral("Shift+click"), SyncTexSearch::SHIFT);
    form->addRow(QStringLiteral("Inverse search on"), inverse_search_click);
    auto *note = new QLabel(QStringLiteral("%f stands for the TeX source file and %l for its line. The command "
                                           "is started as a program with its arguments, not through a shell; "
                                           "quote an argument that holds spaces."),
                            group);
    note->setWordWrap(true);
    form->addRow(note);
    layout->addWidget(group);
    layout->addStretch();
    return tab;
}

void SettingsDialog::show_stored_inverse_search()
{
    inverse_search_edit->setText(_settings.value(SyncTexSearch::COMMAND_KEY).toString());
    const int click = inverse_search_click->findData(_settings.value(SyncTexSearch::MODIFIER_KEY, SyncTexSearch::CTRL));
    // findData() gives -1 for a stored value that matches no entry. Index 0, Ctrl+click, is shown
    // then; passing on -1 would leave nothing selected, and the next save would store an empty
    // text.
    inverse_search_click->setCurrentIndex(click < 0 ? 0 : click);
}

void SettingsDialog::save_inverse_search()
{
    // Spaces around the command are dropped in the store only, the field keeps them: "  code
    // --goto %f:%l " is stored as "code --goto %f:%l", and a field of nothing but spaces as an
    // empty text.
    _settings.setValue(SyncTexSearch::COMMAND_KEY, inverse_search_edit->text().trimmed());
    _settings.setValue(SyncTexSearch::MODIFIER_KEY, inverse_search_click->currentData().toString());
}

// The counterpart of chosen(): a preference left out here would show an unticked box, and the next
// Apply would store false over the reader's choice.
void SettingsDialog::show_stored(const ReaderPreferences &preferences)
{
    chk_auto_open->setChecked(preferences.auto_open_last);
    chk_show_welcome->setChecked(preferences.show_welcome);
    chk_remember_position->setChecked(preferences.remember_position);
    chk_confirm_exit->setChecked(preferences.confirm_exit);
    chk_smooth_scroll->setChecked(preferences.smooth_scroll);
    chk_show_page_numbers->setChecked(preferences.show_page_numbers);
    chk_reload_on_change->setChecked(preferences.reload_on_change);
    chk_open_in_new_tabs->setChecked(preferences.open_in_new_tabs);
    chk_always_show_tab_bar->setChecked(preferences.always_show_tab_bar);
    chk_reopen_documents->setChecked(preferences.reopen_documents);
}

ReaderPreferences SettingsDialog::chosen() const
{
    // Starts from the defaults, and each field is then replaced by its box. A field without a line
    // here would be saved at its default each time.
    ReaderPreferences preferences;
    preferences.auto_open_last = chk_auto_open->isChecked();
    preferences.show_welcome = chk_show_welcome->isChecked();
    preferences.remember_position = chk_remember_position->isChecked();
    preferences.confirm_exit = chk_confirm_exit->isChecked();
    preferences.smooth_scroll = chk_smooth_scroll->isChecked();
    preferences.show_page_numbers = chk_show_page_numbers->isChecked();
    preferences.reload_on_change = chk_reload_on_change->isChecked();
    preferences.open_in_new_tabs = chk_open_in_new_tabs->isChecked();
    preferences.always_show_tab_bar = chk_always_show_tab_bar->isChecked();
    preferences.reopen_documents = chk_reopen_documents->isChecked();
    return preferences;
}

// The steps run in order with one sync for all three groups of settings. The values set before a
// failure are not rolled back.
bool SettingsDialog::apply_settings()
{
    try {
        chosen().save(_settings);
        page_colours->save();
        save_inverse_search();
        _settings.sync();
        // Neither setValue() nor sync() returns a result, so the outcome is asked for after the
        // sync. Throwing sends a failed write down the same path as an exception from the saves
        // above.
        if (settings_write_failed(_settings))
            throw std::runtime_error("cannot write " + _settings.fileName().toStdString());
        // Emitted after the sync and the check, so that listeners reading the store find the new
        // values there.
        Q_EMIT settingsSaved();
        return true;
    } catch (const std::exception &failure) {
        UiPrompts::critical(this, QStringLiteral("Error"),
                            QStringLiteral("Failed to save settings:\n%1").arg(QString::fromLocal8Bit(failure.what())));
        return false;
    }
}

void SettingsDialog::accept_settings()
{
    // The result is not used, and the dialog ends as accepted either way. A caller that needs to
    // know whether the settings were stored has to listen for settingsSaved().
    apply_settings();
    accept();
}
