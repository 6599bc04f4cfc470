#include "DocumentSession.h"

#include "document/DocumentSource.h"
#include "document/PDFDocument.h"
#include "document/TextSearchEngine.h"
#include "view/PDFView.h"

DocumentSession::DocumentSession(PDFDocument &document, PDFView &view, QObject *parent)
    : QObject(parent)
    , _document(document)
    , _view(view)
    , _text_search(new TextSearchEngine(this))
{
    _text_search->attach(&document);
    // After the view's own handlers, so the view has settled when it is read.
    connect(&document, &PDFDocument::documentLoaded, this, &DocumentSession::on_document_loaded);
    connect(&document, &PDFDocument::documentClosed, this, &DocumentSession::on_document_closed);
    connect(&view, &PDFView::pageChanged, this, &DocumentSession::on_view_page_changed);
    connect(&view, &PDFView::zoomChanged, this, &DocumentSession::on_view_zoom_changed);
    if (document.isLoaded())
        on_document_loaded();
}

DocumentSession::~DocumentSession() = default;

RenderScheduler &DocumentSession::renderScheduler() const
{
    return _view.renderScheduler();
}

bool DocumentSession::isOpen() const
{
    return _document.isLoaded();
}

QString DocumentSession::filePath() const
{
    return _document.filePath();
}

int DocumentSession::pageCount() const
{
    return _document.pageCount();
}

bool DocumentSession::isEncrypted() const
{
    return _document.isEncrypted();
}

std::shared_ptr<const DocumentSource> DocumentSession::source() const
{
    return _document.source();
}

std::unique_ptr<PdfEngineDocument> DocumentSession::openEngineHandle(PdfEngine *engine, QString *error) const
{
    return _document.openEngineHandle(engine, error);
}

void DocumentSession::showStatus(const QString &text)
{
    Q_EMIT statusMessage(text);
}

void DocumentSession::showBusy(const QString &text)
{
    Q_EMIT busyStarted(text);
}

void DocumentSession::showIdle()
{
    Q_EMIT busyEnded();
}

void DocumentSession::on_view_page_changed(int page)
{
    // The view also reports the placeholder page of an empty view.
    if (!isOpen())
        return;
    _current_page = page;
    Q_EMIT currentPageChanged(page);
}

void DocumentSession::on_view_zoom_changed(double factor)
{
    if (factor == _zoom_factor)
        return;
    _zoom_factor = factor;
    Q_EMIT zoomChanged(factor);
}

void DocumentSession::on_document_loaded()
{
    // A new document opens on the view's first page; a new version of the
    // same file is taken to its page by the reloader, which the view reports.
    _shown_path = _document.filePath();
    if (_view.currentPage() != _current_page)
        on_view_page_changed(_view.currentPage());
    on_view_zoom_changed(_view.zoomFactor());
}

void DocumentSession::on_document_closed()
{
    if (!_shown_path.isEmpty())
        Q_EMIT documentLeaving(_shown_path, _current_page);
    _shown_path.clear();
    // A new version keeps its place until the view reports it; anything
    // else starts afresh, quietly: the closed document is the news.
    if (_document.isReloading())
        return;
    _current_page = 1;
    _zoom_factor = 1.0;
}
