/*
 * Converts page colour choices between the settings store and the values used for drawing. load()
 * starts from the struct's defaults and replaces what it can read, save() writes modes and colours
 * as text, and colours() works out the mode in force.
 */
#include "PageColourPreferences.h"

#include <QSettings>

#include <array>
#include <utility>

namespace {
const std::array<std::pair<PageColours::Mode, const char *>, 4> MODE_NAMES{{
    {PageColours::Mode::Normal, "normal"},
    {PageColours::Mode::Dark, "dark"},
    {PageColours::Mode::Sepia, "sepia"},
    {PageColours::Mode::Custom, "custom"},
}};

QRgb storedColour(const QSettings &settings, const QString &key, QRgb fallback)
{
    // A missing key gives an empty string, which makes an invalid colour and so the fallback.
    const QColor colour(settings.value(key).toString());
    return colour.isValid() ? colour.rgb() : fallback;
}
} // namespace

QString PageColourPreferences::modeName(PageColours::Mode mode)
{
    for (const auto &[each, name] : MODE_NAMES) {
        if (each == mode)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("normal");
}

bool PageColourPreferences::modeFromName(const QString &name, PageColours::Mode *mode)
{
    for (const auto &[each, each_name] : MODE_NAMES) {
        // The match is exact, case included; on failure *mode is left untouched.
        if (name == QLatin1String(each_name)) {
            *mode = each;
            return true;
        }
    }
    return false;
}

PageColourPreferences PageColourPreferences::load(const QSettings &settings)
{
    PageColourPreferences stored;
    // The result can be ignored: an unknown name leaves the default mode in place.
    modeFromName(settings.value(MODE_KEY).toString(), &stored.mode);
    stored.keep_images = settings.value(KEEP_IMAGES_KEY, stored.keep_images).toBool();
    stored.dark_in_night_mode = settings.value(DARK_IN_NIGHT_MODE_KEY, stored.dark_in_night_mode).toBool();
    stored.custom_paper = storedColour(settings, PAPER_KEY, stored.custom_paper);
    stored.custom_ink = storedColour(settings, INK_KEY, stored.custom_ink);
    return stored;
}

void PageColourPreferences::save(QSettings &settings) const
{
    settings.setValue(MODE_KEY, modeName(mode));
    settings.setValue(KEEP_IMAGES_KEY, keep_images);
    settings.setValue(DARK_IN_NIGHT_MODE_KEY, dark_in_night_mode);
    // Written as "#rrggbb", so the default paper is stored as "#1e1e1e".
    settings.setValue(PAPER_KEY, QColor(custom_paper).name());
    settings.setValue(INK_KEY, QColor(custom_ink).name());
}

PageColours PageColourPreferences::colours(bool night_mode) const
{
    // Only Normal gives way to the night theme: Sepia stays Sepia at night, while Normal becomes
    // Dark if dark_in_night_mode is set. The stored mode does not change.
    const PageColours::Mode shown =
        mode == PageColours::Mode::Normal && night_mode && dark_in_night_mode ? PageColours::Mode::Dark : mode;
    return PageColours::make(shown, custom_paper, custom_ink, keep_images);
}
