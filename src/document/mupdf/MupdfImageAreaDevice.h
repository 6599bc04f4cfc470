#pragma once

#include <mupdf/fitz.h>

#include <QList>
#include <QRect>

// A device in front of another (the draw device) that passes every call on
// and notes where pictures (fill_image) land, clipped to the clip in force,
// in the pixels of a raster covering `origin`. Stencil masks (fill_image_mask)
// paint in a fill colour like text and are not pictures; what is drawn into
// a soft mask is never seen itself.
class MupdfImageAreaDevice
{
public:
    // Where the device writes: plain C, kept by the caller outside the
    // MuPDF calls, so that nothing is allocated while MuPDF may jump.
    struct Areas
    {
        static constexpr int CAPACITY = 512;
        fz_irect rects[CAPACITY];
        int count = 0;
        bool merged = false; // more came than fit: the last one holds the rest
    };

    // Throws as MuPDF does (inside fz_try only).
    static fz_device *create(fz_context *ctx, fz_device *target, Areas *areas);

    // The areas relative to `origin`, the raster's top-left pixel.
    static QList<QRect> toImageRects(const Areas &areas, fz_irect origin);
};
