#include "ThumbnailListView.h"

#include "ThumbnailDelegate.h"
#include "ThumbnailModel.h"

#include <QPaintEvent>
#include <QPainter>

ThumbnailListView::ThumbnailListView(QWidget *parent)
    : QListView(parent)
    , _background(palette().color(QPalette::Base))
{
    setUniformItemSizes(true);
    // A see-through viewport (as a style sheet makes it) is scrolled by
    // painting it and its parents again.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void ThumbnailListView::setBackground(const QColor &colour)
{
    _background = colour;
    viewport()->update();
}

void ThumbnailListView::follow(const QModelIndex &index)
{
    _followed = index;
    // Hidden, the item view scrolls to the current row when shown.
    if (!isVisible()) {
        setCurrentIndex(index);
        return;
    }
    // Shown, the list's own current row (where its arrow keys start)
    // follows the page only while the list has the focus, and catches up
    // when it gets it: moving it repaints both rows whole on every turn.
    if (hasFocus())
        makeFollowedCurrent();
    const QRect row = visualRect(index);
    const QRect area = viewport()->rect();
    if (!area.contains(row))
        scrollTo(index, row.top() > area.top() ? PositionAtTop : PositionAtBottom);
}

void ThumbnailListView::makeFollowedCurrent()
{
    if (!_followed.isValid() || _followed == currentIndex())
        return;
    // The item view would scroll the current row just into sight, which
    // moves (and repaints) the whole list on every turn.
    setAutoScroll(false);
    setCurrentIndex(_followed);
    setAutoScroll(true);
}

void ThumbnailListView::focusInEvent(QFocusEvent *event)
{
    makeFollowedCurrent();
    QListView::focusInEvent(event);
}

int ThumbnailListView::rowsInSight() const
{
    // Rows are all as high as the first; its laid-out place costs nothing,
    // where asking the delegate builds a styled option first.
    const int row_height = model() && model()->rowCount() > 0 ? visualRect(model()->index(0, 0)).height() : 0;
    return row_height > 0 ? qMax(1, viewport()->height() / row_height) : 1;
}

void ThumbnailListView::dataChanged(const QModelIndex &top_left, const QModelIndex &bottom_right,
                                    const QList<int> &roles)
{
    // The page mark moved: the pictures stay as they are.
    const auto *delegate = qobject_cast<ThumbnailDelegate *>(itemDelegate());
    if (delegate && roles == QList<int>{ThumbnailModel::CurrentPageRole}) {
        // Hidden, nothing is painted; asking a row for its picture's place
        // would have its thumbnail rendered.
        if (!isVisible())
            return;
        for (int row = top_left.row(); row <= bottom_right.row(); ++row) {
            const QModelIndex index = model()->index(row, 0);
            const QRect cell = visualRect(index);
            if (cell.intersects(viewport()->rect()))
                viewport()->update(delegate->markArea(cell, index));
        }
        return;
    }
    // QListView would schedule a layout of all rows; the item view itself
    // repaints just the changed ones.
    QAbstractItemView::dataChanged(top_left, bottom_right, roles);
}

void ThumbnailListView::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), _background);
    }
    QListView::paintEvent(event);
}
