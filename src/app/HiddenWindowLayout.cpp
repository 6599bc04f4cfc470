/*
 * Walks a hidden window's widget tree from the top down: each widget is polished, its layout
 * activated and its owed resize event delivered before its children are visited, as their sizes
 * follow from it.
 */
#include "HiddenWindowLayout.h"

#include <QCoreApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QWidget>

void HiddenWindowLayout::settle(QWidget &window)
{
    if (window.isVisible())
        return;
    settle_widget(window);
}

void HiddenWindowLayout::settle_widget(QWidget &widget)
{
    widget.ensurePolished();
    if (QLayout *layout = widget.layout())
        layout->activate();
    // Scroll areas place their viewport and bars only on a resize event.
    if (widget.testAttribute(Qt::WA_PendingResizeEvent)) {
        // Cleared here because the event is sent by hand: show() would otherwise deliver the same
        // resize again.
        widget.setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent resize(widget.size(), QSize());
        QCoreApplication::sendEvent(&widget, &resize);
    }
    for (QObject *child : widget.children()) {
        auto *child_widget = qobject_cast<QWidget *>(child);
        // Asks isHidden(), not isVisible(): under a window not yet shown no child is visible,
        // while isHidden() picks out those that will stay hidden.
        if (child_widget && !child_widget->isWindow() && !child_widget->isHidden())
            settle_widget(*child_widget);
    }
}
