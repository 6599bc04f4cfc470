/*
 * Turns a colour table into a QPalette by looking up named keys and assigning them to palette
 * roles. General roles are set first and the disabled text roles last, since the later calls
 * override part of what the earlier ones set.
 */
#include "ThemePalette.h"

#include "ColorScheme.h"

QPalette ThemePalette::build(const ColorScheme &scheme)
{
    // A key missing from the table yields empty text and so an invalid QColor, without any error.
    const auto colour = [&scheme](const char *key) { return QColor(scheme.value(QString::fromLatin1(key))); };

    // Derives the bevel shades (light, mid, dark, shadow) from these two.
    QPalette palette(colour("surface_light"), colour("surface"));
    palette.setColor(QPalette::Window, colour("surface"));
    palette.setColor(QPalette::WindowText, colour("text_primary"));
    palette.setColor(QPalette::Base, colour("surface"));
    palette.setColor(QPalette::AlternateBase, colour("surface_light"));
    palette.setColor(QPalette::Text, colour("text_primary"));
    palette.setColor(QPalette::Button, colour("surface_light"));
    palette.setColor(QPalette::ButtonText, colour("text_primary"));
    palette.setColor(QPalette::ToolTipBase, colour("surface"));
    palette.setColor(QPalette::ToolTipText, colour("text_primary"));
    palette.setColor(QPalette::PlaceholderText, colour("text_muted"));
    palette.setColor(QPalette::Highlight, colour("primary"));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, colour("primary"));
    palette.setColor(QPalette::LinkVisited, colour("accent"));
    // setColor() without a group fills the active, inactive and disabled groups alike, so this
    // must follow the calls above or they would undo the muted text.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, colour("text_muted"));
    return palette;
}
