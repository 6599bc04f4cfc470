/*
 * Gives the navigation code one way to ask a PDFView where the reader is and to send it to a
 * place. showPlace stores the place as pending, and scrollToPending finishes it once the page is
 * up and its links, which carry the page size, have arrived; either signal may come last.
 * Positions are converted between that page size and the size the view reports. Moves made with
 * the view's own controls are noted before they happen and reported through jumpedWithControls.
 */
#include "PageViewAdapter.h"

#include "session/DocumentNavigation.h"
#include "view/PDFView.h"

#include <QAbstractSpinBox>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

PageViewAdapter::PageViewAdapter(PDFView *view, DocumentNavigation *navigation, QObject *parent)
    : QObject(parent)
    , _view(view)
    , _navigation(navigation)
{
    // The jump is reported before the page change, so a listener to both learns where the reader
    // came from first. Clearing _expected_from before emitting keeps one control from reporting
    // two jumps.
    connect(view, &PDFView::pageChanged, this, [this](int page) {
        if (_expected_from.isValid() && _expected_from.page != page) {
            const NavigationPlace from = _expected_from;
            _expected_from = {};
            Q_EMIT jumpedWithControls(from, NavigationPlace::onPage(page));
        }
        Q_EMIT currentPageChanged(page);
    });
    connect(view, &PDFView::pageImageShown, this, &PageViewAdapter::on_view_page_image_shown);
    connect(navigation, &DocumentNavigation::linksReady, this, &PageViewAdapter::on_navigation_links_ready);

    // First and Last are jumps; Previous and Next are paging.
    for (QPushButton *button : {view->first_btn, view->last_btn}) {
        // The page is taken on press, while it is still the old one; by the time clicked arrives
        // the view may have turned already.
        connect(button, &QPushButton::pressed, this,
                [this] { _expected_from = NavigationPlace::onPage(currentPage()); });
        // Clicked follows released; a press that turned no page is forgotten after.
        connect(button, &QPushButton::released, this, &PageViewAdapter::expectJump);
    }
    // The page field turns pages as it is typed in; the jump is from where
    // the editing started to where it ended.
    view->page_input->installEventFilter(this);
    connect(view->page_input, &QSpinBox::editingFinished, this, &PageViewAdapter::finishFieldEdit);
    connect(view->go_btn, &QPushButton::clicked, this, &PageViewAdapter::finishFieldEdit);
    view->graphics_view->installEventFilter(this);
}

// While _view is null, this and the getters below answer with neutral values: 0, null or a factor
// of 1.0.
int PageViewAdapter::currentPage() const
{
    return _view ? _view->currentPage() : 0;
}

int PageViewAdapter::pageCount() const
{
    return _view ? _view->pageCount() : 0;
}

QWidget *PageViewAdapter::viewport() const
{
    return _view ? _view->graphics_view->viewport() : nullptr;
}

double PageViewAdapter::zoomFactor() const
{
    return _view ? _view->zoomFactor() : 1.0;
}

double PageViewAdapter::screenPixelRatio() const
{
    return _view ? _view->screenPixelRatio() : 1.0;
}

RenderScheduler *PageViewAdapter::renderScheduler() const
{
    return _view ? &_view->renderScheduler() : nullptr;
}

QWidget *PageViewAdapter::pageField() const
{
    return _view ? _view->page_input : nullptr;
}

// The size comes with the page's links. An empty size means they have not arrived, and linksReady
// tells when to try again.
QSizeF PageViewAdapter::knownPageSize(int page) const
{
    const std::shared_ptr<const PdfPageLinks> links = _navigation->links(page);
    return links ? links->page_size : QSizeF();
}

int PageViewAdapter::pageAt(const QPoint &viewport_pos) const
{
    if (!_view)
        return 0;
    if (_view->usesPageStack())
        return _view->pagePointAt(viewport_pos).page;
    // Without the page stack only the current page is shown, so the whole viewport counts as that
    // page once an image is up, margins included.
    return _view->currentPixmap().isNull() ? 0 : currentPage();
}

bool PageViewAdapter::pagePointAt(const QPoint &viewport_pos, int page, const QSizeF &page_size,
                                  QPointF *point) const
{
    if (!_view || page_size.isEmpty())
        return false;
    const PageLayout::PagePoint at = _view->pagePointAt(viewport_pos);
    const QSizeF shown = _view->pagePoints(page);
    if (at.page != page || shown.isEmpty())
        return false;
    *point = QPointF(at.point.x() * page_size.width() / shown.width(),
                     at.point.y() * page_size.height() / shown.height());
    return true;
}

// Falls back to the page without a position whenever a size is missing or the corner lies on
// another page, so a caller gets a usable place as long as a page is shown.
NavigationPlace PageViewAdapter::currentPlace() const
{
    const int page = currentPage();
    if (page < 1)
        return {};
    NavigationPlace place = NavigationPlace::onPage(page);
    const QSizeF size = knownPageSize(page);
    if (!_view || size.isEmpty())
        return place;
    // The top-left corner of the page's part in sight.
    const QRectF shown = _view->pageRectInViewport(page);
    const QSizeF points = _view->pagePoints(page);
    if (shown.isEmpty() || points.isEmpty())
        return place;
    // A page scrolled 40 pixels past the left edge has left at -40 and gives 0; one starting at
    // 12.3 gives 13. Rounding up keeps the corner on the page rather than just before it.
    const QPoint corner(static_cast<int>(std::ceil(std::max(0.0, shown.left()))),
                        static_cast<int>(std::ceil(std::max(0.0, shown.top()))));
    const PageLayout::PagePoint at = _view->pagePointAt(corner);
    if (at.page == page)
        place = NavigationPlace::at(page, QPointF(at.point.x() * size.width() / points.width(),
                                                  at.point.y() * size.height() / points.height()));
    return place;
}

void PageViewAdapter::showPlace(const NavigationPlace &place)
{
    if (!_view || !place.isValid() || place.page > pageCount())
        return;
    // Stored before the page is turned, because the image may be shown during goToPage and
    // on_view_page_image_shown looks for it. A newer place replaces one not yet reached.
    _pending = place;
    if (_view->currentPage() != place.page)
        _view->goToPage(place.page);
    else
        scrollToPending();
}

void PageViewAdapter::on_view_page_image_shown(int page)
{
    // The scroll comes before pageShown, so listeners find the view at its final position.
    if (_pending.page == page)
        scrollToPending();
    Q_EMIT pageShown(page);
}

void PageViewAdapter::on_navigation_links_ready(int page)
{
    if (_pending.page == page)
        scrollToPending();
}

// Runs once the page is on screen and its size is known, whichever comes last.
void PageViewAdapter::scrollToPending()
{
    if (!_view || !_pending.isValid() || _view->currentPage() != _pending.page
        || (_view->currentPixmap().isNull() && !_view->usesPageStack()))
        return;
    // Without a position, reaching the page is all that was asked; clearing the place stops a
    // later image of the same page from acting on it.
    if (!_pending.has_position) {
        _pending = {};
        return;
    }
    const QSizeF size = knownPageSize(_pending.page);
    if (size.isEmpty())
        return; // asked for; scrolls when the links arrive
    // In single-page mode an earlier page's image may still be up: the
    // scroll waits for the page itself.
    const QSizeF points = _view->pagePoints(_pending.page);
    if (points.isEmpty()) {
        // The stack does not wait for another image, so a page without a size there ends the
        // attempt.
        if (_view->usesPageStack())
            _pending = {};
        return;
    }
    // The reverse of pagePointAt: y 300 on a page 600 high becomes 400 when the view reports a
    // height of 800.
    const QPointF target(_pending.position.x() * points.width() / size.width(),
                         _pending.position.y() * points.height() / size.height());
    if (_view->usesPageStack()) {
        _view->goToPosition(_pending.page, target, TOP_MARGIN);
        _pending = {};
        return;
    }
    const QPointF at = _view->viewportPositionOf(_pending.page, target);
    QGraphicsView *graphics = _view->graphics_view;
    QScrollBar *vertical = graphics->verticalScrollBar();
    // With the bar at 500 and the target 200 pixels down the viewport, the new value is 700 less
    // TOP_MARGIN, which leaves that margin above the target.
    vertical->setValue(vertical->value() + qRound(at.y()) - TOP_MARGIN);
    // Sideways the view moves only if the target is out of sight, so a reader zoomed in on a
    // column is not shifted needlessly.
    if (at.x() < 0 || at.x() >= graphics->viewport()->width()) {
        QScrollBar *horizontal = graphics->horizontalScrollBar();
        horizontal->setValue(horizontal->value() + qRound(at.x()) - TOP_MARGIN);
    }
    _pending = {};
}

void PageViewAdapter::expectJump()
{
    // A page noted on press is kept, since the release that follows belongs to the same jump.
    if (!_expected_from.isValid())
        _expected_from = NavigationPlace::onPage(currentPage());
    // A key or click that turned no page leaves nothing behind.
    QTimer::singleShot(0, this, [this] { _expected_from = {}; });
}

// Return, loss of focus and the go button can all end one edit. The first to arrive clears
// _field_from and the others do nothing. Typing 12 from page 3 may pass through page 1, yet gives
// one jump, 3 to 12.
void PageViewAdapter::finishFieldEdit()
{
    if (!_field_from.isValid())
        return;
    const NavigationPlace from = _field_from;
    _field_from = {};
    if (from.page != currentPage())
        Q_EMIT jumpedWithControls(from, NavigationPlace::onPage(currentPage()));
}

bool PageViewAdapter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The filter runs before the field handles the input, so this is the page before the edit.
    // Later keys leave it alone until finishFieldEdit clears it.
    if (_view && watched == _view->page_input
        && (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::Wheel)
        && !_field_from.isValid())
        _field_from = NavigationPlace::onPage(currentPage());
    // Home and End are noted as jumps here, and the event still goes on to the view, which does
    // the turning.
    if (_view && watched == _view->graphics_view && type == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End))
            expectJump();
    }
    return QObject::eventFilter(watched, event);
}
