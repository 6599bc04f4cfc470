/*
 * Ties the page colour menu, the stored preferences and the session's render scheduler together. A
 * menu choice changes _preferences and goes through store(), which saves, updates the check marks,
 * recolours the pages and emits a signal. reload() takes the opposite way, from the settings to
 * the menu and pages, and neither writes nor emits.
 */
#include "PageColourCommands.h"

#include "session/DocumentSession.h"
#include "session/RenderScheduler.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSettings>

PageColourCommands::PageColourCommands(DocumentSession &session, QSettings &settings, bool night_mode,
                                       QObject *parent)
    : QObject(parent)
    , _session(session)
    , _settings(settings)
    , _preferences(PageColourPreferences::load(settings))
    , _night_mode(night_mode)
    , _modes(new QActionGroup(this))
{
    const std::pair<PageColours::Mode, QString> entries[] = {
        {PageColours::Mode::Normal, QStringLiteral("&Normal")},
        {PageColours::Mode::Dark, QStringLiteral("&Dark (keep colours)")},
        {PageColours::Mode::Sepia, QStringLiteral("&Sepia")},
        {PageColours::Mode::Custom, QStringLiteral("&Custom")},
    };
    for (const auto &[mode, text] : entries) {
        auto *action = new QAction(text, this);
        action->setCheckable(true);
        _modes->addAction(action);
        // triggered() comes from the user's choice and not from setChecked(), so showChoice() can
        // set the marks without storing again.
        connect(action, &QAction::triggered, this, [this, mode = mode] { set_page_colours(mode); });
        _mode_actions.emplace(mode, action);
    }
    _keep_images = new QAction(QStringLiteral("&Keep images as they are"), this);
    _keep_images->setCheckable(true);
    connect(_keep_images, &QAction::triggered, this, &PageColourCommands::set_keep_images);
    showChoice();
    applyColours();
}

QMenu *PageColourCommands::createMenu(QWidget *parent)
{
    // The menu only refers to the actions, so deleting it leaves them usable in another menu.
    auto *menu = new QMenu(QStringLiteral("Pa&ge Colours"), parent);
    for (QAction *action : _modes->actions())
        menu->addAction(action);
    menu->addSeparator();
    menu->addAction(_keep_images);
    return menu;
}

QAction *PageColourCommands::modeAction(PageColours::Mode mode) const
{
    const auto found = _mode_actions.find(mode);
    return found == _mode_actions.end() ? nullptr : found->second;
}

void PageColourCommands::set_page_colours(PageColours::Mode mode)
{
    _preferences.mode = mode;
    store();
}

void PageColourCommands::set_keep_images(bool keep)
{
    _preferences.keep_images = keep;
    store();
}

void PageColourCommands::setNightMode(bool on)
{
    // Night mode is passed in and kept only in memory; the chosen mode stays as it is.
    _night_mode = on;
    applyColours();
}

void PageColourCommands::reload()
{
    // Needed after anything else writes these settings: store() saves every field of _preferences,
    // so an old copy would overwrite the newer values.
    _preferences = PageColourPreferences::load(_settings);
    showChoice();
    applyColours();
}

void PageColourCommands::store()
{
    _preferences.save(_settings);
    // Synced before the signal, so that listeners who read the settings find the new choice.
    _settings.sync();
    showChoice();
    applyColours();
    Q_EMIT stored();
}

void PageColourCommands::applyColours()
{
    _session.renderScheduler().setPageColours(_preferences.colours(_night_mode));
}

void PageColourCommands::showChoice()
{
    if (QAction *chosen = modeAction(_preferences.mode))
        chosen->setChecked(true);
    _keep_images->setChecked(_preferences.keep_images);
}
