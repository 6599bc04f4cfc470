#pragma once

#include <QPixmap>

// What the page tools need of the view that shows a session's document:
// the image on screen, how it is shown, and the view's turn. The view
// registers itself with its session; tools ask the session, never the view.
class PageDisplay
{
public:
    virtual ~PageDisplay() = default;

    // The page image on screen; null when none is.
    virtual QPixmap shownImage() const = 0;
    // A render of the current page is still to come.
    virtual bool isRendering() const = 0;
    // Screen pixels per image pixel the view shows the image at, whatever
    // quarter turn it also carries (1.0 when the image is shown as it is).
    virtual double shownEnlargement() const = 0;
    // Device pixels per logical pixel of the screen the view is on.
    virtual double screenPixelRatio() const = 0;
    virtual double zoomFactor() const = 0;

    // The view's turn in quarter turns clockwise (0 to 3).
    virtual void rotateBy(int quarter_turns) = 0;
    virtual int rotation() const = 0;

    virtual bool goToPage(int page) = 0;
};
