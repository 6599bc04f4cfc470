/*
 * Turns clicks and keys on the page into work on form fields: a text or choice field gets a Qt
 * editor laid over it, while toggles and push buttons act at once with the keys left on the page.
 * The events of viewport, page widget and editor come in through eventFilter, and values go out
 * through FormFields::setValue. The shared state is the focused place, the editor and whether it
 * holds uncommitted typing; a commit has to come before the editor is dropped or the focus moves.
 * Overlays are placed afresh from the view after it paints.
 */
#include "FormTool.h"

#include "FormFieldTint.h"

#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "session/PageDisplay.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolTip>

#include <cmath>

namespace {

bool isToggle(PdfFieldKind kind)
{
    return kind == PdfFieldKind::CheckBox || kind == PdfFieldKind::RadioButton;
}

// Whether a field can hold the focus and be changed. focusField refuses the others, and
// moveInRadioGroup steps over them.
bool takesKeys(const PdfFormField &field)
{
    return field.id > 0 && !field.read_only && field.kind != PdfFieldKind::Signature
           && field.kind != PdfFieldKind::Unknown;
}

// The font of a field's text at the zoom on screen: its own size where it
// gives one, else one that fits the box.
QFont editorFont(const QFont &base, const PdfFormField &field, double pixels_per_point, double box_height)
{
    QFont font = base;
    // With no size of its own, a one-line field in a box 20 pixels high gets 12.4, rounded to 12
    // pixels; a multiline one at 2 pixels per point gets 24. The test is written as a negation so
    // that a NaN takes this way too.
    double pixels = field.font_size * pixels_per_point;
    if (!(pixels > 0))
        pixels = field.multiline ? 12 * pixels_per_point : box_height * 0.62;
    font.setPixelSize(qBound(4, int(std::lround(pixels)), 400));
    return font;
}

} // namespace

FormTool::FormTool(DocumentSession &session, QObject *parent)
    : QObject(parent)
    , _session(session)
    , _fields(session.formFields())
{
    connect(&_fields, &FormFields::changed, this, &FormTool::on_fields_changed);
    connect(&_fields, &FormFields::pageFieldsRead, this, &FormTool::on_page_fields_read);
    // Typing stays in the editor until it is committed, so it is handed to the form before the
    // document is saved.
    connect(&_session.changes(), &DocumentChanges::aboutToSave, this, &FormTool::commitEditor);
    // What was typed into a document that goes is asked about by the
    // unsaved-changes question before; here the editor only goes with it.
    connect(&_session.document(), &PDFDocument::documentClosed, this, [this] {
        dropEditor();
        _focused = {};
        schedulePlacement();
    });
}

FormTool::~FormTool()
{
    // The editor is a child of the viewport, not of this tool, and would otherwise stay on the
    // page after it.
    delete _editor;
}

// Hooks the tool into the page view. Until this has found a viewport, placement requests are
// dropped and no event arrives. Call it once: each call that finds a viewport makes another tint
// layer.
void FormTool::attach()
{
    PageDisplay *display = _session.display();
    QWidget *viewport = display ? display->pageViewport() : nullptr;
    if (!viewport)
        return;
    _viewport = viewport;
    _page_widget = viewport->parentWidget();
    _tint = new FormFieldTint(viewport);
    _tint->setGeometry(viewport->rect());
    _tint->show();
    viewport->installEventFilter(this);
    viewport->setMouseTracking(true);
    if (_page_widget)
        _page_widget->installEventFilter(this);
}

// Switches the tint and the red frames of required fields. Password dots stay either way, since
// placeOverlays keeps a mark for every masked value on screen.
void FormTool::setHighlightFields(bool on)
{
    _highlight = on;
    schedulePlacement();
}

// ---- events ------------------------------------------------------------------

bool FormTool::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _viewport)
        return handleViewportEvent(event);
    if (watched == _page_widget && event->type() == QEvent::KeyPress)
        return handlePageKey(static_cast<QKeyEvent *>(event));
    // In an editable combo box the keys go to its inner line edit, a child of the editor, so the
    // parent is compared as well.
    if (_editor && (watched == _editor || watched->parent() == _editor)) {
        if (event->type() == QEvent::KeyPress)
            return handleEditorKey(static_cast<QKeyEvent *>(event));
        // Tab would otherwise move the keys to the next widget of the window.
        if (event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Accepting the override makes Qt deliver Escape as a plain key press instead of
            // firing a window shortcut; handleEditorKey then ends the editing.
            if (key == Qt::Key_Escape) {
                event->accept();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

bool FormTool::handleViewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::Resize:
    case QEvent::Show:
        // Scrolling and zooming show up here as paints, so the overlays follow the page. The event
        // itself goes on to the viewport.
        schedulePlacement();
        return false;
    case QEvent::ToolTip: {
        const auto *help = static_cast<QHelpEvent *>(event);
        const FormFields::Place at = fieldAt(help->pos());
        const PdfFormField *field = _fields.field(at);
        if (!field)
            return false;
        QString tip = field->tooltip.isEmpty() ? field->name : field->tooltip;
        if (field->required)
            tip += QStringLiteral(" (required)");
        QToolTip::showText(help->globalPos(), tip, _viewport);
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !_session.isOpen())
            return false;
        const FormFields::Place at = fieldAt(mouse->position().toPoint());
        // A click beside the fields commits and closes the editor, yet returns false so that the
        // page still gets the press.
        if (!at.isValid()) {
            if (_editor || _focused.isValid())
                endEditing();
            return false;
        }
        // The press is taken even when the field refuses it, such as a read-only one, so the page
        // does not act on it as well.
        activateField(at);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // The second press of a double click comes as this event. Swallowing it keeps it from the
        // page, and a check box toggles once, not twice.
        return fieldAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isValid();
    default:
        return false;
    }
}

// Tab from the page enters the form at the current page.
bool FormTool::handlePageKey(QKeyEvent *event)
{
    if (!_session.isOpen() || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool tab = event->key() == Qt::Key_Tab;
    const bool backtab = event->key() == Qt::Key_Backtab;
    // Without an editor the page widget holds the keys, so those meant for the focused toggle or
    // button are picked out here. Anything not handled falls through to the Tab test.
    if (_focused.isValid() && !_editor) {
        // A check box, radio button or push button in focus.
        switch (event->key()) {
        case Qt::Key_Space:
            activateField(_focused);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: {
            const PdfFormField *field = _fields.field(_focused);
            // Arrows belong to radio groups only; on a check box or push button they go back to
            // the page.
            if (!field || field->kind != PdfFieldKind::RadioButton)
                return false;
            moveInRadioGroup(event->key() == Qt::Key_Left || event->key() == Qt::Key_Up);
            return true;
        }
        case Qt::Key_Escape:
            endEditing();
            return true;
        default:
            break;
        }
    }
    if (!tab && !backtab)
        return false;
    // Shift+Tab may come as Backtab or as Tab with Shift; both go backwards. When no field
    // follows, false lets Tab do its usual work in the window.
    return moveFocus(backtab || event->modifiers() & Qt::ShiftModifier);
}

bool FormTool::handleEditorKey(QKeyEvent *event)
{
    const PdfFormField *field = _fields.field(_focused);
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab is taken whether or not there is a next field, so the keys never slip out of the
        // editor to another widget.
        moveFocus(event->key() == Qt::Key_Backtab || event->modifiers() & Qt::ShiftModifier);
        return true;
    case Qt::Key_Escape:
        endEditing();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In a multiline text field Enter is a line break and goes to the editor; elsewhere it
        // commits and closes.
        if (field && field->multiline && field->kind == PdfFieldKind::Text)
            return false;
        if (qobject_cast<QComboBox *>(_editor.data()))
            commitEditor();
        endEditing();
        return true;
    default:
        return false;
    }
}

// ---- focus and editing ---------------------------------------------------------

FormFields::Place FormTool::fieldAt(const QPoint &viewport_pos) const
{
    PageDisplay *display = _session.display();
    if (!display)
        return {};
    const auto [page, point] = display->pageAtViewport(viewport_pos);
    if (page <= 0)
        return {};
    const QList<PdfFormField> fields = _fields.pageFields(page);
    // The last drawn is on top.
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        if (fields[i].id > 0 && fields[i].rect.contains(point))
            return {page, fields[i].id};
    }
    return {};
}

// What a click or Space does to a field. Read-only and signature fields only report in the status
// bar and return false before the focus is touched, so an editor open on another field stays open.
bool FormTool::activateField(const FormFields::Place &place)
{
    const PdfFormField *field = _fields.field(place);
    if (!field)
        return false;
    if (field->read_only) {
        report(QStringLiteral("The field \"%1\" is read-only").arg(field->name));
        return false;
    }
    if (field->kind == PdfFieldKind::Signature) {
        report(field->is_signed ? QStringLiteral("This field is signed; signatures are not checked here")
                                : QStringLiteral("Signature fields cannot be signed here"));
        return false;
    }
    if (isToggle(field->kind)) {
        focusField(place);
        toggle(place);
        return true;
    }
    if (field->kind == PdfFieldKind::PushButton) {
        // focusField commits an open editor first, which changes the form. The copy does not
        // depend on the field pointer surviving that, and a reset button then acts on a form that
        // already holds the typed text.
        const PdfFormField copy = *field;
        focusField(place);
        pressButton(copy, place);
        return true;
    }
    return focusField(place);
}

bool FormTool::focusField(const FormFields::Place &place)
{
    const PdfFormField *field = _fields.field(place);
    if (!field || !takesKeys(*field))
        return false;
    // A field already being edited keeps its editor, with its text and cursor, when it is
    // activated again.
    if (_focused == place && (_editor || isToggle(field->kind) || field->kind == PdfFieldKind::PushButton))
        return true;
    // Copied before the commit below changes the form, because the field is still needed for
    // scrolling and for the new editor.
    const PdfFormField copy = *field;
    // The order matters: the commit reads the old editor and writes to the old focused place.
    // Moving the focus first would put the typed text into the new field, and dropping the editor
    // first would lose it.
    commitEditor();
    dropEditor();
    _focused = place;
    if (PageDisplay *display = _session.display()) {
        // A negative x is also what a page not laid out in the view gives, so that page is turned
        // to before its field can be scrolled into sight.
        if (display->viewportPositionOf(place.page, copy.rect.topLeft()).x() < 0)
            display->goToPage(place.page);
        display->ensurePageRectVisible(place.page, copy.rect, 24);
    }
    // The page just turned to may not have its place yet, so placeOverlays scrolls once more as
    // soon as the field has a rectangle on screen.
    _scroll_pending = true;
    if (isToggle(copy.kind) || copy.kind == PdfFieldKind::PushButton) {
        // The keys stay with the page, which hands Space and the arrows here.
        if (_page_widget)
            _page_widget->setFocus(Qt::TabFocusReason);
    } else {
        createEditor(copy);
    }
    placeOverlays();
    return true;
}

// Goes to the field after or before the focused one in the order of FormFields::nextField, or
// starts from the current page when none is focused. Returns false when there is no such field.
bool FormTool::moveFocus(bool backwards)
{
    FormFields::Place from = _focused;
    if (!from.isValid())
        from.page = _session.currentPage();
    const FormFields::Place next = _fields.nextField(from, backwards);
    if (!next.isValid())
        return false;
    // With a single field to visit, the next one is the same again. focusField would return early
    // for it, so editing is ended first, which commits the value and opens a fresh editor.
    if (next == _focused) {
        endEditing();
        return focusField(next);
    }
    return focusField(next);
}

// Commits, closes the editor and clears the focus, in that order, since the commit needs both. The
// keys then return to the page.
void FormTool::endEditing()
{
    commitEditor();
    dropEditor();
    _focused = {};
    if (_page_widget)
        _page_widget->setFocus(Qt::OtherFocusReason);
    schedulePlacement();
}

// Builds the editor for a text or choice field as a child of the viewport; other kinds get none.
// The former editor must be gone by now, as focusField sees to. Multiline text and list selections
// are filled in before their signals are connected, so that loading the stored value does not
// count as typing.
void FormTool::createEditor(const PdfFormField &field)
{
    QWidget *editor = nullptr;
    switch (field.kind) {
    case PdfFieldKind::Text:
        if (field.multiline) {
            auto *text = new QPlainTextEdit(_viewport);
            text->setPlainText(field.value);
            text->setTabChangesFocus(true);
            const int limit = field.max_length > 0 ? field.max_length : PdfFormLimits::MAX_VALUE;
            connect(text, &QPlainTextEdit::textChanged, this, [this, text, limit] {
                // characterCount() includes the closing paragraph mark, hence the 1 taken off.
                // With a limit of 10, pasting up to 12 characters gives 13 - 1 = 12, and the text
                // is cut to 10. Setting it fires this signal again, but 10 is within the limit, so
                // it ends there.
                if (text->document()->characterCount() - 1 > limit) {
                    QTextCursor cursor = text->textCursor();
                    text->setPlainText(text->toPlainText().left(limit));
                    cursor.movePosition(QTextCursor::End);
                    text->setTextCursor(cursor);
                }
                noteTyping();
            });
            editor = text;
        } else {
            auto *line = new QLineEdit(_viewport);
            line->setMaxLength(field.max_length > 0 ? field.max_length : PdfFormLimits::MAX_VALUE);
            line->setText(field.value);
            if (field.password)
                line->setEchoMode(QLineEdit::Password);
            connect(line, &QLineEdit::textEdited, this, &FormTool::noteTyping);
            editor = line;
        }
        break;
    case PdfFieldKind::ComboBox: {
        auto *combo = new QComboBox(_viewport);
        combo->setEditable(field.editable);
        combo->addItems(field.options);
        // The stored choice is an export value while the list shows the option texts; the two
        // lists match by index. A value found in neither place gives -1, which leaves the combo
        // box without a current item.
        const qsizetype index = field.export_values.indexOf(field.selected.value(0));
        combo->setCurrentIndex(int(index));
        // An editable combo box may hold text of the user's own that is no option, so it is put
        // back as text.
        if (index < 0 && field.editable)
            combo->setEditText(field.value);
        if (field.editable) {
            combo->lineEdit()->installEventFilter(this);
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, &FormTool::noteTyping);
        }
        // A choice goes into the field at once.
        connect(combo, &QComboBox::activated, this, [this] {
            // Has to come before the commit, which returns at once while nothing is marked as
            // typed.
            noteTyping();
            commitEditor();
        });
        editor = combo;
        break;
    }
    case PdfFieldKind::ListBox: {
        auto *list = new QListWidget(_viewport);
        list->setSelectionMode(field.multi_select ? QAbstractItemView::ExtendedSelection
                                                  : QAbstractItemView::SingleSelection);
        list->addItems(field.options);
        for (int i = 0; i < list->count(); ++i) {
            // Rows follow the options, so the row number also finds the export value; editorValue
            // relies on the same match when reading back.
            if (field.selected.contains(field.export_values.value(i)))
                list->item(i)->setSelected(true);
        }
        connect(list, &QListWidget::itemSelectionChanged, this, [this] {
            noteTyping();
            commitEditor();
        });
        editor = list;
        break;
    }
    default:
        return;
    }
    editor->setObjectName(QStringLiteral("formFieldEditor"));
    editor->setToolTip(field.tooltip);
    // Makes applyEditorFont style the new editor even if its size equals that of the one before.
    _editor_pixels = 0;
    editor->installEventFilter(this);
    _editor = editor;
    _typed = false;
    // Placed while still hidden, so that it does not first appear in the corner of the viewport.
    placeOverlays();
    editor->show();
    editor->setFocus(Qt::TabFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
}

// The window's style sheet sets the size of every editor's text: the
// field's own size goes into the editor's style sheet, which comes last.
void FormTool::applyEditorFont(const QFont &font, bool required)
{
    // Placement runs after paints of the viewport; setting the style sheet each time would restyle
    // the editor for nothing.
    if (!_editor || font.pixelSize() == _editor_pixels)
        return;
    _editor_pixels = font.pixelSize();
    _editor->setFont(font);
    QString sheet = QStringLiteral("font-size: %1px;").arg(_editor_pixels);
    if (required)
        sheet += QStringLiteral(" border: 1px solid #dc2828;");
    _editor->setStyleSheet(sheet);
}

// Closes the editor without saving: text not committed before is gone.
void FormTool::dropEditor()
{
    if (!_editor)
        return;
    QWidget *editor = _editor;
    // Cleared before hiding, so events caused by the hiding no longer find an editor in
    // eventFilter.
    _editor = nullptr;
    _typed = false;
    editor->hide();
    // This may run from within the editor's own key event, for instance on Escape, so the widget
    // must live until the event loop takes over.
    editor->deleteLater();
}

void FormTool::noteTyping()
{
    // What is in the editor counts as a change already: closing asks.
    if (!_typed && !_committing)
        _session.changes().noteChange();
    _typed = !_committing;
}

PdfFormValue FormTool::editorValue(const PdfFormField &field) const
{
    // Starts from the field's present value, so parts the editor does not set are kept.
    PdfFormValue value = FormFields::valueOf(field);
    if (auto *line = qobject_cast<QLineEdit *>(_editor.data())) {
        value.text = line->text();
    } else if (auto *text = qobject_cast<QPlainTextEdit *>(_editor.data())) {
        value.text = text->toPlainText();
    } else if (auto *combo = qobject_cast<QComboBox *>(_editor.data())) {
        const int index = combo->currentIndex();
        // An editable combo box can keep its old index while other text is typed, so text and item
        // are compared. With options Red and Green exported as r and g, picking Green gives the
        // text Green and the selection g; typing Blue gives Blue for both.
        const bool typed = field.editable && combo->currentText() != combo->itemText(index);
        value.text = combo->currentText();
        value.selected = typed || index < 0 ? QStringList{combo->currentText()}
                                            : QStringList{field.export_values.value(index)};
    } else if (auto *list = qobject_cast<QListWidget *>(_editor.data())) {
        value.selected.clear();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->isSelected())
                value.selected << field.export_values.value(i);
        }
        // The first selected export value in row order, or an empty text when no row is selected.
        value.text = value.selected.value(0);
    }
    return value;
}

// Writes the editor's content to the focused field. It does nothing for an editor that was only
// visited, so moving through the form with Tab changes no values. The editor stays open.
void FormTool::commitEditor()
{
    if (!_editor || _committing || !_typed)
        return;
    const PdfFormField *field = _fields.field(_focused);
    if (!field)
        return;
    const PdfFormValue value = editorValue(*field);
    // setValue can send signals that lead back here; the flag stops a second commit from starting
    // inside the first.
    _committing = true;
    QString error;
    if (!_fields.setValue(_focused, value, &error))
        report(QStringLiteral("Cannot fill in the field: %1").arg(error));
    _committing = false;
    // Cleared after a failure too, so the refused value is not tried and reported again when the
    // editor closes.
    _typed = false;
}

void FormTool::toggle(const FormFields::Place &place)
{
    const PdfFormField *field = _fields.field(place);
    if (!field)
        return;
    PdfFormValue value = FormFields::valueOf(*field);
    // A radio button clicked is on; only a check box goes off by a click.
    value.checked = field->kind == PdfFieldKind::RadioButton || !field->isChecked();
    QString error;
    if (!_fields.setValue(place, value, &error))
        report(QStringLiteral("Cannot fill in the field: %1").arg(error));
}

// Of the button actions only a reset changes the form; the others just tell the user that nothing
// is sent or run.
void FormTool::pressButton(const PdfFormField &field, const FormFields::Place &place)
{
    QString error;
    switch (field.action) {
    case PdfButtonAction::ResetForm:
        if (_fields.resetForm(place, &error))
            report(QStringLiteral("The form was reset"));
        else
            report(QStringLiteral("Cannot reset the form: %1").arg(error));
        break;
    case PdfButtonAction::SubmitForm:
        report(QStringLiteral("This button submits the form; the reader does not send forms"));
        break;
    case PdfButtonAction::Script:
        report(QStringLiteral("This button runs a script; scripts are not run"));
        break;
    default:
        report(QStringLiteral("This button does nothing in this reader"));
        break;
    }
}

// Moves the focus to the neighbouring button of the group and switches it on. The group is made of
// the usable radio buttons with the same name on this page.
void FormTool::moveInRadioGroup(bool backwards)
{
    const PdfFormField *field = _fields.field(_focused);
    if (!field)
        return;
    const QString name = field->name;
    const QList<PdfFormField> fields = _fields.pageFields(_focused.page);
    QList<int> group;
    for (const PdfFormField &each : fields) {
        if (each.name == name && each.kind == PdfFieldKind::RadioButton && takesKeys(each))
            group << each.id;
    }
    const qsizetype at = group.indexOf(_focused.id);
    if (group.size() < 2 || at < 0)
        return;
    // Wraps round at both ends. Of three buttons, going back from the first gives (0 + 2) % 3 = 2,
    // and going on from the last (2 + 1) % 3 = 0. Adding size - 1 instead of taking off 1 keeps
    // the index from turning negative.
    const int next = group[(at + (backwards ? group.size() - 1 : 1)) % group.size()];
    const FormFields::Place place{_focused.page, next};
    focusField(place);
    toggle(place);
}

// ---- on screen -------------------------------------------------------------------

QRectF FormTool::shownRect(int page, const QRectF &points) const
{
    PageDisplay *display = _session.display();
    if (!display || points.isEmpty())
        return {};
    QPolygonF corners;
    for (const QPointF &corner : {points.topLeft(), points.topRight(), points.bottomLeft(), points.bottomRight()}) {
        const QPointF shown = display->viewportPositionOf(page, corner);
        // The view answers (-1, -1) for a spot it cannot place; one such corner makes the whole
        // rectangle unknown.
        if (shown.x() < 0 && shown.y() < 0 && shown == QPointF(-1, -1))
            return {};
        corners << shown;
    }
    return corners.boundingRect();
}

// Measures the zoom as the distance on screen between two spots 100 points apart: 150 pixels give
// 1.5. Using the length of the line keeps it right on a turned page. A display and a page in view
// are required, which placeOverlays has made sure of before calling.
double FormTool::pixelsPerPoint(int page, const QRectF &points) const
{
    PageDisplay *display = _session.display();
    const QPointF a = display->viewportPositionOf(page, points.topLeft());
    const QPointF b = display->viewportPositionOf(page, points.topLeft() + QPointF(100, 0));
    return std::hypot(b.x() - a.x(), b.y() - a.y()) / 100;
}

// Gathers the many requests of one round of events into a single placement, run from the event
// loop and so not inside the paint that asked for it.
void FormTool::schedulePlacement()
{
    if (_placement_pending || !_viewport)
        return;
    _placement_pending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so a request made during the placement starts another one.
        _placement_pending = false;
        placeOverlays();
    });
}

// Puts the editor over its field and the tint over the fields on screen,
// as the view shows them now.
void FormTool::placeOverlays()
{
    if (!_viewport || !_tint)
        return;
    _tint->setGeometry(_viewport->rect());
    // Raised before the editor is, so that the editor ends up above the tint.
    _tint->raise();
    PageDisplay *display = _session.display();
    QList<FormFieldTint::Mark> marks;
    if (display && _session.isOpen()) {
        const auto [first, last] = display->pagesInSight();
        for (int page = qMax(1, first); page <= last; ++page) {
            for (const PdfFormField &field : _fields.pageFields(page)) {
                // A password of 8 characters gives 8 dots; an empty one needs no cover.
                const int masked = field.password && !field.value.isEmpty() ? int(field.value.size()) : 0;
                if (!_highlight && !masked)
                    continue;
                const QRectF shown = shownRect(page, field.rect);
                if (!shown.isEmpty())
                    marks << FormFieldTint::Mark{shown, _highlight && field.required, _highlight, masked};
            }
        }
    }
    QRectF focus;
    if (const PdfFormField *field = _fields.field(_focused)) {
        const QRectF shown = shownRect(_focused.page, field->rect);
        // The second scroll asked for by focusField, done once. Clearing the flag leaves the user
        // free to scroll away afterwards.
        if (_scroll_pending && !shown.isEmpty()) {
            _scroll_pending = false;
            display->ensurePageRectVisible(_focused.page, field->rect, 24);
        }
        if (_editor) {
            if (shown.isEmpty()) {
                // Only hidden, not dropped: what was typed is still there when the field scrolls
                // back into sight.
                _editor->hide();
            } else {
                // Narrow boxes still take a readable line.
                QRectF box = shown;
                if (box.height() < 16)
                    box.setHeight(16);
                _editor->setGeometry(box.toAlignedRect());
                applyEditorFont(editorFont(_viewport->font(), *field, pixelsPerPoint(_focused.page, field->rect),
                                           shown.height()),
                                field->required);
                _editor->show();
                _editor->raise();
            }
        } else {
            // Only fields without an editor get the dotted frame; an open editor shows the focus
            // itself.
            focus = shown;
        }
    }
    _tint->setMarks(marks, focus);
}

void FormTool::on_fields_changed(const QList<FormFields::Change> &changes)
{
    if (!_recorder)
        return;
    FormFields *fields = &_fields;
    // Gives the recorder a step that can be run either way. It holds its own copy of the changes
    // and a pointer to the form fields instead of this tool, so the fields must outlive it.
    _recorder([fields, changes](bool forward, QString *error) { return fields->applyChanges(changes, forward, error); });
}

void FormTool::on_page_fields_read(int page)
{
    // When the page's fields were read anew and the focused one is no longer among them, there is
    // nothing to commit to, so the editor goes without a commit.
    if (page == _focused.page && !_fields.field(_focused)) {
        dropEditor();
        _focused = {};
    }
    schedulePlacement();
}

void FormTool::report(const QString &text)
{
    _session.showStatus(text);
}
