#include "SyncTexHighlight.h"

#include "view/PDFView.h"

#include <QGraphicsItem>
#include <QPainter>

namespace {
// Tinted boxes in the coordinates of the page item it lies on.
class BoxTint : public QGraphicsObject
{
public:
    BoxTint(const QList<QRectF> &boxes, QGraphicsItem *page_item)
        : QGraphicsObject(page_item)
        , _boxes(boxes)
    {
        for (const QRectF &box : _boxes)
            _bounds |= box;
        _bounds.adjust(-2, -2, 2, 2);
        setZValue(1000);
        setAcceptedMouseButtons(Qt::NoButton);
    }
    QRectF boundingRect() const override { return _bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(230, 140, 0, 220), 1.5));
        painter->setBrush(QColor(255, 200, 0, 90));
        for (const QRectF &box : _boxes)
            painter->drawRoundedRect(box, 2, 2);
    }

private:
    QList<QRectF> _boxes;
    QRectF _bounds;
};
} // namespace

SyncTexHighlight::SyncTexHighlight(PDFView &view, QObject *parent)
    : QObject(parent)
    , _view(view)
{
    _hide.setSingleShot(true);
    _hide.setInterval(SHOWN_MS);
    connect(&_hide, &QTimer::timeout, this, &SyncTexHighlight::clear);
    // Not every way a page reaches the screen reports it (an image from the
    // cache): look again now and then until it is there.
    _retry.setInterval(RETRY_MS);
    connect(&_retry, &QTimer::timeout, this, [this] { place(); });
    connect(&_view, &PDFView::pageImageShown, this, &SyncTexHighlight::on_page_image_shown);
}

SyncTexHighlight::~SyncTexHighlight() { clear(); }

void SyncTexHighlight::show(int page, const QList<QRectF> &boxes)
{
    clear();
    if (boxes.isEmpty())
        return;
    _page = page;
    _boxes = boxes;
    _tries = 0;
    if (_view.currentPage() != page)
        _view.setCurrentPage(page);
    _retry.start();
    place();
}

bool SyncTexHighlight::isShown() const { return _item && _item->isVisible(); }

void SyncTexHighlight::on_page_image_shown(int page)
{
    if (_page == 0)
        return;
    if (page == _page) {
        // A new image of the page (another zoom): the tint goes on it anew.
        const bool was_shown = _item;
        delete _item.data();
        place(was_shown);
    } else if (_item && !_view.usesPageStack()) {
        // The one page item shows another page now.
        clear();
    }
}

void SyncTexHighlight::place(bool keep_place)
{
    if (_page == 0 || _item)
        return;
    QGraphicsItem *page_item = _view.pageItem(_page);
    if (!page_item) {
        if (++_tries * RETRY_MS > GIVE_UP_MS)
            clear();
        return;
    }
    _retry.stop();
    QRectF all;
    for (const QRectF &box : _boxes)
        all |= box;
    if (!keep_place)
        _view.ensurePageRectVisible(_page, all, MARGIN);
    const double scale = _view.pageItemScale(_page);
    QList<QRectF> scaled;
    for (const QRectF &box : _boxes)
        scaled.append(QRectF(box.topLeft() * scale, box.size() * scale));
    _item = new BoxTint(scaled, page_item);
    if (!_hide.isActive())
        _hide.start();
}

void SyncTexHighlight::clear()
{
    _page = 0;
    _retry.stop();
    _hide.stop();
    delete _item.data();
}
