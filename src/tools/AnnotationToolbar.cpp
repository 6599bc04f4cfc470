/*
 * Fills a toolbar with one button per annotation type, each tied to an action of the current tools
 * and carrying a menu of colour swatches. setTools empties the bar and refills it through
 * addButton; picking a swatch stores the colour in the AnnotationTool and repaints the action's
 * icon, which the button shows. The type string is the key throughout: it picks the caption, the
 * palette, the stored colour and the button's object name.
 */
#include "AnnotationToolbar.h"

#include "AnnotationShapeTool.h"
#include "AnnotationTool.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

QIcon swatchIcon(const QColor &color)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(90, 90, 90));
    painter.setBrush(color);
    // The outline adds a pixel to the rectangle's size, so 11 by 11 covers pixels 1 to 12 of 0 to
    // 13 and leaves one transparent pixel on each side.
    painter.drawRect(QRect(1, 1, 11, 11));
    return QIcon(pixmap);
}

// Marks and notes take the light colours; shapes and text black too.
QList<AnnotationTool::Swatch> swatchesFor(const QString &type)
{
    QList<AnnotationTool::Swatch> swatches = AnnotationTool::palette();
    if (AnnotationShapeTool::types().contains(type))
        swatches.append({QStringLiteral("Black"), QColor(0, 0, 0)});
    return swatches;
}

QString buttonText(const QString &type)
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("Highlight"), QStringLiteral("Highlight")},
        {QStringLiteral("Underline"), QStringLiteral("Underline")},
        {QStringLiteral("StrikeOut"), QStringLiteral("Strike Out")},
        {QStringLiteral("Text"), QStringLiteral("Note")},
        {QStringLiteral("FreeText"), QStringLiteral("Free Text")},
        {QStringLiteral("Ink"), QStringLiteral("Freehand")},
        {QStringLiteral("Square"), QStringLiteral("Rectangle")},
        {QStringLiteral("Circle"), QStringLiteral("Ellipse")},
    };
    return texts.value(type, type);
}

} // namespace

QStringList AnnotationToolbar::types()
{
    // The order matters: setTools pairs the first three entries with the markup actions by index.
    return QStringList{QStringLiteral("Highlight"), QStringLiteral("Underline"), QStringLiteral("StrikeOut"),
                       QStringLiteral("Text")}
           + AnnotationShapeTool::types();
}

AnnotationToolbar::AnnotationToolbar(QWidget *parent)
    : QToolBar(QStringLiteral("Annotate"), parent)
{
    setObjectName(QStringLiteral("annotation_toolbar"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction *show = toggleViewAction();
    show->setText(QStringLiteral("&Annotation Toolbar"));
    show->setShortcut(QKeySequence(Qt::Key_F6));
}

void AnnotationToolbar::setTools(AnnotationTool *tool, AnnotationShapeTool *shapes)
{
    // An empty button list goes on, so a call that came without shapes can be repeated with the
    // same tool.
    if (tool == _tool && !_buttons.isEmpty())
        return;
    clear();
    // A button that is already gone reads as null here, and deleting null does nothing. Each
    // button takes its menu, swatch entries and action group with it.
    for (const QPointer<QToolButton> &button : std::as_const(_buttons))
        delete button.data();
    _buttons.clear();
    _tool = tool;
    if (!tool || !shapes)
        return;
    // The markup commands are the tool's own (enabled with a selection).
    const QList<QAction *> markups = tool->actions().mid(0, 3);
    for (int i = 0; i < markups.size(); ++i)
        addButton(types().at(i), markups.at(i));
    addButton(QStringLiteral("Text"), tool->noteAction());
    addSeparator();
    for (const QString &type : AnnotationShapeTool::types())
        addButton(type, shapes->actionFor(type));
}

void AnnotationToolbar::addButton(const QString &type, QAction *action)
{
    auto *button = new QToolButton(this);
    button->setObjectName(type);
    // The button shows its action, which carries the kind's colour.
    action->setIconText(buttonText(type));
    action->setIcon(swatchIcon(_tool->colorFor(type)));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(button);
    auto *group = new QActionGroup(menu);
    for (const AnnotationTool::Swatch &swatch : swatchesFor(type)) {
        QAction *entry = menu->addAction(swatchIcon(swatch.color), swatch.name);
        entry->setCheckable(true);
        entry->setChecked(swatch.color == _tool->colorFor(type));
        group->addAction(entry);
        const QColor color = swatch.color;
        // The action is not the toolbar's own, so it is held by a guarded pointer and checked,
        // like the tool, before the colour is stored.
        connect(entry, &QAction::triggered, this, [this, type, color, shown = QPointer<QAction>(action)] {
            if (!_tool || !shown)
                return;
            _tool->setColorFor(type, color);
            shown->setIcon(swatchIcon(color));
        });
    }
    button->setMenu(menu);
    addWidget(button);
    _buttons.append(button);
}

QToolButton *AnnotationToolbar::buttonFor(const QString &type) const
{
    // Works because addButton uses the type as the object name; null when there is no such button.
    return findChild<QToolButton *>(type);
}
