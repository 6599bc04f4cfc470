#pragma once

#include "PageColourPreferences.h"

#include <QObject>

#include <map>

class DocumentSession;
class QAction;
class QActionGroup;
class QMenu;
class QSettings;
class QWidget;

// View > Page Colours: the mode pages are drawn in (Normal, Dark keeping
// the colours, Sepia, Custom) and whether pictures are kept as they are,
// stored at once and put into force on the session's render scheduler, so
// that every view of the pages follows. Printing and export keep the page's
// own colours. The night theme darkens the pages too when the Settings
// dialog's "Darken pages in night mode" is on.
class PageColourCommands : public QObject
{
    Q_OBJECT

public:
    PageColourCommands(DocumentSession &session, QSettings &settings, bool night_mode, QObject *parent = nullptr);

    // The submenu, its entries owned by this object.
    QMenu *createMenu(QWidget *parent);

    void set_page_colours(PageColours::Mode mode);
    void set_keep_images(bool keep);
    void setNightMode(bool on);
    // Takes the stored preferences again (the Settings dialog saved them).
    void reload();

    const PageColourPreferences &preferences() const { return _preferences; }
    QAction *modeAction(PageColours::Mode mode) const;
    QAction *keepImagesAction() const { return _keep_images; }

Q_SIGNALS:
    // A choice was stored: the other documents' commands take it too.
    void stored();

private:
    void store();
    void applyColours();
    void showChoice();

    DocumentSession &_session;
    QSettings &_settings;
    PageColourPreferences _preferences;
    bool _night_mode;
    QActionGroup *_modes;
    std::map<PageColours::Mode, QAction *> _mode_actions;
    QAction *_keep_images;
};
