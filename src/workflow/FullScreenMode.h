#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMainWindow;
class QWidget;

// Full screen for the reading window: the menu bar, the toolbars and the
// status bar go and the pages take the whole screen; leaving brings the
// window back as it was (maximized or not, with the bars it had). While the
// menu bar is hidden its entries' keys still work.
class FullScreenMode : public QObject
{
    Q_OBJECT

public:
    explicit FullScreenMode(QMainWindow &window, QObject *parent = nullptr);

    bool isOn() const { return _on; }
    void setOn(bool on);
    void toggle() { setOn(!_on); }

Q_SIGNALS:
    void switched(bool on);

private:
    void enter();
    void leave();

    QMainWindow &_window;
    bool _on = false;
    bool _was_maximized = false;
    QList<QPointer<QWidget>> _hidden_bars;
    QList<QPointer<QAction>> _borrowed_keys;
};
