/*
 * Switches a main window in and out of full screen and undoes just what it changed. setOn()
 * ignores a repeated state, otherwise runs enter() or leave() and then emits the signal. enter()
 * notes the hidden bars and borrowed actions in two lists, which leave() works through and
 * empties.
 */
#include "FullScreenMode.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace {
// Every entry with a key in `menu` and its submenus.
void collectKeyedEntries(const QMenu *menu, QList<QAction *> *entries)
{
    for (QAction *action : menu->actions()) {
        if (action->menu())
            collectKeyedEntries(action->menu(), entries);
        else if (!action->shortcuts().isEmpty())
            entries->append(action);
    }
}
} // namespace

FullScreenMode::FullScreenMode(QMainWindow &window, QObject *parent)
    : QObject(parent)
    , _window(window)
{
}

void FullScreenMode::setOn(bool on)
{
    if (on == _on)
        return;
    _on = on;
    if (on)
        enter();
    else
        leave();
    Q_EMIT switched(on);
}

void FullScreenMode::enter()
{
    // Read before showFullScreen() changes the window state, as leave() chooses between maximized
    // and normal by it.
    _was_maximized = _window.isMaximized();
    QList<QWidget *> bars{_window.menuBar(), _window.statusBar()};
    for (QToolBar *toolbar : _window.findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        bars.append(toolbar);
    for (QWidget *bar : bars) {
        // A bar already hidden stays off the list, so leave() does not show it.
        if (bar && bar->isVisible()) {
            bar->hide();
            _hidden_bars.append(bar);
        }
    }
    // A hidden menu bar takes its entries' keys with it: the window holds
    // them meanwhile.
    QList<QAction *> entries;
    for (QAction *action : _window.menuBar()->actions()) {
        if (action->menu())
            collectKeyedEntries(action->menu(), &entries);
    }
    for (QAction *entry : entries) {
        // An action the window already holds is not borrowed, or leave() would take it away for
        // good.
        if (!_window.actions().contains(entry)) {
            _window.addAction(entry);
            _borrowed_keys.append(entry);
        }
    }
    _window.showFullScreen();
}

void FullScreenMode::leave()
{
    // The pointers turn null if an action is deleted during full screen.
    for (const QPointer<QAction> &entry : std::as_const(_borrowed_keys)) {
        if (entry)
            _window.removeAction(entry);
    }
    _borrowed_keys.clear();
    if (_was_maximized)
        _window.showMaximized();
    else
        _window.showNormal();
    for (const QPointer<QWidget> &bar : std::as_const(_hidden_bars)) {
        if (bar)
            bar->show();
    }
    _hidden_bars.clear();
}
