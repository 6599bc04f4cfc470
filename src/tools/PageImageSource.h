#pragma once

#include <QPixmap>

class DocumentSession;

// The page image that export and copy hand out: the one on screen, upright
// and at the pixel size it was rendered. With the full engine, while the
// view only shows an enlarged stand-in for a sharper image on its way, the
// current page is rendered afresh at the zoom in force instead.
class PageImageSource
{
public:
    // Null when there is no page image (yet).
    static QPixmap current_page_image(const DocumentSession &session);
    // How much the view enlarges the image on screen (1.0: pixel for pixel).
    static double on_screen_enlargement(const DocumentSession &session);
};
