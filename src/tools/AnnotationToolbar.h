#pragma once

#include <QToolBar>

class AnnotationShapeTool;
class AnnotationTool;
class QAction;
class QToolButton;

// The Annotate toolbar: Highlight, Underline, Strike Out, Note, Free Text,
// Freehand, Rectangle and Ellipse, each with a small palette of colours in
// its menu (the colour new annotations of that kind take). Hidden until
// shown from View > Annotation Toolbar (F6); the window keeps whether it
// is shown with its layout.
class AnnotationToolbar : public QToolBar
{
    Q_OBJECT

public:
    AnnotationToolbar(AnnotationTool &tool, AnnotationShapeTool &shapes, QWidget *parent = nullptr);

    // The annotation types of the buttons, in order.
    static QStringList types();
    // The View menu's entry that shows and hides the toolbar.
    QAction *showAction() const { return toggleViewAction(); }
    QToolButton *buttonFor(const QString &type) const;

private:
    void addButton(const QString &type, QAction *action);

    AnnotationTool &_tool;
};
