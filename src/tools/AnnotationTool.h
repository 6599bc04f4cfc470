#pragma once

#include "core/PdfEngine.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>

#include <functional>
#include <utility>

class DocumentSession;
class PageTextOverlay;
class QAction;
class QMenu;
class QWidget;

// Marks up the session's document: Highlight, Underline and Strike Out on
// the text selection, and a Note wherever the user clicks with the Note
// tool on. Every change is a real annotation in the document (the page is
// rendered again with it) and counts as an unsaved change; Undo and Redo
// take back and repeat additions and deletions.
class AnnotationTool : public QObject
{
    Q_OBJECT

public:
    // The page (1-based, 0: none) and point (page points) under a viewport
    // position of the page view.
    using PageLocator = std::function<std::pair<int, QPointF>(const QPoint &viewport_pos)>;

    struct Swatch
    {
        QString name;
        QColor color;
    };
    // The colours offered; the first is the default.
    static QList<Swatch> palette();

    AnnotationTool(DocumentSession &session, PageTextOverlay *overlay, QWidget *parent_widget,
                   QObject *parent = nullptr);

    // Clicks on `viewport` place notes while the Note tool is on; a right
    // click on a selection offers the markups.
    void attachTo(QWidget *viewport, PageLocator locator);

    // Adds `annotation` to page `page` (1-based); `id` receives its number.
    // False with *error set when the engine could not.
    bool add(int page, const PdfNewAnnotation &annotation, int *id = nullptr, QString *error = nullptr);
    bool remove(int page, int id, QString *error = nullptr);
    // Gives annotation `before` of `page` the geometry, colour, opacity and
    // contents of `after` (PdfEngineDocument::changeAnnotation); Undo gives
    // it those of `before` again.
    bool change(int page, const PdfAnnotation &before, const PdfAnnotation &after, QString *error = nullptr);
    // The annotations of `page` (1-based) as the engine reads them now.
    bool readAnnotations(int page, QList<PdfAnnotation> *annotations, QString *error = nullptr);
    // Marks the selected text as `type` ("Highlight", "Underline",
    // "StrikeOut") in the current colour; false without a selection.
    bool markSelection(const QString &type);
    // Asks for the note's text, then adds it at `point` of `page`; false
    // when cancelled or it failed.
    bool addNoteAt(int page, const QPointF &point);

    // The colour the markups are made in; setting it sets all three.
    QColor color() const { return colorFor(QStringLiteral("Highlight")); }
    void setColor(const QColor &color);
    // The colour new annotations of `type` are made in.
    QColor colorFor(const QString &type) const;
    void setColorFor(const QString &type, const QColor &color);

    // A change another tool made (a form field's value) joins the same
    // history: `apply(false)` takes it back, `apply(true)` does it again.
    void recordStep(std::function<bool(bool forward, QString *error)> apply);

    bool canUndo() const { return !_done.isEmpty(); }
    bool canRedo() const { return !_undone.isEmpty(); }
    bool undo();
    bool redo();

    // The commands, for the window's menus: Highlight, Underline, Strike
    // Out, Note (checkable: the Note tool), Undo, Redo.
    QList<QAction *> actions() const;
    QAction *noteAction() const { return _note_action; }
    // The markups and the colours, as the selection's context menu shows them.
    void fillMenu(QMenu *menu);

Q_SIGNALS:
    // Page `page` (1-based) gained or lost an annotation.
    void annotationsChanged(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One addition, deletion or change, as Undo needs it to take it back.
    struct Step
    {
        enum class Kind { Added, Deleted, Changed };
        Kind kind = Kind::Added;
        int page = 0;
        int id = 0;
        PdfNewAnnotation annotation; // what an addition makes
        PdfAnnotation before;        // a change: from and to
        PdfAnnotation after;
        std::function<bool(bool forward, QString *error)> other; // another tool's change
    };

    bool runOnEngine(const std::function<bool(PdfEngineDocument &, QString *)> &work, QString *error);
    bool apply(Step &step, bool forward, QString *error);
    void record(const Step &step);
    // An annotation made again got a new number: the other steps follow it.
    void renumber(int page, int old_id, int new_id);
    void afterChange(int page);
    void updateActions();
    void reportFailure(const QString &error);
    QAction *addAction(const QString &text, const QKeySequence &keys, const std::function<void()> &run);
    PdfNewAnnotation markup(const QString &type) const;

    DocumentSession &_session;
    PageTextOverlay *_overlay;
    QWidget *_parent_widget;
    QWidget *_viewport = nullptr;
    PageLocator _locator;
    QHash<QString, QColor> _colors;
    QList<Step> _done;
    QList<Step> _undone;
    QList<QAction *> _actions;
    QAction *_note_action = nullptr;
    QAction *_undo_action = nullptr;
    QAction *_redo_action = nullptr;
    QList<QAction *> _selection_actions;
};
