#include "PageNumberOverlay.h"

#include "document/PDFDocument.h"
#include "view/PDFView.h"

#include <QEvent>
#include <QGraphicsView>

PageNumberOverlay::PageNumberOverlay(PDFView *view, PDFDocument *document)
    : QLabel(view->graphicsView())
    , _view(view)
    , _page_area(view->graphicsView()->viewport())
{
    setObjectName(QStringLiteral("page_number_overlay"));
    // The same badge in both themes: light text on a dark, translucent chip.
    setStyleSheet(QStringLiteral("QLabel#page_number_overlay { background-color: rgba(15, 23, 42, 0.75);"
                                 " color: white; border-radius: 10px; padding: 4px 12px; font-size: 12px; }"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();

    // The view handles the document's signals first (connected earlier), so
    // its page count is current here.
    connect(document, &PDFDocument::documentLoaded, this,
            [this] { show_page(_view->currentPage(), _view->pageCount()); });
    connect(view, &PDFView::pageChanged, this, [this](int page) { show_page(page, _view->pageCount()); });
    connect(view, &PDFView::viewClosed, this, &PageNumberOverlay::clear_page);
    connect(view, &PDFView::pageSpreadChanged, this, [this] {
        if (_has_page)
            show_page(_view->currentPage(), _view->pageCount());
    });
    // The page area's own resizes: it is laid out after its scroll area,
    // and again when scroll bars come and go.
    _page_area->installEventFilter(this);
}

void PageNumberOverlay::setActive(bool active)
{
    _active = active;
    update_visibility();
}

// Two pages side by side read "3–4 / 236".
void PageNumberOverlay::show_page(int page, int total)
{
    const auto [first, last] = _view->pagesOfSpread(page);
    if (first >= 1 && last > first)
        setText(QStringLiteral("%1\u2013%2 / %3").arg(first).arg(last).arg(total));
    else
        setText(QStringLiteral("%1 / %2").arg(page).arg(total));
    _has_page = true;
    update_visibility();
}

void PageNumberOverlay::clear_page()
{
    clear();
    _has_page = false;
    update_visibility();
}

void PageNumberOverlay::update_visibility()
{
    if (_active && _has_page) {
        place();
        show();
        raise();
    } else {
        hide();
    }
}

void PageNumberOverlay::place()
{
    adjustSize();
    // Inside the page area, clear of the scroll bars.
    const QRect area = _page_area->geometry();
    move(area.x() + area.width() - width() - MARGIN, area.y() + area.height() - height() - MARGIN);
}

bool PageNumberOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _page_area && event->type() == QEvent::Resize && !isHidden())
        place();
    return QLabel::eventFilter(watched, event);
}
