#pragma once

#include "AnnotationPageMap.h"
#include "core/PdfEngine.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRectF>

class AnnotationTool;
class DocumentSession;
class QMenu;
class QWidget;

// Editing the annotations on the pages, those made here and those the file
// had: a click on one selects it (a frame, with handles where it has a box
// that can be resized); a drag moves it, a drag on a handle resizes it;
// its colour, opacity and text change from its context menu (a double
// click edits a note's or free text's text), Delete deletes it and Esc
// lets go of it. Every change is one step of the annotation tool's Undo.
// Resting the pointer on an annotation with a text shows the text and its
// author.
class AnnotationEditor : public QObject
{
    Q_OBJECT

public:
    // Opacities the context menu offers.
    static QList<double> opacities();
    // Kinds whose box can be resized, and whose text can be edited.
    static bool isResizable(const QString &type);
    static bool hasEditableText(const QString &type);
    // `annotation` moved by `delta` points, or given the box `box`; its
    // geometry (box, quad points, strokes) goes along.
    static PdfAnnotation moved(const PdfAnnotation &annotation, const QPointF &delta);
    static PdfAnnotation resized(const PdfAnnotation &annotation, const QRectF &box);
    // What hovering over the annotation shows; empty when it has no text.
    static QString toolTipText(const PdfAnnotation &annotation);

    AnnotationEditor(DocumentSession &session, AnnotationTool &tool, QWidget *parent_widget,
                     QObject *parent = nullptr);

    void attachTo(QWidget *viewport, AnnotationPageMap::PageLocator locator);

    // The topmost annotation of `page` at `point` (page points), or null.
    const PdfAnnotation *annotationAt(int page, const QPointF &point);

    bool select(int page, int id);
    void clearSelection();
    bool hasSelection() const { return _selected_page > 0; }
    int selectedPage() const { return _selected_page; }
    // The selected annotation as read last; id 0 when none is selected.
    PdfAnnotation selected() const;

    // Changes of the selected annotation, each an undoable step; false
    // (with the reason shown) when nothing is selected or it failed.
    bool moveSelectedBy(const QPointF &delta);
    bool resizeSelectedTo(const QRectF &box);
    bool setSelectedColor(const QColor &color);
    bool setSelectedOpacity(double opacity);
    bool setSelectedContents(const QString &contents);
    // Asks for the new text; false when cancelled.
    bool editSelectedContents();
    bool deleteSelected();

    // Colour, opacity, Edit Text and Delete for the selected annotation.
    void fillMenu(QMenu *menu);

Q_SIGNALS:
    void selectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Drag { None, Move, Resize };

    const QList<PdfAnnotation> &annotationsOf(int page);
    void forget(int page);
    void forgetAll();
    bool changeSelected(const PdfAnnotation &after);
    void showSelection();
    // The handle of the selection under `viewport_pos` (0-7), or -1.
    int handleAt(const QPoint &viewport_pos) const;
    QRectF draggedBox(const QPoint &viewport_pos) const;
    bool press(const QPoint &pos);
    void drag(const QPoint &pos);
    void release(const QPoint &pos);
    bool showMenu(const QPoint &pos, const QPoint &global_pos);
    bool showToolTip(const QPoint &pos, const QPoint &global_pos);
    void reportFailure(const QString &error);

    DocumentSession &_session;
    AnnotationTool &_tool;
    QWidget *_parent_widget;
    AnnotationPageMap _map;
    QHash<int, QList<PdfAnnotation>> _pages; // annotations read, by page
    bool _reading = false;

    int _selected_page = 0;
    int _selected_id = 0;

    Drag _drag = Drag::None;
    int _handle = -1;
    QPoint _press_pos;
    QPointF _press_point;
    bool _dragged = false;
};
