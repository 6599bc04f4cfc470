#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Holds a window's first frame while the document it is about to show is
// still being opened, so that the window appears once, with the document,
// instead of drawing an empty page area and then itself again. The hold
// ends when released or after the longest wait, whichever comes first.
class FirstFrameHold : public QObject
{
public:
    // `before_showing` runs just before the window paints again: what it
    // puts on screen comes with the released frame.
    FirstFrameHold(QWidget *window, std::function<void()> before_showing);

    void hold(int longest_ms);
    // Paints the window now if it is held; otherwise does nothing.
    void release();

private:
    QPointer<QWidget> _window;
    std::function<void()> _before_showing;
    bool _holding = false;
};
