/*
 * Adds, deletes and changes annotations in the session's document and keeps the undo history.
 * add(), remove() and change() each build a Step, run it through apply() and record it only if
 * that succeeded. undo() and redo() run the same apply() backward or forward and move the step
 * between `_done` and `_undone`. Engine work goes through runOnEngine(), which holds the
 * document's lock. Steps refer to annotations by page and number, so loading or closing a document
 * empties the history.
 */
#include "AnnotationTool.h"

#include "BackgroundTask.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "ui/UiPrompts.h"
#include "view/PageTextOverlay.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPolygonF>
#include <QWidget>

namespace {

const QString HIGHLIGHT = QStringLiteral("Highlight");
const QString UNDERLINE = QStringLiteral("Underline");
const QString STRIKE_OUT = QStringLiteral("StrikeOut");
// PDF calls the sticky note type "Text"; text typed straight onto the page is "FreeText".
const QString NOTE = QStringLiteral("Text");

// What re-creates an annotation read from the file (for Undo of a delete).
PdfNewAnnotation recreation(const PdfAnnotation &read)
{
    PdfNewAnnotation annotation;
    annotation.type = read.type;
    annotation.rect = read.rect;
    // An annotation without a colour leaves the field at its default. Alpha is set to full because
    // the opacity travels in a field of its own.
    if (read.color.isValid()) {
        annotation.color = read.color;
        annotation.color.setAlpha(255);
    }
    annotation.opacity = read.opacity;
    annotation.contents = read.contents;
    annotation.author = read.author;
    // Four points make one quad, and an incomplete group at the end is ignored: 10 points give two
    // quads and the last 2 are dropped. Each quad becomes its upright bounding rectangle, so a
    // slanted one comes back straight.
    for (int i = 0; i + 3 < read.quad_points.size(); i += 4)
        annotation.quads << QPolygonF(read.quad_points.mid(i, 4)).boundingRect();
    annotation.strokes = read.ink_list;
    return annotation;
}

} // namespace

// The order matters: colorFor() takes the first entry as the general default and the one at index
// 4 for shapes and ink.
QList<AnnotationTool::Swatch> AnnotationTool::palette()
{
    return {
        {QStringLiteral("Yellow"), QColor(255, 235, 59)},
        {QStringLiteral("Green"), QColor(118, 221, 118)},
        {QStringLiteral("Blue"), QColor(100, 181, 246)},
        {QStringLiteral("Pink"), QColor(244, 143, 177)},
        {QStringLiteral("Red"), QColor(229, 57, 53)},
    };
}

AnnotationTool::AnnotationTool(DocumentSession &session, PageTextOverlay *overlay, QWidget *parent_widget,
                               QObject *parent)
    : QObject(parent)
    , _session(session)
    , _overlay(overlay)
    , _parent_widget(parent_widget)
{
    // addAction() also appends to `_actions`, so the order of these calls is the order actions()
    // returns.
    _selection_actions << addAction(QStringLiteral("&Highlight"), QKeySequence(QStringLiteral("Ctrl+Alt+H")),
                                    [this] { markSelection(HIGHLIGHT); });
    _selection_actions << addAction(QStringLiteral("&Underline"), QKeySequence(QStringLiteral("Ctrl+Alt+U")),
                                    [this] { markSelection(UNDERLINE); });
    _selection_actions << addAction(QStringLiteral("Stri&ke Out"), QKeySequence(QStringLiteral("Ctrl+Alt+S")),
                                    [this] { markSelection(STRIKE_OUT); });
    // The action does nothing when triggered. Its checked state is what counts: eventFilter()
    // reads it at the next click.
    _note_action = addAction(QStringLiteral("Add &Note"), QKeySequence(QStringLiteral("Ctrl+Alt+N")), [] {});
    _note_action->setCheckable(true);
    _undo_action = addAction(QStringLiteral("&Undo"), QKeySequence::Undo, [this] { undo(); });
    _redo_action = addAction(QStringLiteral("&Redo"), QKeySequence(QStringLiteral("Ctrl+Shift+Z")), [this] { redo(); });
    // setShortcuts() replaces the single key given to addAction(), so that key is listed again
    // here.
    _redo_action->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    if (_overlay)
        connect(_overlay, &PageTextOverlay::selectionChanged, this, &AnnotationTool::updateActions);
    // Another document, or a new version of this one: steps of the old go.
    connect(&_session.document(), &PDFDocument::documentLoaded, this, [this] {
        _done.clear();
        _undone.clear();
        updateActions();
    });
    connect(&_session.document(), &PDFDocument::documentClosed, this, [this] {
        _done.clear();
        _undone.clear();
        // Only closing switches the Note tool off; after a load it stays as it was.
        _note_action->setChecked(false);
        updateActions();
    });
    updateActions();
}

QColor AnnotationTool::colorFor(const QString &type) const
{
    // Shapes and typed text stand out from the page; marks and notes are yellow.
    static const QHash<QString, QColor> defaults = {
        {QStringLiteral("FreeText"), QColor(0, 0, 0)},
        {QStringLiteral("Ink"), palette().at(4).color},
        {QStringLiteral("Square"), palette().at(4).color},
        {QStringLiteral("Circle"), palette().at(4).color},
    };
    // A colour that was set wins, then the default of the type, then the first of the palette.
    // With nothing set, "Ink" gives red and "Highlight" yellow.
    return _colors.value(type, defaults.value(type, palette().first().color));
}

void AnnotationTool::setColorFor(const QString &type, const QColor &color)
{
    _colors.insert(type, color);
}

// Reaches the three text markups only; notes, shapes, ink and free text keep their own colours.
void AnnotationTool::setColor(const QColor &color)
{
    for (const QString &type : {HIGHLIGHT, UNDERLINE, STRIKE_OUT})
        setColorFor(type, color);
}

// The tool is the parent of the action, so the action lives as long as the tool does.
QAction *AnnotationTool::addAction(const QString &text, const QKeySequence &keys, const std::function<void()> &run)
{
    auto *action = new QAction(text, this);
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, run);
    _actions << action;
    return action;
}

QList<QAction *> AnnotationTool::actions() const
{
    return _actions;
}

void AnnotationTool::fillMenu(QMenu *menu)
{
    for (QAction *action : _selection_actions)
        menu->addAction(action);
    QMenu *colors = menu->addMenu(QStringLiteral("Colo&ur"));
    for (const Swatch &swatch : palette()) {
        QAction *entry = colors->addAction(swatch.name);
        entry->setCheckable(true);
        // color() is the Highlight colour. If that was set to something outside the palette, no
        // entry is checked.
        entry->setChecked(swatch.color == color());
        // A copy for the lambda, which runs after the loop's swatch is gone. From here on in the
        // loop the name hides the color() method.
        const QColor color = swatch.color;
        connect(entry, &QAction::triggered, this, [this, color] { setColor(color); });
    }
}

void AnnotationTool::attachTo(QWidget *viewport, PageLocator locator)
{
    _viewport = viewport;
    _locator = std::move(locator);
    viewport->installEventFilter(this);
}

bool AnnotationTool::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _viewport || !_session.isOpen())
        return QObject::eventFilter(watched, event);
    // Without a selection the event goes on, so the view can handle the right click itself.
    if (event->type() == QEvent::ContextMenu && _overlay && _overlay->hasSelection()) {
        QMenu menu(_viewport);
        fillMenu(&menu);
        // exec() returns only when the menu has closed, so a menu on the stack lives long enough.
        menu.exec(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && _note_action->isChecked() && _locator) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const auto [page, point] = _locator(mouse->position().toPoint());
        // A click beside the pages leaves the Note tool on for another try.
        if (page <= 0)
            return false;
        // The tool serves one click, and goes off even if the text dialog is then cancelled.
        _note_action->setChecked(false);
        addNoteAt(page, point);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// The engine is used under the document's lock, on a thread of its own:
// a render may hold the lock for a while, and the window does not wait.
bool AnnotationTool::runOnEngine(const std::function<bool(PdfEngineDocument &, QString *)> &work, QString *error)
{
    PDFDocument &document = _session.document();
    bool done = false;
    QString failure;
    // `done` and `failure` are locals captured by reference and read right after the call, so this
    // relies on run() returning only when the lambda has finished. `work` runs off the window's
    // thread and must not touch widgets.
    BackgroundTask::run([&] {
        // Taken before the engine is fetched, so that fetching and using it happen under the same
        // lock.
        QMutexLocker locker(&document.engineLock());
        if (PdfEngineDocument *engine = document.engineDocument())
            done = work(*engine, &failure);
        else
            failure = QStringLiteral("No document is open");
    });
    // The caller's string is written only on failure; after a success it keeps its old content.
    if (!done && error)
        *error = failure;
    return done;
}

bool AnnotationTool::add(int page, const PdfNewAnnotation &annotation, int *id, QString *error)
{
    Step step;
    step.kind = Step::Kind::Added;
    step.page = page;
    step.annotation = annotation;
    // apply() takes the step by reference and fills in the number the engine gave, so both `*id`
    // and the recorded step carry it.
    if (!apply(step, true, error))
        return false;
    if (id)
        *id = step.id;
    record(step);
    return true;
}

bool AnnotationTool::readAnnotations(int page, QList<PdfAnnotation> *annotations, QString *error)
{
    return runOnEngine([&](PdfEngineDocument &engine, QString *failure) {
        // The engine counts pages from 0, the callers of this class from 1.
        return engine.pageAnnotations(page - 1, annotations, failure);
    }, error);
}

bool AnnotationTool::remove(int page, int id, QString *error)
{
    Step step;
    step.kind = Step::Kind::Deleted;
    step.page = page;
    step.id = id;
    // What it was, to bring it back on Undo.
    QList<PdfAnnotation> present;
    // A failed read stops the deletion, since without the old content Undo could not bring the
    // annotation back.
    if (!readAnnotations(page, &present, error))
        return false;
    for (const PdfAnnotation &read : present) {
        if (read.id == id)
            step.annotation = recreation(read);
    }
    if (!apply(step, true, error))
        return false;
    record(step);
    return true;
}

// Both states are kept whole, so undoing is the same engine call with `before` as the target. The
// number comes from `before`; the one in `after` is not looked at here.
bool AnnotationTool::change(int page, const PdfAnnotation &before, const PdfAnnotation &after, QString *error)
{
    Step step;
    step.kind = Step::Kind::Changed;
    step.page = page;
    step.id = before.id;
    step.before = before;
    step.after = after;
    if (!apply(step, true, error))
        return false;
    record(step);
    return true;
}

void AnnotationTool::record(const Step &step)
{
    _done << step;
    // A new step ends the old line of redo: after A and B, undoing B and then doing C leaves A and
    // C, and B cannot be redone.
    _undone.clear();
    afterChange(step.page);
}

// Say a highlight is added as 7, changed, then deleted. Undoing the deletion adds it again,
// perhaps as 9. The change and the addition still in `_done` must now say 9 too, or undoing them
// would ask the engine for a number that is gone.
void AnnotationTool::renumber(int page, int old_id, int new_id)
{
    // Both lists are searched, as steps about the annotation can lie on either side of the current
    // one. The step being applied was taken out of its list, so apply() sets its number itself.
    for (QList<Step> *steps : {&_done, &_undone}) {
        for (Step &step : *steps) {
            if (step.page == page && step.id == old_id)
                step.id = new_id;
        }
    }
}

// Forward does the step, backward takes it back; an annotation added again
// gets a new number, which every step about it then keeps.
bool AnnotationTool::apply(Step &step, bool forward, QString *error)
{
    // Another tool's step has no page or annotation here, so it must skip the page check below.
    if (step.other)
        return step.other(forward, error);
    if (!_session.isOpen() || step.page < 1 || step.page > _session.pageCount()) {
        if (error)
            *error = QStringLiteral("No such page");
        return false;
    }
    if (step.kind == Step::Kind::Changed) {
        // Forward and backward differ only in which state is written; the annotation keeps its
        // number.
        const PdfAnnotation &wanted = forward ? step.after : step.before;
        return runOnEngine([&](PdfEngineDocument &engine, QString *failure) {
            return engine.changeAnnotation(step.page - 1, step.id, wanted, failure);
        }, error);
    }
    // True for doing an addition and for undoing a deletion. The other two, undoing an addition
    // and redoing a deletion, both delete.
    const bool adding = (step.kind == Step::Kind::Added) == forward;
    if (adding) {
        int id = 0;
        const bool done = runOnEngine([&](PdfEngineDocument &engine, QString *failure) {
            return engine.addAnnotation(step.page - 1, step.annotation, &id, failure);
        }, error);
        if (done) {
            // A first addition still has number 0 and no other step knows it. Only an annotation
            // made again has an old number to replace.
            if (step.id > 0)
                renumber(step.page, step.id, id);
            step.id = id;
        }
        return done;
    }
    return runOnEngine([&](PdfEngineDocument &engine, QString *failure) {
        return engine.deleteAnnotation(step.page - 1, step.id, failure);
    }, error);
}

// The change has already been made by the caller, so `apply` is stored and not run now. The step's
// page stays 0, which afterChange() later takes as the sign that the other tool does its own
// drawing and counting.
void AnnotationTool::recordStep(std::function<bool(bool forward, QString *error)> apply)
{
    Step step;
    step.other = std::move(apply);
    _done << step;
    _undone.clear();
    updateActions();
}

bool AnnotationTool::undo()
{
    if (_done.isEmpty())
        return false;
    // Taken out as a copy, because apply() may write a new number into it.
    Step step = _done.takeLast();
    QString error;
    if (!apply(step, false, &error)) {
        reportFailure(error);
        return false;
    }
    // Pushed after apply(), so Redo works with the number the annotation has now.
    _undone << step;
    afterChange(step.page);
    return true;
}

bool AnnotationTool::redo()
{
    if (_undone.isEmpty())
        return false;
    Step step = _undone.takeLast();
    QString error;
    if (!apply(step, true, &error)) {
        reportFailure(error);
        return false;
    }
    _done << step;
    // The page is 0 for another tool's step, and then only the actions are refreshed.
    afterChange(step.page);
    return true;
}

void AnnotationTool::afterChange(int page)
{
    if (page <= 0) { // another tool's change: it drew and counted itself
        updateActions();
        return;
    }
    // MuPDF draws annotations into the page raster: the page renders anew.
    _session.renderScheduler().dropPage(page);
    // Undo and Redo pass here as well, so taking a step back is noted as a change too.
    _session.changes().noteChange();
    updateActions();
    // Sent last, so that listeners find the page dropped from the scheduler and the actions up to
    // date.
    Q_EMIT annotationsChanged(page);
}

PdfNewAnnotation AnnotationTool::markup(const QString &type) const
{
    PdfNewAnnotation annotation;
    annotation.type = type;
    annotation.color = colorFor(type);
    // Without an overlay there are no rectangles, which markSelection() takes as nothing to mark.
    annotation.quads = _overlay ? _overlay->selectionPageRects() : QList<QRectF>();
    return annotation;
}

bool AnnotationTool::markSelection(const QString &type)
{
    if (!_overlay || !_overlay->hasSelection() || _overlay->selectionPage() <= 0)
        return false;
    const int page = _overlay->selectionPage();
    const PdfNewAnnotation annotation = markup(type);
    if (annotation.quads.isEmpty())
        return false;
    QString error;
    if (!add(page, annotation, nullptr, &error)) {
        reportFailure(error);
        return false;
    }
    // Only after a success: if the engine refuses, the selection stays and the user can try again.
    _overlay->clearSelection();
    return true;
}

bool AnnotationTool::addNoteAt(int page, const QPointF &point)
{
    QInputDialog dialog(_parent_widget);
    dialog.setWindowTitle(QStringLiteral("Note"));
    dialog.setLabelText(QStringLiteral("Text of the note:"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
    // Accepting an empty text still makes a note, unlike free text, because the note's icon shows
    // on the page without any.
    if (UiPrompts::exec(&dialog) != QDialog::Accepted)
        return false;
    PdfNewAnnotation note;
    note.type = NOTE;
    note.color = colorFor(NOTE);
    // Only the position is given; the rectangle has no size of its own.
    note.rect = QRectF(point, QSizeF(0, 0));
    note.contents = dialog.textValue();
    QString error;
    if (!add(page, note, nullptr, &error)) {
        reportFailure(error);
        return false;
    }
    return true;
}

// Must run after each change to the history, the selection or the open document, as the actions do
// not follow these by themselves.
void AnnotationTool::updateActions()
{
    const bool open = _session.isOpen();
    // `open` comes first, so a selection left in the overlay cannot enable the markups when no
    // document is open.
    const bool selected = open && _overlay && _overlay->hasSelection();
    for (QAction *action : _selection_actions)
        action->setEnabled(selected);
    _note_action->setEnabled(open);
    _undo_action->setEnabled(open && canUndo());
    _redo_action->setEnabled(open && canRedo());
}

void AnnotationTool::reportFailure(const QString &error)
{
    _session.showStatus(QStringLiteral("Cannot annotate: %1").arg(error));
}
