#pragma once

#include <QIcon>
#include <QImage>

class QPainter;

// The program's icon, drawn with QPainter. The window, toolbar logo and tray
// show it at run time; the installed theme icons (PNG sizes and the
// scalable SVG) are rendered from the same drawing at build time.
class AppIcon
{
public:
    // The drawing's own square, in logical units.
    static constexpr int CANVAS_SIZE = 256;

    // Draws the icon onto the CANVAS_SIZE square at the painter's origin.
    static void paint(QPainter &painter);

    // The icon as a transparent `size` x `size` image.
    static QImage image(int size);

    // The icon as the window, dialogs and tray show it.
    static QIcon icon();
};
