#include "SearchResultDelegate.h"

#include "SearchResultsModel.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace {
QFont smallFont(const QFont &font)
{
    QFont small = font;
    if (font.pointSizeF() > 0)
        small.setPointSizeF(font.pointSizeF() * 0.85);
    else if (font.pixelSize() > 0)
        small.setPixelSize(std::max(1, font.pixelSize() * 85 / 100));
    return small;
}
} // namespace

void SearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorRole text_role = selected ? QPalette::HighlightedText : QPalette::Text;
    const QRect area = option.rect.adjusted(PADDING, PADDING, -PADDING, -PADDING);
    const QFontMetrics plain_metrics(option.font);
    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics bold_metrics(bold);

    painter->save();
    const QFont small = smallFont(option.font);
    painter->setFont(small);
    QColor name_color = option.palette.color(QPalette::Active, text_role);
    if (!selected)
        name_color.setAlphaF(0.65f);
    painter->setPen(name_color);
    const QRect name_line(area.left(), area.top(), area.width(), QFontMetrics(small).height());
    painter->drawText(name_line, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(small).elidedText(index.data(SearchResultsModel::PageNameRole).toString(),
                                                     Qt::ElideRight, area.width()));

    const QString before = index.data(SearchResultsModel::BeforeRole).toString();
    const QString hit = index.data(SearchResultsModel::HitRole).toString();
    const QString after = index.data(SearchResultsModel::AfterRole).toString();
    const QRect line(area.left(), name_line.bottom() + 2, area.width(), plain_metrics.height());
    painter->setPen(option.palette.color(QPalette::Active, text_role));
    // The hit stays in sight: the context before it takes up to a third.
    const QString shown_hit = bold_metrics.elidedText(hit, Qt::ElideRight, area.width());
    const int hit_width = bold_metrics.horizontalAdvance(shown_hit);
    const int room = std::max(0, area.width() - hit_width);
    const QString shown_before = plain_metrics.elidedText(before, Qt::ElideLeft, std::min(room, area.width() / 3));
    const int before_width = plain_metrics.horizontalAdvance(shown_before);
    const QString shown_after =
        plain_metrics.elidedText(after, Qt::ElideRight, std::max(0, room - before_width));
    int x = line.left();
    painter->setFont(option.font);
    painter->drawText(QRect(x, line.top(), before_width, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      shown_before);
    x += before_width;
    painter->setFont(bold);
    painter->drawText(QRect(x, line.top(), hit_width, line.height()), Qt::AlignLeft | Qt::AlignVCenter, shown_hit);
    x += hit_width;
    painter->setFont(option.font);
    painter->drawText(QRect(x, line.top(), line.right() - x + 1, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      shown_after);
    painter->restore();
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QFont small = smallFont(option.font);
    const int height = QFontMetrics(small).height() + 2 + QFontMetrics(option.font).height() + 2 * PADDING;
    return QSize(200, height);
}
