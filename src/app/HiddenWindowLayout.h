#pragma once

class QWidget;

// Lays out a window that has not been shown yet the way show() would
// (polish, layouts, pending resize events, top down), so that its widgets
// have their final sizes before the window reaches the screen. show() later
// finds nothing left to do for them.
class HiddenWindowLayout
{
public:
    static void settle(QWidget &window);

private:
    static void settle_widget(QWidget &widget);
};
