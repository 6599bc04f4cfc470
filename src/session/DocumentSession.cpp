#include "DocumentSession.h"

#include "FormFields.h"
#include "PageDisplay.h"
#include "PageLabelReader.h"

#include "core/PdfEngine.h"
#include "document/DocumentSource.h"
#include "document/PDFDocument.h"
#include "document/TextSearchEngine.h"

#include <QMutexLocker>

DocumentSession::DocumentSession(PDFDocument &document, QObject *parent)
    : QObject(parent)
    , _document(document)
    , _text_search(new TextSearchEngine(this))
    , _label_reader(new PageLabelReader(this))
{
    connect(_label_reader, &PageLabelReader::labelsRead, this, &DocumentSession::on_labels_read);
    _scheduler.setDocument(&document);
    _text_search->attach(&document);
    connect(&document, &PDFDocument::documentLoaded, this, &DocumentSession::on_document_loaded);
    connect(&document, &PDFDocument::documentClosed, this, &DocumentSession::on_document_closed);
    if (document.isLoaded())
        on_document_loaded();
    // After the session's own handlers: the changes are reset before the form is read.
    _form_fields = new FormFields(*this, this);
}

// Tasks still queued end at their first check; a running one is aborted
// inside its engine step, and the scheduler's pool waits for it.
DocumentSession::~DocumentSession() = default;

void DocumentSession::setDisplay(PageDisplay *display)
{
    _display = display;
}

QPixmap DocumentSession::shownPageImage() const
{
    return _display ? _display->shownImage() : QPixmap();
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

std::shared_ptr<const DocumentSource>
DocumentSession::sourceWithChanges(const std::shared_ptr<const DocumentSource> &base) const
{
    if (!base || !_changes.hasUnsavedChanges())
        return base;
    QByteArray contents;
    {
        QMutexLocker locker(&_document.engineLock());
        PdfEngineDocument *engine_document = _document.engineDocument();
        PdfSaveOptions options;
        options.decrypt = _document.isEncrypted();
        QString error;
        if (!engine_document || !engine_document->saveToMemory(options, &contents, &error))
            return base;
    }
    return std::make_shared<DocumentSource>(base->path(), base->identity(), contents, QString());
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

void DocumentSession::followShownPage(int page)
{
    // The view also reports the placeholder page of an empty view.
    if (!isOpen())
        return;
    _current_page = page;
    Q_EMIT currentPageChanged(page);
}

void DocumentSession::followShownZoom(double factor)
{
    if (factor == _zoom_factor)
        return;
    _zoom_factor = factor;
    Q_EMIT zoomChanged(factor);
}

void DocumentSession::on_document_loaded()
{
    // A document opens on its first page; a new version of the same file is
    // taken to its page by the reloader, which the view then reports.
    _changes.reset();
    _shown_path = _document.filePath();
    if (_current_page != 1)
        followShownPage(1);
    _label_reader->read(_document);
}

void DocumentSession::on_labels_read(const std::shared_ptr<const DocumentSource> &from, const PageLabels &labels)
{
    // Read for a document that has gone since: not this one's labels.
    if (!from || from != source() || labels.pageCount() != pageCount())
        return;
    _page_labels = labels;
    Q_EMIT pageLabelsChanged();
}

void DocumentSession::on_document_closed()
{
    _changes.reset();
    if (_page_labels.pageCount() > 0) {
        _page_labels = PageLabels();
        Q_EMIT pageLabelsChanged();
    }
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
