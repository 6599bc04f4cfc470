#pragma once

#include <QColor>
#include <QRgb>

// How page images are coloured on screen: as drawn, lightness inverted with
// the hue kept (dark pages, light text), or mapped onto a paper and an ink
// colour (white becomes the paper, black the ink). Pictures on the page may
// be left as they are. Every page image's cache key holds it, so two values
// that draw the same pixels compare equal: build them with make().
struct PageColours
{
    enum class Mode { Normal, Dark, Sepia, Custom };

    Mode mode = Mode::Normal;
    QRgb paper = qRgb(255, 255, 255);
    QRgb ink = qRgb(0, 0, 0);
    bool keep_images = true;

    static constexpr QRgb SEPIA_PAPER = 0xfff4ecd8;
    static constexpr QRgb SEPIA_INK = 0xff5b4636;

    // Paper and ink count for Custom only, keep_images for every mode but
    // Normal; Sepia brings its own colours.
    static PageColours make(Mode mode, QRgb custom_paper = qRgb(255, 255, 255), QRgb custom_ink = qRgb(0, 0, 0),
                            bool keep_images = true)
    {
        PageColours colours;
        colours.mode = mode;
        if (mode == Mode::Normal)
            return colours;
        colours.keep_images = keep_images;
        if (mode == Mode::Sepia) {
            colours.paper = SEPIA_PAPER;
            colours.ink = SEPIA_INK;
        } else if (mode == Mode::Custom) {
            colours.paper = custom_paper | 0xff000000u;
            colours.ink = custom_ink | 0xff000000u;
        }
        return colours;
    }

    bool changesPixels() const { return mode != Mode::Normal; }
    // Pictures are found while drawing and left out of the recolouring.
    bool keepsImages() const { return changesPixels() && keep_images; }

    bool operator==(const PageColours &other) const = default;
};
