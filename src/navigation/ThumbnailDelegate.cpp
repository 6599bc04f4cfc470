#include "ThumbnailDelegate.h"

#include "ThumbnailModel.h"
#include "ThumbnailRenderer.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {
constexpr int PADDING = 8;
constexpr int NUMBER_HEIGHT = 18;
constexpr int FRAME = 3;

// A frame `width` pixels wide just inside `rect`.
void drawOutline(QPainter *painter, const QRect &rect, int width, const QColor &colour)
{
    painter->fillRect(rect.left(), rect.top(), rect.width(), width, colour);
    painter->fillRect(rect.left(), rect.bottom() - width + 1, rect.width(), width, colour);
    painter->fillRect(rect.left(), rect.top() + width, width, rect.height() - 2 * width, colour);
    painter->fillRect(rect.right() - width + 1, rect.top() + width, width, rect.height() - 2 * width, colour);
}
} // namespace

ThumbnailDelegate::ThumbnailDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    _colors = Colors{Qt::black, QColor(0x25, 0x63, 0xEB), QColor(0xCB, 0xD5, 0xE1), Qt::white,
                     QColor(0xE2, 0xE8, 0xF0)};
}

void ThumbnailDelegate::setPageAspect(double aspect)
{
    // Very tall or wide pages are shown within a sensible box.
    _aspect = qBound(0.25, aspect, 4.0);
}

QSize ThumbnailDelegate::boxSize() const
{
    const int width = ThumbnailRenderer::THUMBNAIL_WIDTH;
    return QSize(width, qRound(width * qMin(_aspect, 2.0)));
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const QSize box = boxSize();
    return QSize(box.width() + 2 * PADDING, box.height() + NUMBER_HEIGHT + 2 * PADDING);
}

// The image keeps its own proportions inside the box.
QRect ThumbnailDelegate::pageRect(const QRect &cell, const QPixmap &image) const
{
    const QSize box = boxSize();
    QSize shown = box;
    if (!image.isNull() && image.width() > 1) {
        const QSizeF logical = image.deviceIndependentSize();
        // Made for the box, the image is drawn as it is: rounding its edges
        // may have added a pixel, and scaling it for that on every paint
        // costs more than the rest of the cell.
        const bool fits = logical.width() <= box.width() + 1 && logical.height() <= box.height() + 1;
        const bool fills = std::abs(logical.width() - box.width()) <= 1 || std::abs(logical.height() - box.height()) <= 1;
        const bool made_for_box = fits && fills;
        shown = made_for_box ? logical.toSize() : logical.scaled(QSizeF(box), Qt::KeepAspectRatio).toSize();
    }
    return QRect(cell.left() + (cell.width() - shown.width()) / 2,
                 cell.top() + PADDING + (box.height() - shown.height()) / 2, shown.width(), shown.height());
}

QRegion ThumbnailDelegate::markArea(const QRect &cell, const QModelIndex &index) const
{
    // The page's border stays: the frame goes around it.
    const QRect inside = pageRect(cell, index.data(Qt::DecorationRole).value<QPixmap>()).adjusted(1, 1, -1, -1);
    return QRegion(cell).subtracted(inside);
}

void ThumbnailDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    painter->save();
    const bool current = index.data(ThumbnailModel::CurrentPageRole).toBool();
    const QRect cell = option.rect;
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(cell, _colors.hover);

    const QPixmap image = index.data(Qt::DecorationRole).value<QPixmap>();
    const QSize box = boxSize();
    const QRect page = pageRect(cell, image);
    if (!image.isNull() && image.width() > 1) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(page, image);
    }
    else
        painter->fillRect(page, _colors.placeholder);
    // Outlines are filled strips: a stroked frame goes through the stroker.
    drawOutline(painter, page, 1, _colors.page_border);
    if (current)
        drawOutline(painter, page.adjusted(-FRAME, -FRAME, FRAME, FRAME), FRAME, _colors.accent);

    QFont font = option.font;
    font.setBold(current);
    painter->setFont(font);
    painter->setPen(current ? _colors.accent : _colors.text);
    const QRect number(cell.left(), cell.top() + PADDING + box.height() + 2, cell.width(), NUMBER_HEIGHT);
    painter->drawText(number, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
}
