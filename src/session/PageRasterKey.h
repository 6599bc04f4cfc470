#pragma once

#include "document/PageColours.h"

#include <QtGlobal>

// Everything that changes how a page image looks: the page, the zoom it
// was requested at, the device pixel ratio of the screen it is shown on and
// the colours it is drawn in.
// A rotation of the view turns the image on screen, not the raster.
struct PageRasterKey
{
    int page = 0;
    double zoom = 1.0;
    double device_pixel_ratio = 1.0;
    // An engine raster made for the zoom and the screen; otherwise a page of
    // fixed size (placeholder), drawn at zoom 1.0 and scaled on screen.
    bool raster = true;
    PageColours colours;

    bool operator==(const PageRasterKey &other) const = default;

    // The zoom at which the image is shown pixel for pixel, in logical pixels.
    double imageZoom() const { return raster ? zoom : 1.0; }
    // The factor the render task is given.
    double taskZoom() const { return raster ? zoom * device_pixel_ratio : zoom; }
};
