#pragma once

#include "AnnotationPageMap.h"
#include "InkStroke.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

class AnnotationTool;
class DocumentSession;
class QAction;
class QActionGroup;
class QWidget;

// Drawing on the page: Free Text (a box dragged out, then its text asked
// for), Freehand (ink, one stroke a drag, with the mouse or a pen),
// Rectangle and Ellipse (a box dragged out; a click makes one of a
// standard size). A tool stays on until it is switched off, another is
// chosen or Esc is pressed; at most one tool (the Note tool among them) is
// on at a time. What is drawn becomes an annotation through the
// annotation tool, in its colour for that kind, and can be undone there.
class AnnotationShapeTool : public QObject
{
    Q_OBJECT

public:
    // The annotation types of the tools, in the toolbar's order.
    static QStringList types();
    // Size of the box a click (without a drag) makes, in points.
    static QSizeF defaultBoxSize(const QString &type);

    AnnotationShapeTool(DocumentSession &session, AnnotationTool &tool, QWidget *parent_widget,
                        QObject *parent = nullptr);

    void attachTo(QWidget *viewport, AnnotationPageMap::PageLocator locator);

    // The checkable command of the tool for `type` ("FreeText", "Ink",
    // "Square", "Circle").
    QAction *actionFor(const QString &type) const;
    // The type of the tool that is on; empty when none is.
    QString activeType() const;

    // What a finished gesture makes, on `page` (1-based), in page points.
    bool addBox(int page, const QString &type, const QRectF &box);
    bool addInk(int page, const QList<QPointF> &stroke);
    // Asks for the text, then puts it in `box`; false when cancelled.
    bool addFreeText(int page, const QRectF &box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool press(const QPoint &pos);
    void drag(const QPoint &pos);
    void release(const QPoint &pos);
    void cancelGesture();
    void reportFailure(const QString &error);

    DocumentSession &_session;
    AnnotationTool &_tool;
    QWidget *_parent_widget;
    AnnotationPageMap _map;
    QActionGroup *_group;
    QList<QAction *> _actions;

    // The gesture under way.
    int _page = 0;
    QPointF _start;
    QPoint _start_pos;
    QRectF _box;
    InkStroke _stroke;
};
