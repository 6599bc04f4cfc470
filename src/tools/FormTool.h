#pragma once

#include "session/FormFields.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>

class DocumentSession;
class FormFieldTint;
class QFont;
class QKeyEvent;
class QWidget;

// Fills in the form fields of the session's document on the page itself.
// A click on a text or choice field puts an editor over it (a line or a
// text box with the field's font size and limits, a combo box, a list);
// a click on a check box or radio button toggles it; a reset button resets
// the form, and buttons that would submit it or run a script say so in the
// status bar instead. Tab and Shift+Tab go through the fields in the
// document's order, across pages, scrolling each into view; Space toggles,
// the arrows move in a radio group or a list, Enter leaves a one-line
// field and Esc ends editing and gives the keys back to the page. What is
// typed goes into the field when editing ends (and before every save).
// Editors follow the page through zoom, rotation, scrolling and layout.
class FormTool : public QObject
{
    Q_OBJECT

public:
    // Puts a change into the window's undo history: `apply(false)` takes
    // it back, `apply(true)` does it again.
    using StepRecorder = std::function<void(std::function<bool(bool forward, QString *error)> apply)>;

    explicit FormTool(DocumentSession &session, QObject *parent = nullptr);
    ~FormTool() override;

    // Works on the viewport of the session's display (registered by then).
    void attach();
    void setStepRecorder(StepRecorder recorder) { _recorder = std::move(recorder); }

    // A tint over every field on screen.
    void setHighlightFields(bool on);
    bool highlightsFields() const { return _highlight; }

    // The field in focus (editing or marked); invalid when none.
    FormFields::Place focusedField() const { return _focused; }
    // Scrolls the field into view and gives it the keys: an editor for text
    // and choice fields, a focus mark for the others. False for a field
    // that takes nothing.
    bool focusField(const FormFields::Place &place);
    // Ends editing (what was typed kept) and gives the keys to the page.
    void endEditing();
    // Tab and Shift+Tab.
    bool moveFocus(bool backwards);
    // What a click on the field does.
    bool activateField(const FormFields::Place &place);
    // The editor on screen, or null.
    QWidget *editor() const { return _editor; }
    // The field under a viewport position, or an invalid place.
    FormFields::Place fieldAt(const QPoint &viewport_pos) const;
    // Where a page rectangle (points) shows in the viewport; empty when not.
    QRectF shownRect(int page, const QRectF &points) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleViewportEvent(QEvent *event);
    bool handleEditorKey(QKeyEvent *event);
    bool handlePageKey(QKeyEvent *event);
    void createEditor(const PdfFormField &field);
    void dropEditor();
    void applyEditorFont(const QFont &font, bool required);
    void commitEditor();
    PdfFormValue editorValue(const PdfFormField &field) const;
    void noteTyping();
    void toggle(const FormFields::Place &place);
    void pressButton(const PdfFormField &field, const FormFields::Place &place);
    void moveInRadioGroup(bool backwards);
    void schedulePlacement();
    void placeOverlays();
    double pixelsPerPoint(int page, const QRectF &points) const;
    void on_fields_changed(const QList<FormFields::Change> &changes);
    void on_page_fields_read(int page);
    void report(const QString &text);

    DocumentSession &_session;
    FormFields &_fields;
    QPointer<QWidget> _viewport;
    QPointer<QWidget> _page_widget; // the view around the viewport, which has the page's keys
    FormFieldTint *_tint = nullptr;
    StepRecorder _recorder;
    bool _highlight = false;
    FormFields::Place _focused;
    QPointer<QWidget> _editor;
    int _editor_pixels = 0; // the size of the editor's text now
    bool _typed = false;      // the editor holds text not in the field yet
    bool _committing = false;
    bool _placement_pending = false;
    bool _scroll_pending = false; // the focused field is still to be scrolled into view
};
