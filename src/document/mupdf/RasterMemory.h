#pragma once

#include <QImage>
#include <QSize>

// Memory for page rasters. A raster is megabytes that are written once,
// right after they are obtained, and the system backs fresh memory one
// small page at a time, each on its first write: for a page of text that
// costs more than drawing it. Backed by huge pages where the system offers
// them, the same raster takes a handful of such steps; the memory of the
// rasters dropped last is used again, which takes none.
class RasterMemory
{
public:
    // An uninitialised image of `size` in `format`; null when there is no
    // memory for it.
    static QImage newImage(const QSize &size, QImage::Format format);

    // Below this many bytes an image is allocated as any other.
    static constexpr qsizetype HUGE_PAGE_BYTES = 2 * 1024 * 1024;
    // The memory of the raster dropped last, kept for the next one: one
    // page, besides the budget's page images.
    static constexpr int SPARE_RASTERS = 1;
    static constexpr qsizetype SPARE_BYTES = 12 * 1024 * 1024;
};
