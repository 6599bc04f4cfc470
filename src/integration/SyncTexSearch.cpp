/*
 * Joins the SyncTeX index to the open document in both directions. A forward search waits as a
 * pending request until the session is open and the index is ready for the PDF asked for; its
 * boxes then go to the highlight. An inverse search begins with a click caught on the view's
 * viewport, looks it up in the same index and starts the editor. Loading or closing a document
 * points the index elsewhere, and its ready signal tries the pending request again.
 */
#include "SyncTexSearch.h"

#include "EditorCommand.h"
#include "SyncTexHighlight.h"
#include "SyncTexIndex.h"
#include "core/Logger.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "view/PDFView.h"

#include <QFileInfo>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QSettings>

namespace {
// Makes two routes to one file compare equal, such as a symbolic link and its target.
// canonicalFilePath() is empty for a file that does not exist, hence the absolute path instead.
QString canonical(const QString &path)
{
    const QString found = QFileInfo(path).canonicalFilePath();
    return found.isEmpty() ? QFileInfo(path).absoluteFilePath() : found;
}
} // namespace

SyncTexSearch::SyncTexSearch(DocumentSession &session, PDFView &view, QSettings &settings, QObject *parent)
    : QObject(parent)
    , _session(session)
    , _view(view)
    , _settings(settings)
    , _index(new SyncTexIndex(this))
    , _highlight(new SyncTexHighlight(view, this))
{
    connect(&session.document(), &PDFDocument::documentLoaded, this, &SyncTexSearch::follow_document);
    connect(&session.document(), &PDFDocument::documentClosed, this, &SyncTexSearch::follow_document);
    connect(_index, &SyncTexIndex::ready, this, &SyncTexSearch::run_pending_forward_search);
    // A QGraphicsView gets its mouse events through the viewport, so a filter on the view itself
    // would miss the clicks.
    view.graphicsView()->viewport()->installEventFilter(this);
    // A document may be open already, and its documentLoaded signal would not come again.
    follow_document();
}

SyncTexSearch::~SyncTexSearch() = default;

void SyncTexSearch::follow_document()
{
    _index->follow(_session.isOpen() ? _session.filePath() : QString());
}

void SyncTexSearch::forwardSearch(const QString &pdf_path, int line, int column, const QString &source)
{
    // A newer request replaces one still waiting. It is also tried at once, since the index may be
    // ready already and emit nothing more.
    _pending = ForwardRequest{pdf_path, line, column, source};
    run_pending_forward_search();
}

void SyncTexSearch::run_pending_forward_search()
{
    if (!_pending || !_index->isReady() || !_session.isOpen())
        return;
    // The PDF asked for is still to open (or failed to): wait for it.
    if (canonical(_index->pdfPath()) != canonical(_pending->pdf_path))
        return;
    const ForwardRequest request = *_pending;
    // Cleared before the outcome is known, so each request is answered once; otherwise every later
    // reread of the index would move the view again.
    _pending.reset();
    const QString source_name = QFileInfo(request.source).fileName();
    // Asked before hasIndex(), which is false without the library too and would give the user the
    // wrong reason.
    if (!SyncTexIndex::available()) {
        _session.showStatus(QStringLiteral("SyncTeX is not available: the libsynctex library is not installed"));
        return;
    }
    if (!_index->hasIndex()) {
        _session.showStatus(QStringLiteral("No SyncTeX data for %1").arg(QFileInfo(request.pdf_path).fileName()));
        return;
    }
    const std::optional<SyncTexIndex::Place> place = _index->forward(request.source, request.line, request.column);
    // The index can come from another TeX run than the pages on screen: page 12 in a document of
    // 10 is refused here.
    if (!place || place->page < 1 || place->page > _session.pageCount()) {
        const QString text = QStringLiteral("No place in the document for line %1 of %2").arg(request.line).arg(source_name);
        Logger::warning(QStringLiteral("Forward search: %1").arg(text));
        _session.showStatus(text);
        return;
    }
    _highlight->show(place->page, place->boxes);
    const QString text = QStringLiteral("Line %1 of %2: page %3").arg(request.line).arg(source_name).arg(place->page);
    Logger::info(QStringLiteral("Forward search: %1").arg(text));
    _session.showStatus(text);
}

// Read from the settings at each left or other press, so a change applies to the next click. Any
// value but SHIFT, or none, means Ctrl.
Qt::KeyboardModifier SyncTexSearch::inverseSearchModifier() const
{
    return _settings.value(MODIFIER_KEY, CTRL).toString() == SHIFT ? Qt::ShiftModifier : Qt::ControlModifier;
}

// Returns whether the click is used up. False leaves it to the view; a lookup or editor start that
// fails still returns true, as the user has been told in the status line.
bool SyncTexSearch::inverseSearchAt(const QPoint &viewport_pos)
{
    if (!_index->hasIndex() || !_session.isOpen())
        return false;
    const PageLayout::PagePoint at = _view.pagePointAt(viewport_pos);
    if (!at.isValid())
        return false;
    const std::optional<SyncTexLibrary::SourcePlace> place = _index->inverse(at.page, at.point);
    if (!place) {
        _session.showStatus(QStringLiteral("No TeX source line for this place"));
        return true;
    }
    const QString command = _settings.value(COMMAND_KEY).toString();
    QString error;
    if (!EditorCommand(command).start(place->file, place->line, &error)) {
        Logger::warning(error);
        _session.showStatus(error);
        return true;
    }
    _session.showStatus(QStringLiteral("Opening %1 at line %2").arg(QFileInfo(place->file).fileName()).arg(place->line));
    Q_EMIT editorStarted(place->file, place->line);
    return true;
}

bool SyncTexSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::KeyboardModifiers wanted = inverseSearchModifier();
        // The modifiers must match exactly, so Ctrl+Shift with a click does not count as Ctrl. The
        // keypad flag is masked out because it says nothing about the keys held.
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & ~Qt::KeypadModifier) == wanted
            && inverseSearchAt(mouse->position().toPoint()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
