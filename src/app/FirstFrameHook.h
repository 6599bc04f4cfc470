#pragma once

#include <QObject>

#include <functional>

class QWindow;

// Runs an action once, just before a window's first frame is drawn: what the
// action puts on screen comes with that frame instead of in one of its own.
class FirstFrameHook : public QObject
{
public:
    static void install(QWindow *window, std::function<void()> action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FirstFrameHook(QWindow *window, std::function<void()> action);

    std::function<void()> _action;
};
