#pragma once

#include "DocumentParts.h"
#include "workflow/PagePositionStore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>

class QAction;
class QMainWindow;
class QWidget;

// One tab of the main window: a document with its own session, page view,
// place, history, sidebar and search, and the tools the window made for
// it. The window builds its parts (DocumentParts) and hands them over; the
// tab then owns them. Actions, tool bars and docks the tools added to the
// window are the tab's too: shown while the tab is in front, hidden (their
// keys off) behind it, and gone with it.
//
// A tab restored at start-up holds only its file and place until it first
// comes to the front (not built).
class DocumentTab : public QObject
{
    Q_OBJECT

public:
    // What the window holds before a tab's tools are made; what came since
    // is the tab's.
    class Snapshot
    {
    public:
        explicit Snapshot(const QMainWindow &window);

    private:
        friend class DocumentTab;
        QSet<const QObject *> children;
        QSet<const QAction *> actions;
    };

    explicit DocumentTab(QObject *parent = nullptr);
    ~DocumentTab() override;

    bool isBuilt() const { return parts.pdf_view != nullptr; }
    // Takes over what `window` gained since `before` as this tab's tools,
    // its parts from `built` and the guard that asks before changes go.
    void adopt(QMainWindow &window, const Snapshot &before, const DocumentParts &built,
               std::unique_ptr<UnsavedChangesGuard> guard);

    // Behind another tab: its actions and bars hidden; its page images
    // beyond the page on screen let go.
    void leaveFront();
    // In front again: its actions where `previous` had its own in each
    // menu, and shown as they were.
    void comeToFront(const DocumentTab *previous);

    // The parts while the tab is behind; the window holds them while it is
    // in front.
    DocumentParts parts;
    // A file to open once the tab is first shown, at that place.
    QString pending_path;
    std::optional<PagePositionStore::Position> pending_place;

private:
    std::unique_ptr<UnsavedChangesGuard> _guard;
    QList<QPointer<QObject>> _tools;
    QList<QPointer<QAction>> _actions;
    QList<QPointer<QWidget>> _bars;
    QHash<const QObject *, bool> _shown;
    bool _in_front = true;
};
