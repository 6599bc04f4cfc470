#pragma once

#include <QObject>
#include <QPointF>

#include <optional>

class PageGraphicsView;
class PageStack;
class QKeyEvent;
class QTransform;
class QMouseEvent;
class QWheelEvent;

// Moves through the document in both modes: the page keys (PageDown and
// Space read on, PageUp and Shift+Space go back, Down and j, Up and k a
// line, Left and Right the previous and next page where the page does not
// scroll sideways, Home and End the first and last page), the wheel and the hand drag in continuous mode
// (which Qt's own scroll bars cannot carry there), and where a page
// turned to in single-page mode opens (its top, its bottom when reached by
// reading back, or a given point). Turning a page is the view's: it is
// asked for with `pageWanted`.
class PageScroller : public QObject
{
    Q_OBJECT

public:
    enum class Target { Keep, Top, Bottom, Point };

    // The view's page and page count when a key arrives.
    struct Position
    {
        int current = 1;
        int count = 1;
    };

    PageScroller(PageGraphicsView *view, PageStack *stack, QObject *parent = nullptr);

    // Handles a key pressed over the page; false for keys it leaves alone
    // (the arrows keep the graphics view's handling in single-page mode).
    bool handleKey(const QKeyEvent *event, Position position);
    // The page stack's modes: the wheel scrolls through the pages; one row
    // at a time, it turns at the row's edges as turnByWheelAtEdge does.
    void scrollByWheel(const QWheelEvent *event, Position position);
    // Single-page mode: a wheel notch on at the page's bottom edge turns to
    // the next page's top, back at the top edge to the previous page's
    // bottom, as PageDown and PageUp do; false where the page still
    // scrolls, which the graphics view does.
    bool turnByWheelAtEdge(const QWheelEvent *event, Position position);

    // Single-page mode: where to scroll once `page`'s image is shown.
    void aim(int page, Target target, const QPointF &point = QPointF());
    bool isAimedAt(int page) const { return _page == page; }
    void forgetAim();
    // Scrolls to the aim when `page`, the page just shown, is the page aimed
    // at; `points_to_scene` maps its page points into the scene.
    void applyAim(int page, const QTransform &points_to_scene);
    // The same on the page stack, whose rows are laid out at once: false
    // when `page` is not aimed at.
    bool applyAimOnStack(int page);

Q_SIGNALS:
    void pageWanted(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class KeyAction { None, ReadOn, ReadBack, LineDown, LineUp, PageBack, PageOn, First, Last };
    static KeyAction actionFor(const QKeyEvent *event);
    bool continuous() const;
    bool paged() const;
    bool atEdge(int direction) const;
    int pageAfterTurn(int step, Position position) const;
    void readOn(int direction, Position position);
    void turnPageFromEdge(int step, Target target, Position position);
    // Left and Right: the view's own sideways scroll while it has room that
    // way; false once it has none, and the page turns instead.
    bool canScrollSideways(int direction) const;
    void scrollContinuousByPage(int direction, int page_count);
    void scrollPointToTop(const QPointF &scene_point);
    void dragVertically(const QMouseEvent *event);

    PageGraphicsView *_view;
    PageStack *_stack;
    Target _target = Target::Keep;
    int _page = 0;
    QPointF _point; // page points, for Target::Point
    // Where the pointer was at the last step of a hand drag, or none.
    std::optional<QPointF> _drag_from;
    // Wheel turned against a page edge so far, in eighths of a degree: a
    // touchpad's small steps add up to a notch before the page turns.
    int _wheel_at_edge = 0;
};
