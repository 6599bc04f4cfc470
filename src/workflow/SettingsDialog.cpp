#include "SettingsDialog.h"

#include "core/SettingsWriteCheck.h"
#include "ui/UiPrompts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {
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
    layout->addWidget(tabs);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    ok_btn = new QPushButton(QStringLiteral("OK"), this);
    apply_btn = new QPushButton(QStringLiteral("Apply"), this);
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), this);
    ok_btn->setDefault(true);
    for (QPushButton *button : {ok_btn, apply_btn, cancel_btn})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(ok_btn, &QPushButton::clicked, this, &SettingsDialog::accept_settings);
    connect(apply_btn, &QPushButton::clicked, this, &SettingsDialog::apply_settings);
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);

    show_stored(ReaderPreferences::load(_settings));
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
    file_group->layout()->addWidget(chk_reload_on_change);
    layout->addWidget(file_group);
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
    layout->addStretch();
    return tab;
}

void SettingsDialog::show_stored(const ReaderPreferences &preferences)
{
    chk_auto_open->setChecked(preferences.auto_open_last);
    chk_show_welcome->setChecked(preferences.show_welcome);
    chk_remember_position->setChecked(preferences.remember_position);
    chk_confirm_exit->setChecked(preferences.confirm_exit);
    chk_smooth_scroll->setChecked(preferences.smooth_scroll);
    chk_show_page_numbers->setChecked(preferences.show_page_numbers);
    chk_reload_on_change->setChecked(preferences.reload_on_change);
}

ReaderPreferences SettingsDialog::chosen() const
{
    ReaderPreferences preferences;
    preferences.auto_open_last = chk_auto_open->isChecked();
    preferences.show_welcome = chk_show_welcome->isChecked();
    preferences.remember_position = chk_remember_position->isChecked();
    preferences.confirm_exit = chk_confirm_exit->isChecked();
    preferences.smooth_scroll = chk_smooth_scroll->isChecked();
    preferences.show_page_numbers = chk_show_page_numbers->isChecked();
    preferences.reload_on_change = chk_reload_on_change->isChecked();
    return preferences;
}

bool SettingsDialog::apply_settings()
{
    try {
        chosen().save(_settings);
        _settings.sync();
        if (settings_write_failed(_settings))
            throw std::runtime_error("cannot write " + _settings.fileName().toStdString());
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
    apply_settings();
    accept();
}
