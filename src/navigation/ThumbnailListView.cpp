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
