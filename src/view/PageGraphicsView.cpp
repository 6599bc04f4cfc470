#include "PageGraphicsView.h"

#include "PageSheetItem.h"

#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

PageGraphicsView::PageGraphicsView(QGraphicsScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent)
    , _document_bar(new QScrollBar(Qt::Vertical, this))
{
    _document_bar->hide();
    // The viewport paints every pixel itself, so nothing beneath it (the
    // window's background, its own) is painted first on every frame.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

namespace {
// A page that paints every pixel of its rectangle: its image has no
// transparency, and nothing makes it see-through.
bool coversItsRect(const QGraphicsItem *item)
{
    if (!item->isVisible() || item->effectiveOpacity() < 1.0 || item->graphicsEffect())
        return false;
    if (item->type() == PageSheetItem::Type)
        return static_cast<const PageSheetItem *>(item)->isOpaque();
    if (item->type() == QGraphicsPixmapItem::Type) {
        const QPixmap &image = static_cast<const QGraphicsPixmapItem *>(item)->pixmap();
        return !image.isNull() && !image.hasAlphaChannel();
    }
    return false;
}

// Whether `transform` keeps rectangles upright (a page turned by quarter turns).
bool keepsRectangles(const QTransform &transform)
{
    if (transform.type() == QTransform::TxProject)
        return false;
    return (qFuzzyIsNull(transform.m12()) && qFuzzyIsNull(transform.m21()))
        || (qFuzzyIsNull(transform.m11()) && qFuzzyIsNull(transform.m22()));
}

// The whole pixels inside `rect`.
QRect pixelsWithin(const QRectF &rect)
{
    const QPoint top_left(int(std::ceil(rect.left())), int(std::ceil(rect.top())));
    const QPoint bottom_right(int(std::floor(rect.right())) - 1, int(std::floor(rect.bottom())) - 1);
    return QRect(top_left, bottom_right);
}
} // namespace

// Around the pages, the colour the viewport's style gives it. Under a page
// nothing is filled: the page paints every pixel there itself, and at a
// fitted width it covers almost all of the view.
void PageGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    const QTransform to_device = painter->transform();
    QRegion around(to_device.mapRect(rect).toAlignedRect());
    if (keepsRectangles(to_device)) {
        for (const QGraphicsItem *item : scene()->items(rect, Qt::IntersectsItemBoundingRect)) {
            if (!item->parentItem() && coversItsRect(item) && keepsRectangles(item->sceneTransform()))
                around -= pixelsWithin(to_device.mapRect(item->sceneBoundingRect()));
        }
    }
    painter->save();
    painter->resetTransform();
    const QBrush brush = viewport()->palette().brush(viewport()->backgroundRole());
    for (const QRect &part : around)
        painter->fillRect(part, brush);
    painter->restore();
    QGraphicsView::drawBackground(painter, rect);
}

void PageGraphicsView::setDocumentScrollBarShown(bool shown)
{
    if (shown == _bar_shown)
        return;
    _bar_shown = shown;
    setViewportMargins(0, 0, shown ? _document_bar->sizeHint().width() : 0, 0);
    _document_bar->setVisible(shown);
    placeDocumentScrollBar();
}

void PageGraphicsView::placeDocumentScrollBar()
{
    if (!_bar_shown)
        return;
    const int width = _document_bar->sizeHint().width();
    const QRect frame = contentsRect();
    const QScrollBar *horizontal = horizontalScrollBar();
    const int below = horizontal->isVisible() ? horizontal->height() : 0;
    _document_bar->setGeometry(frame.right() - width + 1, frame.top(), width, frame.height() - below);
}

void PageGraphicsView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    placeDocumentScrollBar();
}

bool PageGraphicsView::viewportEvent(QEvent *event)
{
    const bool handled = QGraphicsView::viewportEvent(event);
    if (event->type() == QEvent::Resize) {
        placeDocumentScrollBar();
        Q_EMIT viewportResized();
    }
    return handled;
}
