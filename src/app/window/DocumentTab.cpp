/*
 * Keeps what was built for one document together, so that a window can switch between documents. A
 * Snapshot taken before building lets adopt() pick out the new tools, bars and actions by
 * comparison. leaveFront() hides them and notes what was showing, comeToFront() brings that state
 * back, and the destructor deletes them in dependency order.
 */
#include "DocumentTab.h"

#include "document/PDFDocument.h"
#include "navigation/ReaderNavigation.h"
#include "session/DocumentSession.h"
#include "tools/FindDialog.h"
#include "view/PDFView.h"
#include "workflow/UnsavedChangesGuard.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>

namespace {
bool isBar(const QObject *object)
{
    return qobject_cast<const QToolBar *>(object) || qobject_cast<const QDockWidget *>(object);
}
} // namespace

// Children are the direct ones only, actions those at any depth. The pointers serve for comparison
// and are not followed.
DocumentTab::Snapshot::Snapshot(const QMainWindow &window)
{
    for (const QObject *child : window.children())
        children.insert(child);
    for (const QAction *action : window.findChildren<QAction *>())
        actions.insert(action);
}

DocumentTab::DocumentTab(QObject *parent)
    : QObject(parent)
{
}

DocumentTab::~DocumentTab()
{
    // Tools first, the last made first; then the view, the session it
    // renders with and the document model the session's tasks use.
    _guard.reset();
    delete parts.find_dialog.data();
    // The entries are QPointers: a tool already deleted along with another reads as null, and
    // deleting null does nothing.
    for (auto tool = _tools.rbegin(); tool != _tools.rend(); ++tool)
        delete tool->data();
    for (const QPointer<QAction> &action : std::as_const(_actions))
        delete action.data();
    delete parts.pdf_view;
    delete parts.session;
    delete parts.pdf_document;
}

void DocumentTab::adopt(QMainWindow &window, const Snapshot &before, const DocumentParts &built,
                        std::unique_ptr<UnsavedChangesGuard> guard)
{
    parts = built;
    // Only a plain pointer for the commands; _guard is the owner.
    parts.unsaved_guard = guard.get();
    _guard = std::move(guard);
    // The destructor deletes these three by name after the tools, so listing them as tools would
    // delete them too early. The tab itself is left out as it may be a child of the window.
    const QSet<const QObject *> own{parts.pdf_document, parts.session, parts.pdf_view, this};
    for (QObject *child : window.children()) {
        if (before.children.contains(child) || own.contains(child))
            continue;
        _tools.append(child);
        if (isBar(child))
            _bars.append(static_cast<QWidget *>(child));
    }
    for (QAction *action : window.findChildren<QAction *>()) {
        if (!before.actions.contains(action))
            _actions.append(action);
    }
}

void DocumentTab::leaveFront()
{
    // A second call would note the bars and actions as hidden, and they would stay hidden on
    // return.
    if (!_in_front)
        return;
    _in_front = false;
    if (parts.navigation)
        parts.navigation->setInFront(false);
    for (const QPointer<QWidget> &bar : std::as_const(_bars)) {
        if (!bar)
            continue;
        // isHidden() tells whether the bar itself was hidden; isVisible() would also be false
        // whenever the whole window is.
        _shown.insert(bar, !bar->isHidden());
        bar->hide();
    }
    for (const QPointer<QAction> &action : std::as_const(_actions)) {
        if (!action)
            continue;
        _shown.insert(action, action->isVisible());
        action->setVisible(false);
    }
    if (parts.find_dialog)
        parts.find_dialog->hide();
    if (parts.session)
        parts.session->renderScheduler().setOutOfSight(true, parts.session->currentPage());
}

void DocumentTab::comeToFront(const DocumentTab *previous)
{
    if (_in_front)
        return;
    _in_front = true;
    if (parts.session)
        parts.session->renderScheduler().setOutOfSight(false, parts.session->currentPage());
    // The same tools made the same entries: each menu keeps its order.
    if (previous && previous != this) {
        QHash<QWidget *, QList<QAction *>> mine;
        for (const QPointer<QAction> &action : std::as_const(_actions)) {
            if (!action)
                continue;
            // An action may sit in toolbars as well; only its menus are put in order here.
            for (QObject *holder : action->associatedObjects()) {
                if (auto *menu = qobject_cast<QMenu *>(holder))
                    mine[menu].append(action);
            }
        }
        for (auto entry = mine.begin(); entry != mine.end(); ++entry) {
            QWidget *menu = entry.key();
            for (const QPointer<QAction> &theirs : previous->_actions) {
                if (theirs && menu->actions().contains(theirs.data())) {
                    // insertActions() moves entries the menu already has. With Open, A1, A2, B1,
                    // B2 and a switch from A to B, the B entries go before A1, giving Open, B1,
                    // B2, A1, A2. One insertion moves the whole group, hence the break.
                    menu->insertActions(theirs.data(), entry.value());
                    break;
                }
            }
        }
    }
    for (const QPointer<QAction> &action : std::as_const(_actions)) {
        // Without a noted state, as on the first time in front, actions are shown but bars stay
        // hidden.
        if (action)
            action->setVisible(_shown.value(action, true));
    }
    for (const QPointer<QWidget> &bar : std::as_const(_bars)) {
        if (bar)
            bar->setVisible(_shown.value(bar, false));
    }
    if (parts.navigation)
        parts.navigation->setInFront(true);
}
