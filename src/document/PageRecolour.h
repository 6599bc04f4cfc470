#pragma once

#include "PageColours.h"

#include <QImage>
#include <QList>
#include <QRect>

// Recolours a page image in place, as PageColours says, leaving the pixels
// inside `kept` (pictures, in image pixels) as they are. Pure pixel work, for
// the render threads: no engine, no widgets.
//
// Dark inverts HSL lightness and keeps hue and saturation: each channel c
// becomes c + 255 - (max + min) of its pixel, so white turns black, black
// white and a red stays a red. Paper and ink map each channel linearly,
// white onto the paper and black onto the ink; a paper darker than its ink
// inverts lightness first, so hues survive a dark paper too.
class PageRecolour
{
public:
    static void apply(QImage &image, const PageColours &colours, const QList<QRect> &kept = {});

    // One pixel, as apply() colours it.
    static QRgb recolour(QRgb pixel, const PageColours &colours);

    // More pictures than this on one page are merged into their bounding
    // rectangle, which keeps the per-row work bounded.
    static constexpr int MAX_KEPT_AREAS = 512;
};
