#pragma once

#include "document/PageColours.h"

#include <QString>

class QSettings;

// The page colours as the settings store holds them: the mode chosen in
// View > Page Colours, the Settings dialog's options and the custom paper
// and ink. A missing or unreadable key reads as its default: pages as drawn,
// pictures kept, night mode leaving the pages alone.
struct PageColourPreferences
{
    PageColours::Mode mode = PageColours::Mode::Normal;
    bool keep_images = true;
    bool dark_in_night_mode = false;
    QRgb custom_paper = qRgb(0x1e, 0x1e, 0x1e);
    QRgb custom_ink = qRgb(0xd8, 0xd8, 0xc8);

    static inline const QString MODE_KEY = QStringLiteral("page_colours/mode");
    static inline const QString KEEP_IMAGES_KEY = QStringLiteral("page_colours/keep_images");
    static inline const QString DARK_IN_NIGHT_MODE_KEY = QStringLiteral("page_colours/dark_in_night_mode");
    static inline const QString PAPER_KEY = QStringLiteral("page_colours/paper");
    static inline const QString INK_KEY = QStringLiteral("page_colours/ink");

    static PageColourPreferences load(const QSettings &settings);
    // Writes every key; the caller syncs.
    void save(QSettings &settings) const;

    // The colours pages are drawn in: with the night theme on and "Darken
    // pages in night mode", pages that would be drawn as they are go dark.
    PageColours colours(bool night_mode) const;

    static QString modeName(PageColours::Mode mode);
    // False for a name no mode has.
    static bool modeFromName(const QString &name, PageColours::Mode *mode);
};
