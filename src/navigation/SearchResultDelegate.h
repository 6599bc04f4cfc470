#pragma once

#include <QStyledItemDelegate>

// Draws a search hit as two lines: its page, then its context with the hit
// in bold, the text before it cut at the left and the text after at the
// right so that the hit always shows.
class SearchResultDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int PADDING = 4;
};
