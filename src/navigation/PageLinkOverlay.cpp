/*
 * Filters the viewport's mouse events to make links respond to hovering, resting and clicking.
 * Moves and clicks both go through linkAt, which keeps the links of one page at a time and returns
 * pointers into them. A move onto a new link shows its tool tip and starts the preview timer; a
 * press remembers the link and a release on the same one hands a copy to the follower. Events away
 * from links are passed on to the page.
 */
#include "PageLinkOverlay.h"

#include "LinkFollower.h"
#include "LinkPreviewPopup.h"
#include "PageViewAdapter.h"
#include "session/DocumentNavigation.h"

#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

PageLinkOverlay::PageLinkOverlay(PageViewAdapter *view, DocumentNavigation *navigation,
                                 LinkFollower *follower, QObject *parent)
    : QObject(parent)
    , _view(view)
    , _navigation(navigation)
    , _follower(follower)
{
    // Installed after the text layer's filter, so it sees the events first.
    view->viewport()->installEventFilter(this);
    // Without tracking, Qt sends moves only while a button is held, and hovering would go
    // unnoticed.
    view->viewport()->setMouseTracking(true);
    // Links are read as soon as a page is on screen, ready for the pointer.
    connect(view, &PageViewAdapter::pageShown, this, [this](int page) { _navigation->links(page); });
    connect(view, &PageViewAdapter::currentPageChanged, this, [this] { leaveLink(); });
    _preview_delay.setSingleShot(true);
    _preview_delay.setInterval(PREVIEW_DELAY_MS);
    connect(&_preview_delay, &QTimer::timeout, this, &PageLinkOverlay::showPreview);
    connect(navigation, &DocumentNavigation::outlineReady, this, [this] {
        // A new document: the old page's links are gone.
        _links.reset();
        _links_page = 0;
        _hovered = _pressed = nullptr;
        _pressed_links.reset();
        _preview_delay.stop();
        if (_preview)
            _preview->dismiss();
    });
}

// The result points into _links and lasts only as long as those links are held; keep a share of
// them, as the press does, or copy the link. The const_cast lets a const lookup refill this cache.
const PdfLink *PageLinkOverlay::linkAt(const QPoint &viewport_pos) const
{
    PageLinkOverlay *self = const_cast<PageLinkOverlay *>(this);
    const int page = _view->pageAt(viewport_pos);
    if (page <= 0)
        return nullptr;
    if (page != _links_page || !_links) {
        self->_links = _navigation->links(page);
        // Links that are not read yet leave the page at 0, so the next lookup asks again.
        self->_links_page = _links ? page : 0;
    }
    if (!_links || _links->links.isEmpty())
        return nullptr;
    QPointF point;
    // Link rectangles are in the page size that came with the links, so the point is converted to
    // that size before the test.
    if (!_view->pagePointAt(viewport_pos, page, _links->page_size, &point))
        return nullptr;
    // The last one drawn is the one on top.
    for (auto link = _links->links.crbegin(); link != _links->links.crend(); ++link)
        if (link->rect.contains(point))
            return &*link;
    return nullptr;
}

void PageLinkOverlay::showPreview()
{
    RenderScheduler *scheduler = _view->renderScheduler();
    QWidget *viewport = _view->viewport();
    if (!scheduler || !viewport)
        return;
    // Made once, over the view it belongs to, and gone with it.
    if (!_preview)
        _preview = new LinkPreviewPopup(*scheduler, viewport);
    QToolTip::hideText();
    _preview->showFor(_preview_link, _view->zoomFactor(), _view->screenPixelRatio(), _preview_at);
}

void PageLinkOverlay::leaveLink()
{
    // The timer and the preview are dealt with before the test of _hovered, since either may
    // outlast the hover. Calling this again does no harm.
    _preview_delay.stop();
    if (_preview)
        _preview->dismiss();
    if (!_hovered)
        return;
    _hovered = nullptr;
    _view->viewport()->unsetCursor();
    QToolTip::hideText();
}

bool PageLinkOverlay::handleMove(const QPoint &pos, const QPoint &global)
{
    const PdfLink *link = linkAt(pos);
    if (!link) {
        leaveLink();
        return false; // the text layer sets its own pointer
    }
    QWidget *viewport = _view->viewport();
    viewport->setCursor(Qt::PointingHandCursor);
    // Moves within one link change nothing here, so the preview timer keeps running and the delay
    // counts from entering the link, not from the last move.
    if (link != _hovered) {
        if (_preview)
            _preview->dismiss();
        QToolTip::showText(global, LinkFollower::describe(*link), viewport);
        // Into the document: its target shows once the pointer rests.
        _preview_delay.stop();
        if (link->isInternal() && link->page > 0) {
            // A copy, because _links may be replaced by another page's before the timer fires.
            _preview_link = *link;
            _preview_at = global;
            _preview_delay.start();
        }
    }
    _hovered = link;
    return true;
}

bool PageLinkOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _view->viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // With a button held this may be a drag, such as selecting text, which the page has to
        // receive in full.
        if (mouse->buttons() != Qt::NoButton)
            return false;
        return handleMove(mouse->position().toPoint(), mouse->globalPosition().toPoint());
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || mouse->modifiers() != Qt::NoModifier)
            return false;
        _pressed = linkAt(mouse->position().toPoint());
        // Sharing the links also keeps the address from being reused, so comparing pointers on
        // release cannot match a link of another page by chance.
        _pressed_links = _pressed ? _links : nullptr;
        if (_pressed) {
            _preview_delay.stop();
            if (_preview)
                _preview->dismiss();
        }
        return _pressed != nullptr;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !_pressed)
            return false;
        const PdfLink *pressed = _pressed;
        const std::shared_ptr<const PdfPageLinks> pressed_links = std::move(_pressed_links);
        _pressed = nullptr;
        // Released elsewhere, the click is dropped. The event is still consumed, because the page
        // never saw the press that belongs to it.
        if (linkAt(mouse->position().toPoint()) != pressed)
            return true;
        // Copied: following may show another page and drop these links.
        const PdfLink link = *pressed;
        // Ends the hover first, while the page it belongs to is still the current one.
        leaveLink();
        _follower->follow(link);
        return true;
    }
    case QEvent::Leave:
        leaveLink();
        return false;
    default:
        return false;
    }
}
