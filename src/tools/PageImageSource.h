#pragma once

#include <QPixmap>

class DocumentSession;

// The page image that export and copy hand out: the one on screen, upright
// and at the pixel size it was rendered. With the full engine, while the
// view only shows an enlarged stand-in for a sharper image on its way, the
// sharper one is asked of the session's render scheduler (the view's own
// request, or its cached image) and waited for with events flowing.
class PageImageSource
{
public:
    // Null when there is no page image (yet).
    static QPixmap current_page_image(DocumentSession &session);
    // How much the view enlarges the image on screen (1.0: pixel for pixel).
    static double on_screen_enlargement(const DocumentSession &session);
};
