/*
 * Turns mouse gestures on the page view into box, ink and free-text annotations. An event filter
 * on the viewport passes press, move and release on while one of the checkable actions is on, and
 * `_page` above 0 marks a gesture under way. What shows during the drag is only a sketch on the
 * page map's layer. On release the gesture is copied and cleared, then the result goes to
 * AnnotationTool, which writes it to the document and records it for Undo. Nothing can be drawn
 * until attachTo() has been called.
 */
#include "AnnotationShapeTool.h"

#include "AnnotationLayerItem.h"
#include "AnnotationTool.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "ui/UiPrompts.h"

#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

const QString FREE_TEXT = QStringLiteral("FreeText");
const QString INK = QStringLiteral("Ink");
const QString SQUARE = QStringLiteral("Square");
const QString CIRCLE = QStringLiteral("Circle");

// A press and release closer than this (viewport pixels) is a click.
constexpr int CLICK_SLOP = 4;

// Square has no test of its own: it reaches the rectangle at the end, as would an unknown type.
AnnotationLayerItem::Sketch sketchOf(const QString &type)
{
    if (type == INK)
        return AnnotationLayerItem::Sketch::Ink;
    if (type == CIRCLE)
        return AnnotationLayerItem::Sketch::Ellipse;
    if (type == FREE_TEXT)
        return AnnotationLayerItem::Sketch::TextBox;
    return AnnotationLayerItem::Sketch::Rectangle;
}

} // namespace

QStringList AnnotationShapeTool::types()
{
    // The constructor pairs this list with its menu texts by index, so both must keep the same
    // order and length.
    return {FREE_TEXT, INK, SQUARE, CIRCLE};
}

QSizeF AnnotationShapeTool::defaultBoxSize(const QString &type)
{
    return type == FREE_TEXT ? QSizeF(180, 40) : QSizeF(100, 70);
}

AnnotationShapeTool::AnnotationShapeTool(DocumentSession &session, AnnotationTool &tool, QWidget *parent_widget,
                                         QObject *parent)
    : QObject(parent)
    , _session(session)
    , _tool(tool)
    , _parent_widget(parent_widget)
    , _map(session)
    , _group(new QActionGroup(this))
{
    // ExclusiveOptional lets the user click the checked action again to switch it off, which a
    // plain exclusive group would not allow.
    _group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const QStringList texts = {QStringLiteral("Free &Text"), QStringLiteral("&Freehand"),
                               QStringLiteral("&Rectangle"), QStringLiteral("&Ellipse")};
    // For example, i = 1 gives the action "&Freehand" with "Ink" as its data; actionFor() and
    // activeType() read that data back.
    for (int i = 0; i < types().size(); ++i) {
        auto *action = new QAction(texts.at(i), this);
        action->setCheckable(true);
        action->setData(types().at(i));
        _group->addAction(action);
        _actions << action;
    }
    // One tool at a time, the Note tool among them.
    _group->addAction(_tool.noteAction());
    // Without this, choosing another tool in mid-drag would finish the old gesture as the new
    // type. setChecked() does not emit triggered, so code that unchecks an action itself also
    // calls cancelGesture().
    connect(_group, &QActionGroup::triggered, this, [this] { cancelGesture(); });
    // Runs on load as well as on close, because a gesture begun on the old pages must not end on
    // the new ones. A tool that is on stays on when another document is loaded, and goes off when
    // none is open.
    const auto update = [this] {
        const bool open = _session.isOpen();
        for (QAction *action : std::as_const(_actions)) {
            action->setEnabled(open);
            if (!open)
                action->setChecked(false);
        }
        cancelGesture();
    };
    connect(&_session.document(), &PDFDocument::documentLoaded, this, update);
    connect(&_session.document(), &PDFDocument::documentClosed, this, update);
    // Sets the starting state, since a document may or may not be open already.
    update();
}

// `viewport` must not be null: it is used here without a check.
void AnnotationShapeTool::attachTo(QWidget *viewport, AnnotationPageMap::PageLocator locator)
{
    _map.attach(viewport, std::move(locator));
    viewport->installEventFilter(this);
    // Keys go to the view around the viewport.
    if (viewport->parentWidget())
        viewport->parentWidget()->installEventFilter(this);
}

QAction *AnnotationShapeTool::actionFor(const QString &type) const
{
    for (QAction *action : _actions) {
        if (action->data().toString() == type)
            return action;
    }
    return nullptr;
}

// The Note action shares the group but is not in `_actions`, so this is empty while the Note tool
// is on and eventFilter() leaves those clicks alone.
QString AnnotationShapeTool::activeType() const
{
    for (QAction *action : _actions) {
        if (action->isChecked())
            return action->data().toString();
    }
    return QString();
}

bool AnnotationShapeTool::eventFilter(QObject *watched, QEvent *event)
{
    if (!_map.viewport() || !_session.isOpen() || activeType().isEmpty())
        return QObject::eventFilter(watched, event);
    // The filter also watches the view around the viewport, and only Esc is taken from there; its
    // other events pass through.
    if (watched != _map.viewport()) {
        if (watched == _map.viewport()->parentWidget() && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            cancelGesture();
            if (QAction *checked = _group->checkedAction())
                checked->setChecked(false);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Returning false hands the event on to the viewport, so other buttons keep their usual
        // effect.
        if (mouse->button() != Qt::LeftButton)
            return false;
        return press(mouse->position().toPoint());
    }
    case QEvent::MouseMove:
        // With no gesture under way, moves go on to the viewport as usual.
        if (_page <= 0)
            return false;
        drag(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        // Releasing another button during a drag does not end the gesture.
        if (_page <= 0 || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        release(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonDblClick:
        return true; // the second press of a quick double click starts nothing else
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool AnnotationShapeTool::press(const QPoint &pos)
{
    const auto [page, point] = _map.placeAt(pos);
    // A press beside the pages starts nothing, and `_page` stays as it was.
    if (page <= 0)
        return false;
    _page = page;
    _start = point;
    _start_pos = pos;
    _box = QRectF(point, QSizeF(0, 0));
    _stroke.start(point);
    if (AnnotationLayerItem *layer = _map.layer(page))
        layer->setSketch(sketchOf(activeType()), _box, _stroke.points(), _tool.colorFor(activeType()));
    return true;
}

void AnnotationShapeTool::drag(const QPoint &pos)
{
    // The point is worked out on the page of the press, even when the pointer has moved past its
    // edge or over another page.
    QPointF point;
    if (!_map.pointOn(_page, pos, &point))
        return;
    const QString type = activeType();
    if (type == INK)
        _stroke.extendTo(point);
    // Normalizing allows a drag in any direction: from (200, 100) to (150, 160) the box starts at
    // (150, 100) and is 50 wide and 60 high.
    _box = QRectF(_start, point).normalized();
    if (AnnotationLayerItem *layer = _map.layer(_page))
        layer->setSketch(sketchOf(type), _box, _stroke.points(), _tool.colorFor(type));
}

void AnnotationShapeTool::release(const QPoint &pos)
{
    // Stands in for the end point if the page is no longer on screen and pointOn() fails.
    QPointF point = _start;
    _map.pointOn(_page, pos, &point);
    const int page = _page;
    const QString type = activeType();
    // Manhattan length adds both directions: 2 right and 1 down is 3, a click; 2 right and 2 down
    // is 4, a drag.
    const bool clicked = (pos - _start_pos).manhattanLength() < CLICK_SLOP;
    _stroke.finish(point);
    const QList<QPointF> stroke = _stroke.points();
    QRectF box = QRectF(_start, point).normalized();
    // The standard box has its top-left corner at the press, not its centre.
    if (clicked)
        box = QRectF(_start, defaultBoxSize(type));
    // Must come after the copies above, since it resets `_page` and `_stroke`, and before the add
    // calls, since the free-text dialog runs its own event loop and must not find a gesture still
    // under way.
    cancelGesture();
    if (type == INK) {
        // Ink has no standard size to fall back on, so a click leaves nothing on the page.
        if (!clicked && stroke.size() >= 2)
            addInk(page, stroke);
    } else if (type == FREE_TEXT) {
        addFreeText(page, box);
    } else {
        addBox(page, type, box);
    }
}

void AnnotationShapeTool::cancelGesture()
{
    // existingLayer() is used rather than layer(), so that cancelling never creates a layer just
    // to clear it. With no gesture `_page` is 0 and this finds none.
    if (AnnotationLayerItem *layer = _map.existingLayer(_page))
        layer->clearSketch();
    _page = 0;
    _stroke = InkStroke();
}

// Can be called without a gesture, so the box is normalized here again. On failure the reason goes
// to the status line.
bool AnnotationShapeTool::addBox(int page, const QString &type, const QRectF &box)
{
    PdfNewAnnotation annotation;
    annotation.type = type;
    annotation.rect = box.normalized();
    annotation.color = _tool.colorFor(type);
    QString error;
    if (!_tool.add(page, annotation, nullptr, &error)) {
        reportFailure(error);
        return false;
    }
    return true;
}

bool AnnotationShapeTool::addInk(int page, const QList<QPointF> &stroke)
{
    PdfNewAnnotation annotation;
    annotation.type = INK;
    annotation.strokes = {stroke};
    annotation.color = _tool.colorFor(INK);
    QString error;
    if (!_tool.add(page, annotation, nullptr, &error)) {
        reportFailure(error);
        return false;
    }
    return true;
}

bool AnnotationShapeTool::addFreeText(int page, const QRectF &box)
{
    QInputDialog dialog(_parent_widget);
    dialog.setWindowTitle(QStringLiteral("Free Text"));
    dialog.setLabelText(QStringLiteral("Text on the page:"));
    dialog.setInputMode(QInputDialog::TextInput);
    // Gives an edit field of several lines, so the text may contain line breaks.
    dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
    // Accepting with no text counts as cancelling, because an empty text box would show nothing.
    // No failure is reported for it.
    if (UiPrompts::exec(&dialog) != QDialog::Accepted || dialog.textValue().isEmpty())
        return false;
    PdfNewAnnotation annotation;
    annotation.type = FREE_TEXT;
    annotation.rect = box.normalized();
    annotation.contents = dialog.textValue();
    annotation.color = _tool.colorFor(FREE_TEXT);
    QString error;
    if (!_tool.add(page, annotation, nullptr, &error)) {
        reportFailure(error);
        return false;
    }
    return true;
}

void AnnotationShapeTool::reportFailure(const QString &error)
{
    _session.showStatus(QStringLiteral("Cannot annotate: %1").arg(error));
}
