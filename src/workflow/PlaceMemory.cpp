#include "PlaceMemory.h"

#include "PageSpreadCommands.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "view/PDFView.h"

#include <QGraphicsView>
#include <QScopedValueRollback>

PlaceMemory::PlaceMemory(DocumentSession &session, PDFView &view, PagePositionStore &store, QObject *parent)
    : QObject(parent)
    , _session(session)
    , _view(view)
    , _store(store)
{
    connect(&session, &DocumentSession::currentPageChanged, this, &PlaceMemory::on_session_current_page_changed);
    connect(&session, &DocumentSession::zoomChanged, this, &PlaceMemory::on_session_zoom_changed);
    connect(&session, &DocumentSession::documentLeaving, this, &PlaceMemory::on_session_document_leaving);
    connect(&view, &PDFView::fitModeChanged, this, [this] { on_session_zoom_changed(_session.zoomFactor()); });
    connect(&view, &PDFView::pageSpreadChanged, this, [this] { on_session_zoom_changed(_session.zoomFactor()); });
}

bool PlaceMemory::restore(const QString &path)
{
    _restored_zoom = false;
    // The moves of the open itself came before: from here on they are the reader's.
    _followed_path = path;
    _files_spread = PageSpreadCommands::spreadOf(_session.document().pageLayout());
    if (!_enabled)
        return false;
    const std::optional<PagePositionStore::Position> place = _store.place(path);
    return place && show(*place);
}

bool PlaceMemory::show(const PagePositionStore::Position &place)
{
    _restored_zoom = false;
    if (place.page < 1 || place.page > _session.pageCount())
        return false;
    const QScopedValueRollback<bool> restoring(_restoring, true);
    // The pages side by side first: the zoom and the point are the spread's.
    if (place.spread)
        _view.setPageSpread(*place.spread);
    if (place.zoom > 0) {
        _view.setZoomFactor(place.zoom);
        _restored_zoom = true;
    }
    // Fitted as the reader left it, once the page is there to fit.
    if (place.fit != FitMode::None) {
        _view.keepFitMode(place.fit);
        _restored_zoom = true;
    }
    if (place.top >= 0)
        return _view.goToPosition(place.page, QPointF(0, place.top));
    // Page 1 from its top is where a document opens anyway.
    return place.page > 1 && _view.setCurrentPage(place.page);
}

PagePositionStore::Position PlaceMemory::place() const
{
    if (!_session.isOpen())
        return {};
    return shownPlace(_session.filePath(), _session.currentPage());
}

void PlaceMemory::on_session_current_page_changed(int page)
{
    if (_enabled && !_restoring && _session.isOpen() && _session.filePath() == _followed_path)
        _store.rememberWhenSettled(shownPlace(_followed_path, page));
}

void PlaceMemory::on_session_zoom_changed(double)
{
    on_session_current_page_changed(_session.currentPage());
}

// The place is taken from the view while it still shows the document, so
// that a scroll within the page since the last page change counts too.
void PlaceMemory::on_session_document_leaving(const QString &path, int page)
{
    if (_enabled && path == _followed_path && viewShowsDocument())
        _store.rememberWhenSettled(shownPlace(path, page));
    // A new version of the same file goes on where this one was.
    if (!_session.document().isReloading())
        _followed_path.clear();
    _store.writePending();
}

bool PlaceMemory::viewShowsDocument() const
{
    return !_view.currentPixmap().isNull() && _view.pageCount() > 0;
}

PagePositionStore::Position PlaceMemory::shownPlace(const QString &path, int page) const
{
    PagePositionStore::Position place{path, page, _view.zoomFactor()};
    place.fit = _view.fitMode();
    // Kept only where the reader chose other pages side by side than the file asks for.
    if (_view.pageSpread() != _files_spread)
        place.spread = _view.pageSpread();
    if (!viewShowsDocument())
        return place;
    // The middle of the view's top edge: the point the reader reads on from.
    const QWidget *viewport = _view.graphicsView()->viewport();
    const PageLayout::PagePoint at = _view.pagePointAt(QPoint(viewport->width() / 2, 0));
    if (at.page == page)
        place.top = std::max(0.0, at.point.y());
    return place;
}
