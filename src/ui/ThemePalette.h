#pragma once

#include <QPalette>

class ColorScheme;

// The application palette that goes with the theme's style sheet: widgets
// the sheet does not name (labels, check boxes, group boxes, spin boxes,
// dialog and message-box backgrounds) take their colours from it, so they
// stay readable in both themes.
class ThemePalette
{
public:
    static QPalette build(const ColorScheme &scheme);
};
