#pragma once

#include <QList>
#include <QPointer>
#include <QToolBar>

class AnnotationShapeTool;
class AnnotationTool;
class QAction;
class QToolButton;

// The Annotate toolbar: Highlight, Underline, Strike Out, Note, Free Text,
// Freehand, Rectangle and Ellipse, each with a small palette of colours in
// its menu (the colour new annotations of that kind take), for the tools
// of the document in front. Hidden until shown from View > Annotation
// Toolbar (F6); the window keeps whether it is shown with its layout.
class AnnotationToolbar : public QToolBar
{
    Q_OBJECT

public:
    explicit AnnotationToolbar(QWidget *parent = nullptr);

    // The buttons work these tools (those of another document from now
    // on); null leaves the toolbar without buttons.
    void setTools(AnnotationTool *tool, AnnotationShapeTool *shapes);

    // The annotation types of the buttons, in order.
    static QStringList types();
    // The View menu's entry that shows and hides the toolbar.
    QAction *showAction() const { return toggleViewAction(); }
    QToolButton *buttonFor(const QString &type) const;

private:
    void addButton(const QString &type, QAction *action);

    QPointer<AnnotationTool> _tool;
    QList<QPointer<QToolButton>> _buttons;
};
