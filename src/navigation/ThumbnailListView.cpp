#include "ThumbnailListView.h"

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
    // Hidden, the item view scrolls to the current row when shown.
    if (!isVisible()) {
        setCurrentIndex(index);
        return;
    }
    // The item view would scroll the current row just into sight, which
    // moves (and repaints) the whole list on every turn.
    setAutoScroll(false);
    setCurrentIndex(index);
    setAutoScroll(true);
    const QRect row = visualRect(index);
    const QRect area = viewport()->rect();
    if (!area.contains(row))
        scrollTo(index, row.top() > area.top() ? PositionAtTop : PositionAtBottom);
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
