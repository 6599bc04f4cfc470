/*
 * Turns mouse, key, context menu and tooltip events on the page viewport into selecting, moving,
 * resizing, restyling and deleting of annotations. Annotations are read page by page through the
 * annotation tool into the _pages cache, and the selection is kept as a page and an id that
 * selected() looks up there. A mouse press picks a handle or an annotation, moves redraw just the
 * frame, and the release sends one change to the tool. The tool's annotationsChanged then drops
 * the cached page, so the frame is drawn again from a new read. attachTo() must run before events
 * arrive, and press() must have stored the start point before draggedBox() is used.
 */
#include "AnnotationEditor.h"

#include "AnnotationLayerItem.h"
#include "AnnotationTool.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "ui/UiPrompts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPolygonF>
#include <QToolTip>
#include <QWidget>

#include <cmath>

namespace {

// A press and release closer than this (viewport pixels) is a click.
constexpr int CLICK_SLOP = 4;
// How near (viewport pixels) the pointer must be to a handle.
constexpr double HANDLE_REACH = 6;
// Points of slack around thin annotations when hit.
constexpr double HIT_SLACK = 2;
// Smallest length in page points that draggedBox() leaves on a side being resized.
constexpr double MIN_SIDE = 4;
constexpr int TOOL_TIP_CHARACTERS = 600;

// These kinds cover text through quad points, so hits() tests them piece by piece.
bool isTextMarkup(const QString &type)
{
    return type == QLatin1String("Highlight") || type == QLatin1String("Underline")
           || type == QLatin1String("StrikeOut") || type == QLatin1String("Squiggly");
}

bool hits(const PdfAnnotation &annotation, const QPointF &point)
{
    // With fewer than four points there is no whole piece, and the test falls back to the rect
    // below.
    if (isTextMarkup(annotation.type) && annotation.quad_points.size() >= 4) {
        // Each piece takes four points, and a leftover group is ignored: with 10 points, i is 0
        // and then 4, and the last two are not used.
        for (qsizetype i = 0; i + 3 < annotation.quad_points.size(); i += 4) {
            const QRectF piece = QPolygonF(annotation.quad_points.mid(i, 4)).boundingRect();
            if (piece.adjusted(-HIT_SLACK, -HIT_SLACK, HIT_SLACK, HIT_SLACK).contains(point))
                return true;
        }
        // The rect is not tried here: for a highlight over two lines it would also take in text
        // beside the marked words.
        return false;
    }
    return annotation.rect.adjusted(-HIT_SLACK, -HIT_SLACK, HIT_SLACK, HIT_SLACK).contains(point);
}

} // namespace

QList<double> AnnotationEditor::opacities()
{
    return {1.0, 0.75, 0.5, 0.25};
}

bool AnnotationEditor::isResizable(const QString &type)
{
    return type == QLatin1String("Square") || type == QLatin1String("Circle") || type == QLatin1String("FreeText");
}

bool AnnotationEditor::hasEditableText(const QString &type)
{
    return type == QLatin1String("Text") || type == QLatin1String("FreeText");
}

// Works on a copy, so changeSelected() can still hand the tool both the old and the new state.
// Box, quad points and strokes must shift together, because hits() tests text markup by its quads
// and the frame is drawn from the rect.
PdfAnnotation AnnotationEditor::moved(const PdfAnnotation &annotation, const QPointF &delta)
{
    PdfAnnotation result = annotation;
    result.rect.translate(delta);
    for (QPointF &corner : result.quad_points)
        corner += delta;
    for (QList<QPointF> &stroke : result.ink_list) {
        for (QPointF &point : stroke)
            point += delta;
    }
    return result;
}

PdfAnnotation AnnotationEditor::resized(const PdfAnnotation &annotation, const QRectF &box)
{
    PdfAnnotation result = annotation;
    // A box dragged out backwards has a negative width or height; normalizing swaps its edges so
    // that left stays below right.
    result.rect = box.normalized();
    return result;
}

QString AnnotationEditor::toolTipText(const PdfAnnotation &annotation)
{
    if (annotation.contents.isEmpty())
        return QString();
    QString text = annotation.contents.left(TOOL_TIP_CHARACTERS);
    // A text of exactly 600 characters is shown whole; one of 601 is cut to 600 and gets an
    // ellipsis.
    if (annotation.contents.size() > TOOL_TIP_CHARACTERS)
        text += QChar(0x2026);
    return annotation.author.isEmpty() ? text : annotation.author + QLatin1Char('\n') + text;
}

AnnotationEditor::AnnotationEditor(DocumentSession &session, AnnotationTool &tool, QWidget *parent_widget,
                                   QObject *parent)
    : QObject(parent)
    , _session(session)
    , _tool(tool)
    , _parent_widget(parent_widget)
    , _map(session)
{
    // The cached page has to go before showSelection() runs, or the frame would be drawn from the
    // old geometry. If the selected id is missing from the new read, showSelection() lets go of
    // it.
    connect(&_tool, &AnnotationTool::annotationsChanged, this, [this](int page) {
        forget(page);
        if (page == _selected_page)
            showSelection();
    });
    // Pages and ids belong to one document, so neither the cache nor the selection may outlive it.
    connect(&_session.document(), &PDFDocument::documentLoaded, this, &AnnotationEditor::forgetAll);
    connect(&_session.document(), &PDFDocument::documentClosed, this, &AnnotationEditor::forgetAll);
    // In single-page mode the next page shows in the same item.
    connect(&_session, &DocumentSession::currentPageChanged, this, [this](int page) {
        // Where the selected page still has its layer, scrolling on to another page keeps the
        // selection.
        if (_selected_page > 0 && _selected_page != page && !_map.existingLayer(_selected_page))
            clearSelection();
    });
}

void AnnotationEditor::attachTo(QWidget *viewport, AnnotationPageMap::PageLocator locator)
{
    _map.attach(viewport, std::move(locator));
    viewport->installEventFilter(this);
    // Keys go to the view around the viewport.
    if (viewport->parentWidget())
        viewport->parentWidget()->installEventFilter(this);
}

const QList<PdfAnnotation> &AnnotationEditor::annotationsOf(int page)
{
    // Gives the early return below something lasting to refer to, as the result is a reference.
    static const QList<PdfAnnotation> none;
    auto known = _pages.constFind(page);
    if (known != _pages.constEnd())
        return *known;
    // Pages count from 1. A call made while another read is running gets the empty list, and
    // nothing is cached for it.
    if (_reading || !_session.isOpen() || page < 1 || page > _session.pageCount())
        return none;
    // The read lets events through meanwhile: none of them reads again.
    _reading = true;
    QList<PdfAnnotation> read;
    // A failed read is stored as an empty list too, so the page is not read again at every mouse
    // event; forget() or forgetAll() opens the way for a new try.
    if (!_tool.readAnnotations(page, &read))
        read.clear();
    _reading = false;
    // The reference leads into _pages, so it must not be kept across anything that inserts or
    // removes a page.
    return *_pages.insert(page, read);
}

void AnnotationEditor::forget(int page)
{
    _pages.remove(page);
}

void AnnotationEditor::forgetAll()
{
    _pages.clear();
    clearSelection();
}

// The result points into the cached list and is good until that page is forgotten or the cache
// changes. Callers here take the id from it and then go through select().
const PdfAnnotation *AnnotationEditor::annotationAt(int page, const QPointF &point)
{
    const QList<PdfAnnotation> &list = annotationsOf(page);
    // The last drawn is on top.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (hits(list.at(i), point))
            return &list.at(i);
    }
    return nullptr;
}

// Looks in the cache and never reads, being const. A page that was forgotten and not read again
// therefore gives id 0, even while _selected_page is set.
PdfAnnotation AnnotationEditor::selected() const
{
    const auto known = _pages.constFind(_selected_page);
    if (_selected_page > 0 && known != _pages.constEnd()) {
        for (const PdfAnnotation &annotation : *known) {
            if (annotation.id == _selected_id)
                return annotation;
        }
    }
    return PdfAnnotation();
}

// An unknown id returns false and leaves the earlier selection as it was. Selecting the same
// annotation again succeeds and emits selectionChanged once more.
bool AnnotationEditor::select(int page, int id)
{
    for (const PdfAnnotation &annotation : annotationsOf(page)) {
        if (annotation.id == id && id > 0) {
            // The layer still shows the frame on the old page, so it is dropped before the
            // selection moves to another one.
            if (_selected_page > 0 && _selected_page != page)
                _map.dropLayer();
            _selected_page = page;
            _selected_id = id;
            showSelection();
            Q_EMIT selectionChanged();
            return true;
        }
    }
    return false;
}

void AnnotationEditor::clearSelection()
{
    // Reset ahead of the early return, so a drag ends even when nothing is selected.
    _drag = Drag::None;
    if (_selected_page <= 0)
        return;
    if (AnnotationLayerItem *layer = _map.existingLayer(_selected_page))
        layer->setSelection(QRectF(), false);
    // Both fields are cleared before the signal, so a slot that asks hasSelection() already gets
    // false.
    _selected_page = 0;
    _selected_id = 0;
    Q_EMIT selectionChanged();
}

// The frame where the annotation is now; it is let go of when it is gone.
void AnnotationEditor::showSelection()
{
    if (_selected_page <= 0)
        return;
    // Called to fill the cache: selected() does not read the page itself, and after a forget() it
    // would find nothing.
    annotationsOf(_selected_page);
    const PdfAnnotation current = selected();
    if (current.id == 0) {
        clearSelection();
        return;
    }
    if (AnnotationLayerItem *layer = _map.layer(_selected_page))
        layer->setSelection(current.rect, isResizable(current.type));
}

// All edits except deletion pass through here. The current state is fetched afresh as `before`,
// and with nothing selected its id is 0 and the tool is not called. That is why the setters can
// build `after` from selected() without checking first.
bool AnnotationEditor::changeSelected(const PdfAnnotation &after)
{
    const PdfAnnotation before = selected();
    if (before.id == 0)
        return false;
    QString error;
    if (!_tool.change(_selected_page, before, after, &error)) {
        reportFailure(error);
        // After a failed drag the frame still stands where the pointer left it; this puts it back
        // on the stored box.
        showSelection();
        return false;
    }
    return true;
}

bool AnnotationEditor::moveSelectedBy(const QPointF &delta)
{
    return changeSelected(moved(selected(), delta));
}

bool AnnotationEditor::resizeSelectedTo(const QRectF &box)
{
    const PdfAnnotation current = selected();
    if (!isResizable(current.type))
        return false;
    return changeSelected(resized(current, box));
}

bool AnnotationEditor::setSelectedColor(const QColor &color)
{
    PdfAnnotation after = selected();
    after.color = color;
    return changeSelected(after);
}

bool AnnotationEditor::setSelectedOpacity(double opacity)
{
    PdfAnnotation after = selected();
    // Values outside the range are clamped, so 1.4 is stored as 1.0 and -0.2 as 0.0.
    after.opacity = qBound(0.0, opacity, 1.0);
    return changeSelected(after);
}

bool AnnotationEditor::setSelectedContents(const QString &contents)
{
    PdfAnnotation after = selected();
    after.contents = contents;
    return changeSelected(after);
}

bool AnnotationEditor::editSelectedContents()
{
    const PdfAnnotation current = selected();
    if (!hasEditableText(current.type))
        return false;
    QInputDialog dialog(_parent_widget);
    dialog.setWindowTitle(current.type == QLatin1String("Text") ? QStringLiteral("Note")
                                                                : QStringLiteral("Free Text"));
    dialog.setLabelText(QStringLiteral("Text:"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
    dialog.setTextValue(current.contents);
    // Accepting an unchanged text counts as a cancel, which keeps an empty step out of Undo.
    if (UiPrompts::exec(&dialog) != QDialog::Accepted || dialog.textValue() == current.contents)
        return false;
    return setSelectedContents(dialog.textValue());
}

bool AnnotationEditor::deleteSelected()
{
    // Page and id are copied because clearSelection() sets both to 0.
    const int page = _selected_page;
    const int id = _selected_id;
    if (page <= 0)
        return false;
    // Letting go first means that an annotationsChanged for this page finds no selection to
    // redraw. If the removal fails, the annotation stays but is no longer selected.
    clearSelection();
    QString error;
    if (!_tool.remove(page, id, &error)) {
        reportFailure(error);
        return false;
    }
    return true;
}

// Adds nothing when there is no selection. The ticks show the state at the time of the call, so
// the menu has to be filled anew each time it opens.
void AnnotationEditor::fillMenu(QMenu *menu)
{
    const PdfAnnotation current = selected();
    if (current.id == 0)
        return;
    QMenu *colors = menu->addMenu(QStringLiteral("Colo&ur"));
    QList<AnnotationTool::Swatch> swatches = AnnotationTool::palette();
    swatches.append({QStringLiteral("Black"), QColor(0, 0, 0)});
    for (const AnnotationTool::Swatch &swatch : std::as_const(swatches)) {
        QAction *entry = colors->addAction(swatch.name);
        entry->setCheckable(true);
        // rgb() leaves alpha out, so an annotation's transparency does not keep its colour from
        // being ticked.
        entry->setChecked(current.color.isValid() && current.color.rgb() == swatch.color.rgb());
        // The slot captures a copy, since the swatch lies in a local list that is gone once this
        // method returns.
        const QColor color = swatch.color;
        connect(entry, &QAction::triggered, this, [this, color] { setSelectedColor(color); });
    }
    QMenu *opacity = menu->addMenu(QStringLiteral("&Opacity"));
    for (const double value : opacities()) {
        QAction *entry = opacity->addAction(QStringLiteral("%1%").arg(qRound(value * 100)));
        entry->setCheckable(true);
        // A tolerance, because a stored opacity may be rounded: 128/255 is about 0.502 and still
        // ticks 50%.
        entry->setChecked(std::abs(current.opacity - value) < 0.01);
        connect(entry, &QAction::triggered, this, [this, value] { setSelectedOpacity(value); });
    }
    if (hasEditableText(current.type)) {
        QAction *edit = menu->addAction(QStringLiteral("&Edit Text..."));
        connect(edit, &QAction::triggered, this, [this] { editSelectedContents(); });
    }
    menu->addSeparator();
    QAction *remove = menu->addAction(QStringLiteral("&Delete"));
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    connect(remove, &QAction::triggered, this, [this] { deleteSelected(); });
}

// Handles are compared in viewport pixels, so they are as easy to grab at any zoom. The first
// match wins, and as corners come first in handlePoints(), a corner beats a side on a box so small
// that they overlap.
int AnnotationEditor::handleAt(const QPoint &viewport_pos) const
{
    const PdfAnnotation current = selected();
    if (current.id == 0 || !isResizable(current.type))
        return -1;
    const QList<QPointF> handles = AnnotationLayerItem::handlePoints(current.rect);
    for (int i = 0; i < handles.size(); ++i) {
        QPointF shown;
        if (_map.viewportPosition(_selected_page, handles.at(i), &shown)
            && std::abs(shown.x() - viewport_pos.x()) <= HANDLE_REACH
            && std::abs(shown.y() - viewport_pos.y()) <= HANDLE_REACH)
            return i;
    }
    return -1;
}

// The box is worked out from the stored rect and the whole way since the press, not from the
// previous move, so errors do not add up. Off the page it returns the stored box unchanged.
QRectF AnnotationEditor::draggedBox(const QPoint &viewport_pos) const
{
    const QRectF box = selected().rect;
    QPointF point;
    if (!_map.pointOn(_selected_page, viewport_pos, &point))
        return box;
    const QPointF delta = point - _press_point;
    if (_drag == Drag::Move)
        return box.translated(delta);
    double left = box.left(), top = box.top(), right = box.right(), bottom = box.bottom();
    // Corners top-left, top-right, bottom-right, bottom-left; then the sides
    // top, right, bottom, left.
    static const bool moves_left[8] = {true, false, false, true, false, false, false, true};
    // The index is the handle number from handlePoints(), so the order there and in these four
    // tables must stay the same. Handle 0 moves left and top; handle 5 moves right alone.
    static const bool moves_top[8] = {true, true, false, false, true, false, false, false};
    static const bool moves_right[8] = {false, true, true, false, false, true, false, false};
    static const bool moves_bottom[8] = {false, false, true, true, false, false, true, false};
    // The dragged side stops MIN_SIDE short of the opposite one, so the box never flips. With left
    // 10 and right 50, a drag of +45 gives min(55, 46) = 46, a box 4 points wide.
    if (moves_left[_handle])
        left = qMin(left + delta.x(), right - MIN_SIDE);
    if (moves_top[_handle])
        top = qMin(top + delta.y(), bottom - MIN_SIDE);
    if (moves_right[_handle])
        right = qMax(right + delta.x(), left + MIN_SIDE);
    if (moves_bottom[_handle])
        bottom = qMax(bottom + delta.y(), top + MIN_SIDE);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool AnnotationEditor::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *viewport = _map.viewport();
    // While the note tool is switched on, or a page is being read, events pass through untouched.
    if (!viewport || !_session.isOpen() || _reading || _tool.noteAction()->isChecked())
        return QObject::eventFilter(watched, event);
    if (watched != viewport) {
        if (watched != viewport->parentWidget() || !hasSelection())
            return QObject::eventFilter(watched, event);
        // Delete and Esc are the selection's while there is one.
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Other keys go on to the view, which keeps scrolling and shortcuts working during a
            // selection.
            if (key->key() != Qt::Key_Delete && key->key() != Qt::Key_Escape)
                return false;
            // Accepting the override makes Qt deliver the key as a normal KeyPress, instead of
            // firing a shortcut bound to it elsewhere. The work is done when that KeyPress comes.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            if (key->key() == Qt::Key_Delete)
                deleteSelected();
            else
                clearSelection();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        return press(mouse->position().toPoint());
    }
    case QEvent::MouseMove:
        // Without a drag of its own the editor leaves the move to the viewport, for instance for
        // selecting text.
        if (_drag == Drag::None)
            return false;
        drag(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        if (_drag == Drag::None || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        release(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto [page, point] = _map.placeAt(mouse->position().toPoint());
        const PdfAnnotation *hit = page > 0 ? annotationAt(page, point) : nullptr;
        if (!hit)
            return false;
        // The double click is consumed for every kind of annotation, but the dialog opens just for
        // those with editable text.
        if (select(page, hit->id))
            editSelectedContents();
        return true;
    }
    case QEvent::ContextMenu: {
        const auto *menu_event = static_cast<QContextMenuEvent *>(event);
        return showMenu(menu_event->pos(), menu_event->globalPos());
    }
    case QEvent::ToolTip: {
        const auto *help = static_cast<QHelpEvent *>(event);
        return showToolTip(help->pos(), help->globalPos());
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool AnnotationEditor::press(const QPoint &pos)
{
    // Handles are tried before annotations, as they reach beyond the box and may lie over a
    // neighbour. Taking one keeps the present selection.
    _handle = handleAt(pos);
    if (_handle < 0) {
        const auto [page, point] = _map.placeAt(pos);
        const PdfAnnotation *hit = page > 0 ? annotationAt(page, point) : nullptr;
        if (!hit || !select(page, hit->id)) {
            // Off every annotation: the page's own click (text selection).
            clearSelection();
            return false;
        }
    }
    // Without a page point there is nothing to measure a drag from, so the press selects and
    // starts no drag.
    if (!_map.pointOn(_selected_page, pos, &_press_point))
        return true;
    _drag = _handle >= 0 ? Drag::Resize : Drag::Move;
    _press_pos = pos;
    _dragged = false;
    return true;
}

void AnnotationEditor::drag(const QPoint &pos)
{
    // The distance is the sum of both axes, so 2 across and 2 down already make a drag. Once set,
    // the flag stays for the rest of the drag, and the frame follows even close to the start.
    if ((pos - _press_pos).manhattanLength() >= CLICK_SLOP)
        _dragged = true;
    if (!_dragged)
        return;
    // A preview: just the frame moves here, and the annotation itself changes on release.
    if (AnnotationLayerItem *layer = _map.layer(_selected_page))
        layer->setSelection(draggedBox(pos), _drag == Drag::Resize || isResizable(selected().type));
}

void AnnotationEditor::release(const QPoint &pos)
{
    const Drag drag = _drag;
    // Ended before the change runs, so mouse moves arriving meanwhile are not taken as part of the
    // drag. _handle and _press_point stay set, as draggedBox() below still needs them.
    _drag = Drag::None;
    // Dragging away and back again cancels: a release 2 pixels from the press restores the frame
    // and makes no Undo step.
    if (!_dragged || (pos - _press_pos).manhattanLength() < CLICK_SLOP) {
        showSelection();
        return;
    }
    QPointF point;
    if (!_map.pointOn(_selected_page, pos, &point)) {
        showSelection();
        return;
    }
    // A move passes on the bare offset, so that quad points and strokes shift along with the box.
    if (drag == Drag::Move)
        moveSelectedBy(point - _press_point);
    else
        resizeSelectedTo(draggedBox(pos));
}

bool AnnotationEditor::showMenu(const QPoint &pos, const QPoint &global_pos)
{
    const auto [page, point] = _map.placeAt(pos);
    const PdfAnnotation *hit = page > 0 ? annotationAt(page, point) : nullptr;
    // The right click selects first, because fillMenu() and its actions work on the selection. Off
    // every annotation the event is left to the viewport.
    if (!hit || !select(page, hit->id))
        return false;
    QMenu menu(_map.viewport());
    fillMenu(&menu);
    // Blocks until the menu closes, so it can live on the stack. The event counts as handled even
    // if nothing was chosen.
    menu.exec(global_pos);
    return true;
}

bool AnnotationEditor::showToolTip(const QPoint &pos, const QPoint &global_pos)
{
    const auto [page, point] = _map.placeAt(pos);
    const PdfAnnotation *hit = page > 0 ? annotationAt(page, point) : nullptr;
    const QString text = hit ? toolTipText(*hit) : QString();
    // Without a text the event stays unhandled, and the viewport may show a tooltip of its own.
    if (text.isEmpty())
        return false;
    QToolTip::showText(global_pos, text, _map.viewport());
    return true;
}

void AnnotationEditor::reportFailure(const QString &error)
{
    _session.showStatus(QStringLiteral("Cannot change the annotation: %1").arg(error));
}
