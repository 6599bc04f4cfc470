#pragma once

#include "PagePositionStore.h"

#include <QObject>
#include <QString>

class DocumentSession;
class PDFView;

// Keeps the place the reader was at in each file, when the reader wants it
// kept: the page, how far down it the view's top edge was and the zoom
// (or the fit mode),
// written once the reader stays put, and at once when the document goes.
// Opening the file again comes back to that place.
class PlaceMemory : public QObject
{
    Q_OBJECT

public:
    PlaceMemory(DocumentSession &session, PDFView &view, PagePositionStore &store, QObject *parent = nullptr);

    // The "remember_position" preference; off, nothing is written or restored.
    void setEnabled(bool on) { _enabled = on; }
    bool isEnabled() const { return _enabled; }

    // Takes the view to the remembered place of `path` (the file just
    // opened); false when none is remembered or the page is not in the
    // document, and the document keeps the place it opened at.
    bool restore(const QString &path);
    // Whether the last restore also brought back a zoom of its own.
    bool restoredZoom() const { return _restored_zoom; }

    // The place the view shows now (page, point and zoom), whatever the
    // preference; an empty path while nothing is open.
    PagePositionStore::Position place() const;
    // Takes the view to `place` of the document just opened, whatever the
    // preference (a closed tab reopened, tabs brought back at start-up).
    bool show(const PagePositionStore::Position &place);

private:
    void on_session_current_page_changed(int page);
    void on_session_zoom_changed(double factor);
    void on_session_document_leaving(const QString &path, int page);
    // The place the view shows now of the session's document at `path`.
    PagePositionStore::Position shownPlace(const QString &path, int page) const;
    bool viewShowsDocument() const;

    DocumentSession &_session;
    PDFView &_view;
    PagePositionStore &_store;
    bool _enabled = false;
    bool _restored_zoom = false;
    // The file whose moves are recorded: the one restored last, from the
    // moment its open is done until it goes.
    QString _followed_path;
    // The pages side by side the followed file asks for itself.
    SpreadLayout::Options _files_spread;
    // A restore in progress moves the view: those moves are not news.
    bool _restoring = false;
};
