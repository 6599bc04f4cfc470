#pragma once

#include <QObject>
#include <QPointF>

#include <optional>

class PageGraphicsView;
class PageStack;
class QMouseEvent;

// Pans the page view by dragging: with the middle button always, and with
// the left button while the Hand tool is on (text is then not selected).
// The page follows the pointer both ways, in either scrolling mode: Qt's
// own scroll bars carry the single page, the page stack the continuous
// pages up and down.
class PagePanner : public QObject
{
    Q_OBJECT

public:
    PagePanner(PageGraphicsView *view, PageStack *stack, QObject *parent = nullptr);

    void setHandTool(bool on);
    bool handTool() const { return _hand_tool; }
    bool isDragging() const { return _from.has_value(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool pans(Qt::MouseButton button) const;
    bool press(const QMouseEvent *event);
    bool move(const QMouseEvent *event);
    bool release(const QMouseEvent *event);
    void panBy(const QPointF &delta);
    void showHand(bool closed);

    PageGraphicsView *_view;
    QObject *_viewport; // the view's, where the pointer events arrive
    PageStack *_stack;
    bool _hand_tool = false;
    Qt::MouseButton _button = Qt::NoButton;
    // Where the pointer was at the drag's last step; none while not dragging.
    std::optional<QPointF> _from;
};
