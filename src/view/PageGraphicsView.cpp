#include "PageGraphicsView.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

PageGraphicsView::PageGraphicsView(QGraphicsScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent)
    , _document_bar(new QScrollBar(Qt::Vertical, this))
{
    _document_bar->hide();
    // The viewport paints every pixel itself, so nothing beneath it (the
    // window's background, its own) is painted first on every frame.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void PageGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    // Around the pages, the colour the viewport's style gives it.
    painter->fillRect(rect, viewport()->palette().brush(viewport()->backgroundRole()));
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
