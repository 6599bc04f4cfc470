/*
 * Lets the user select and copy text on the page images of a view, and marks search hits there.
 * Mouse events reach handleMouse through an event filter; press and dragTo map the pointer to a
 * character with spotAt and change _selection through setSelection. Search results come in through
 * showSearchHits. Both paths end in refresh, which works out the rectangles for the pages in sight
 * and hands them to one layer item per page. Page texts arrive asynchronously: want asks once, and
 * onPageTextReady stores the answer and resumes what waited for it, such as a copy, a drag or
 * Select All.
 */
#include "PageTextOverlay.h"

#include "PDFView.h"
#include "PageTextLayerItem.h"
#include "SelectionText.h"
#include "document/TextSearchEngine.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace {
// How far (points) from a character a press still counts as on it.
constexpr double GRAB_MARGIN = 1.0;
// Page texts kept beyond those of the pages in sight and selected.
constexpr size_t SPARE_TEXTS = 16;
// Pages in sight drawn at most (a tiny zoom on a long document).
constexpr int MAX_PAGES_DRAWN = 400;
// A drag held beyond the view's edge scrolls this often, by up to this
// many pixels a step (half the pointer's distance from the edge).
constexpr int DRAG_SCROLL_MS = 30;
constexpr int DRAG_SCROLL_MAX_STEP = 40;
} // namespace

PageTextOverlay::PageTextOverlay(PDFView *view, TextSearchEngine *search, QObject *parent)
    : QObject(parent)
    , _view(view)
    , _search(search)
{
    // Mouse events are taken from the viewport and key events from the view, so the filter sits on
    // both; eventFilter compares `watched` before it handles a mouse event.
    view->graphics_view->viewport()->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and neither the cursor shape nor
    // _pointer_page would follow a hovering pointer.
    view->graphics_view->viewport()->setMouseTracking(true);
    view->graphics_view->installEventFilter(this);
    connect(view, &PDFView::pageImageShown, this, &PageTextOverlay::onPageShown);
    connect(view, &PDFView::viewClosed, this, &PageTextOverlay::onViewClosed);
    connect(search, &TextSearchEngine::pageTextReady, this, &PageTextOverlay::onPageTextReady);
    _drag_scroll.setInterval(DRAG_SCROLL_MS);
    connect(&_drag_scroll, &QTimer::timeout, this, &PageTextOverlay::scrollWhileDragging);
    // Pages come into sight as the view scrolls, in any layout.
    for (QScrollBar *bar : {view->graphics_view->verticalScrollBar(), view->graphics_view->horizontalScrollBar(),
                            view->graphics_view->documentScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &PageTextOverlay::refreshSoon);
}

// ---- page life -------------------------------------------------------------------

// A page's text is read only once the pointer is over the page (or Select
// All asks for it): reading every page turned to would cost a structured-text
// pass and the memory of a second open document while the user only reads.
void PageTextOverlay::onPageShown(int page)
{
    // Another page may now lie under a pointer that has not moved, so the page below it is looked
    // up again. With the pointer elsewhere, 0 stands for no page.
    if (_pointer_on_page)
        pointerAt(_pointer_pos);
    else
        _pointer_page = 0;
    // showSearchHits could not finish its scroll while the hit's page had no item; now that the
    // page is shown, it is tried again.
    if (_scroll_pending && page == _hits_page)
        scrollToCurrentHit();
    refresh();
}

// Page numbers mean something else in the next document, so nothing keyed by them may survive. A
// number left in the asked or failed set would stop want from ever requesting that page of the new
// document.
void PageTextOverlay::onViewClosed()
{
    _texts.clear();
    _texts_asked.clear();
    _texts_failed.clear();
    _pointer_page = 0;
    _selection.clear();
    _select_all_page = 0;
    _copy_pending = _primary_pending = false;
    // The drag timer needs no stop here: its next tick finds _pressed false and stops it.
    _pressed = false;
    _clicks = 0;
    _hits_page = 0;
    _hits_text.reset();
    _hits.clear();
    _current_hit = -1;
    _scroll_pending = false;
    _matcher.reset();
    _other_hits.clear();
    // The scene has been cleared, the layers with it.
    _layers.clear();
    Q_EMIT selectionChanged();
}

// Looks without asking: first among the texts held here, then in the search engine's cache. Null
// means not read yet, unreadable, or page 0, which stands for no page.
std::shared_ptr<const PdfPageText> PageTextOverlay::textOf(int page) const
{
    if (page <= 0)
        return nullptr;
    const auto known = _texts.find(page);
    if (known != _texts.end())
        return known->second;
    return _search->cachedPageText(page);
}

// The page's text when known; asked for once otherwise.
std::shared_ptr<const PdfPageText> PageTextOverlay::want(int page)
{
    if (page <= 0)
        return nullptr;
    if (auto text = textOf(page)) {
        // Holding the shared pointer keeps the text alive here even if the search engine lets go
        // of its own.
        _texts[page] = text;
        return text;
    }
    // A page stays in _texts_asked until its answer comes, and in _texts_failed until the view
    // closes, so the repeated calls from refresh and pointer moves do not send the same request
    // again.
    if (!_texts_asked.contains(page) && !_texts_failed.contains(page)) {
        _texts_asked.insert(page);
        _search->requestPageText(page);
    }
    return nullptr;
}

void PageTextOverlay::forgetUnusedTexts()
{
    const auto [first, last] = _view->pagesInSight();
    // With pages 3 to 5 in sight the limit is 3 + 16 = 19 texts, and the twentieth starts the
    // sweep. The sweep then drops each text that is not in sight, selected or under the pointer,
    // not just the surplus, so it does not run again at once.
    if (_texts.size() <= size_t(std::max(0, last - first + 1)) + SPARE_TEXTS)
        return;
    for (auto text = _texts.begin(); text != _texts.end();) {
        const int page = text->first;
        if ((page >= first && page <= last) || _selection.covers(page) || page == _pointer_page)
            ++text;
        else
            text = _texts.erase(text);
    }
}

// Whether the text of every selected page is read (or cannot be); the
// others are asked for.
bool PageTextOverlay::selectedTextsKnown()
{
    bool known = true;
    // With an empty selection the loop does not run and the answer is true.
    for (int page = _selection.first().page; !_selection.isEmpty() && page <= _selection.last().page; ++page) {
        // There is no early return at the first unknown page, because want has to run for the
        // later ones too so that their texts are requested together. A failed page counts as
        // known; otherwise a pending copy would wait for it without end.
        if (!want(page) && !_texts_failed.contains(page))
            known = false;
    }
    return known;
}

void PageTextOverlay::onPageTextReady(int page, const std::shared_ptr<const PdfPageText> &text)
{
    // Tells whether want had asked for this page. A text nobody here asked for is kept only if the
    // selection covers its page, and otherwise ignored.
    const bool asked = _texts_asked.remove(page);
    if (!text) {
        if (asked)
            _texts_failed.insert(page);
    } else if (asked || _selection.covers(page)) {
        _texts[page] = text;
    } else {
        return;
    }
    // selectAll found no text and left the page number here; the selection it wanted is made now,
    // from the first character to the last.
    if (text && page == _select_all_page) {
        _select_all_page = 0;
        TextSelection all;
        all.start(TextSpot{page, 0}, TextSpot{page, int(text->text.size()) - 1});
        setSelection(all);
        finishSelection();
    }
    // dragTo gives up while the page under the pointer has no text. Repeating it with the last
    // position lets the selection catch up without another mouse move.
    if (_pressed && _dragged)
        dragTo(_pointer_pos);
    // One arriving text may not be the last one missing, so the selected pages are checked again
    // before the copy is carried out. Each flag is cleared before its call.
    if ((_copy_pending || _primary_pending) && selectedTextsKnown()) {
        if (_copy_pending) {
            _copy_pending = false;
            copySelection();
        }
        if (_primary_pending) {
            _primary_pending = false;
            offerPrimary();
        }
    }
    // Hits cached for this page are dropped, so that the refresh below finds them again in the
    // text now held.
    _other_hits.erase(page);
    refresh();
    if (text && page == _pointer_page)
        Q_EMIT pageTextKnown(page);
}

// The page under the pointer if its text is known, otherwise 0.
int PageTextOverlay::textPage() const
{
    return textOf(_pointer_page) ? _pointer_page : 0;
}

// ---- drawing ---------------------------------------------------------------------

QRectF PageTextOverlay::toItemRect(const QGraphicsItem *page_item, const PdfPageText &text,
                                   const QRectF &page_rect) const
{
    const QRectF image = page_item ? page_item->boundingRect() : QRectF();
    if (text.page_size.isEmpty() || image.isEmpty())
        return QRectF();
    // Page units are scaled to the item's own coordinates, each axis by itself. A 600 by 800 page
    // on a 1200 by 1600 image gives a factor of 2, so a box at (100, 50) sized 30 by 10 becomes
    // one at (200, 100) sized 60 by 20. The check above keeps a zero page size out of the
    // division.
    const double sx = image.width() / text.page_size.width();
    const double sy = image.height() / text.page_size.height();
    return QRectF(image.left() + page_rect.left() * sx, image.top() + page_rect.top() * sy,
                  page_rect.width() * sx, page_rect.height() * sy);
}

QList<QRectF> PageTextOverlay::toItemRects(const QGraphicsItem *page_item, const PdfPageText &text,
                                           const QList<QRectF> &page_rects) const
{
    QList<QRectF> rects;
    for (const QRectF &rect : page_rects)
        rects << toItemRect(page_item, text, rect);
    return rects;
}

void PageTextOverlay::hitRects(const QGraphicsItem *page_item, const PdfPageText &text, const QList<TextHit> &hits,
                               int current_hit, QList<QRectF> *rects, QRectF *current) const
{
    // Adds to `rects` and widens `current`, so the caller passes both in empty. A `current_hit` of
    // -1 matches no index and makes each hit an ordinary one.
    for (int i = 0; i < hits.size(); ++i) {
        const QList<QRectF> boxes
            = toItemRects(page_item, text, characterRects(text, hits[i].start, hits[i].length));
        if (i != current_hit) {
            *rects << boxes;
            continue;
        }
        // The current hit is one box, over all its lines.
        for (const QRectF &box : boxes)
            *current = current->isEmpty() ? box : current->united(box);
    }
}

// The hits of `page`: the search's own on the page it found them on, those
// of its query on any other page (its text asked for once).
void PageTextOverlay::pageHits(int page, const QGraphicsItem *page_item, QList<QRectF> *rects, QRectF *current)
{
    if (page == _hits_page) {
        // The hits' character positions refer to the text that was handed over with them, so that
        // text is used rather than one from _texts.
        if (_hits_text)
            hitRects(page_item, *_hits_text, _hits, _current_hit, rects, current);
        return;
    }
    if (!_matcher || _hits_page <= 0)
        return;
    const std::shared_ptr<const PdfPageText> text = want(page);
    if (!text)
        return;
    // The matcher runs once per page and its result is kept, since refresh comes here on each
    // scroll. A new query, cleared hits or a newly arrived text discards it.
    auto found = _other_hits.find(page);
    if (found == _other_hits.end())
        found = _other_hits.emplace(page, _matcher->findAll(text->text)).first;
    hitRects(page_item, *text, found->second, -1, rects, current);
}

QList<QRectF> PageTextOverlay::selectionRects(int page, const QGraphicsItem *page_item) const
{
    const std::shared_ptr<const PdfPageText> text = _selection.covers(page) ? textOf(page) : nullptr;
    int from = 0;
    int to = 0;
    if (!text || !_selection.rangeOn(page, int(text->text.size()), &from, &to))
        return {};
    // Both ends of the range are included: from 3 to 7 is a length of 5.
    return toItemRects(page_item, *text, characterRects(*text, from, to - from + 1));
}

void PageTextOverlay::drawPage(int page, QGraphicsItem *page_item)
{
    // This creates an empty entry for a page seen for the first time. If the page turns out to
    // have nothing to draw, the sweep in refresh removes the entry.
    QPointer<PageTextLayerItem> &layer = _layers[page];
    // The page has a new item while the layer still hangs on the old one, whose coordinates it
    // would draw in. A layer deleted together with its parent item needs no care, as the QPointer
    // is null by then.
    if (layer && layer->parentItem() != page_item) {
        delete layer.data();
        layer.clear();
    }
    QList<QRectF> hits;
    QRectF current;
    pageHits(page, page_item, &hits, &current);
    const QList<QRectF> selection = selectionRects(page, page_item);
    // A page with nothing on it has no layer: nothing to paint again.
    if (hits.isEmpty() && current.isEmpty() && selection.isEmpty()) {
        delete layer.data();
        layer.clear();
        return;
    }
    if (!layer)
        layer = new PageTextLayerItem(page_item);
    // The three calls compare with what the layer already has and repaint only on a difference, so
    // they may run on each refresh.
    layer->followPage();
    layer->setHits(hits, current);
    layer->setSelection(selection);
}

void PageTextOverlay::refresh()
{
    // Tells a call queued by refreshSoon that its work has been done; the timer then finds the
    // flag false and does nothing.
    _refresh_queued = false;
    auto [first, last] = _view->pagesInSight();
    // With page 1 first and page 1000 last, drawing ends at page 400.
    last = std::min(last, first + MAX_PAGES_DRAWN - 1);
    std::set<int> in_sight;
    for (int page = std::max(1, first); page <= last; ++page) {
        if (QGraphicsItem *page_item = _view->pageItem(page)) {
            drawPage(page, page_item);
            in_sight.insert(page);
        }
    }
    // Drops the layers of pages that are out of sight or have no item, along with entries whose
    // layer is already null. Deleting a null pointer is harmless, and erase returns the next entry
    // to look at.
    for (auto layer = _layers.begin(); layer != _layers.end();) {
        if (in_sight.count(layer->first) && layer->second) {
            ++layer;
            continue;
        }
        delete layer->second.data();
        layer = _layers.erase(layer);
    }
    forgetUnusedTexts();
}

void PageTextOverlay::refreshSoon()
{
    if (_refresh_queued)
        return;
    _refresh_queued = true;
    // Waits for the event loop, so that several bar movements in a row lead to a single refresh.
    // With `this` as context the call is dropped if the overlay is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (_refresh_queued)
            refresh();
    });
}

QList<QRectF> PageTextOverlay::characterRects(const PdfPageText &text, int start, int length)
{
    QList<QRectF> rects;
    const int end = std::min<int>(start + length, int(text.boxes.size()));
    // The range is cut to the boxes that exist, so a negative start or a length past the end is
    // allowed. Characters with an empty box add no rectangle.
    for (int i = std::max(0, start); i < end; ++i) {
        const PdfTextBox &box = text.boxes.at(i);
        if (box.isEmpty())
            continue;
        const QRectF rect = box.rect();
        // Characters on the same line join into one rectangle.
        if (!rects.isEmpty()) {
            QRectF &last = rects.last();
            // Height shared by the two boxes; negative when one lies wholly below the other. A box
            // from 102 to 110 shares 8 with a line from 100 to 112, more than half its own height
            // of 8, and joins it. One from 114 to 126 gives -2 and starts a new rectangle.
            const double overlap = std::min(last.bottom(), rect.bottom())
                                   - std::max(last.top(), rect.top());
            // The box must also not begin more than half a unit left of the rectangle so far, so a
            // jump back to the left starts a new one even at the same height.
            if (overlap > 0.5 * std::min(last.height(), rect.height())
                && rect.left() >= last.left() - 0.5) {
                last = last.united(rect);
                continue;
            }
        }
        rects << rect;
    }
    return rects;
}

// Reads back what the layers hold, so selected pages outside the last refresh are missing from the
// result.
QList<QRectF> PageTextOverlay::selectionSceneRects() const
{
    QList<QRectF> rects;
    for (const auto &[page, layer] : _layers) {
        if (!layer)
            continue;
        for (const QRectF &rect : layer->selectionRects())
            rects << layer->mapRectToScene(rect);
    }
    return rects;
}

QList<QRectF> PageTextOverlay::hitSceneRects() const
{
    QList<QRectF> rects;
    for (const auto &[page, layer] : _layers) {
        if (!layer)
            continue;
        for (const QRectF &rect : layer->hitRects())
            rects << layer->mapRectToScene(rect);
        // The layer keeps the current hit apart from the others, so it is added separately.
        if (!layer->currentHitRect().isEmpty())
            rects << layer->mapRectToScene(layer->currentHitRect());
    }
    return rects;
}

QRectF PageTextOverlay::currentHitSceneRect() const
{
    const auto layer = _layers.find(_hits_page);
    if (layer == _layers.end() || !layer->second || layer->second->currentHitRect().isEmpty())
        return QRectF();
    return layer->second->mapRectToScene(layer->second->currentHitRect());
}

// ---- search hits -----------------------------------------------------------------

void PageTextOverlay::showSearchHits(int page, const std::shared_ptr<const PdfPageText> &layout,
                                     const QList<TextHit> &hits, int current, const QString &query,
                                     const TextSearchOptions &options)
{
    // The matcher serves the other pages in sight. Without a query only the given page shows hits.
    if (query.isEmpty())
        _matcher.reset();
    else
        _matcher = std::make_unique<TextMatcher>(query, options);
    _other_hits.clear();
    _hits_page = page;
    _hits_text = layout;
    _hits = hits;
    _current_hit = current;
    // Set before the attempt, because scrollToCurrentHit clears it only once the page has an item;
    // until then onPageShown keeps trying.
    _scroll_pending = true;
    scrollToCurrentHit();
    refresh();
}

// The current hit in the view's page points; empty while its page's size
// is not known to the view.
QRectF PageTextOverlay::currentHitPoints() const
{
    if (_current_hit < 0 || _current_hit >= _hits.size() || !_hits_text || _hits_text->page_size.isEmpty())
        return QRectF();
    QRectF box;
    for (const QRectF &rect : characterRects(*_hits_text, _hits[_current_hit].start, _hits[_current_hit].length))
        box = box.isEmpty() ? rect : box.united(rect);
    const QSizeF points = _view->pagePoints(_hits_page);
    if (box.isEmpty() || points.isEmpty())
        return QRectF();
    // The text and the view may measure the page differently, so the box is scaled from the text's
    // page size to the view's.
    const double sx = points.width() / _hits_text->page_size.width();
    const double sy = points.height() / _hits_text->page_size.height();
    return QRectF(box.left() * sx, box.top() * sy, box.width() * sx, box.height() * sy);
}

// The hit's page may be far from the pages in sight; once it is shown, the
// hit is scrolled into view and where it shows is told.
void PageTextOverlay::scrollToCurrentHit()
{
    const QRectF points = currentHitPoints();
    if (points.isEmpty())
        return;
    _view->ensurePageRectVisible(_hits_page, points, 60);
    // The view has been sent there but the page has no item yet. _scroll_pending stays set, and
    // onPageShown calls this method again.
    if (!_view->pageItem(_hits_page))
        return;
    _scroll_pending = false;
    // currentHitSceneRect reads the rectangle from the page's layer, which has to be up to date
    // before it is asked.
    refresh();
    const QRectF in_scene = currentHitSceneRect();
    if (in_scene.isEmpty())
        return;
    const QRect shown = _view->graphics_view->mapFromScene(in_scene).boundingRect();
    QWidget *viewport = _view->graphics_view->viewport();
    Q_EMIT currentHitShown(QRect(viewport->mapToGlobal(shown.topLeft()), shown.size()));
}

// Leaves the selection alone: refresh keeps the layers that still show some of it and deletes
// those left with nothing.
void PageTextOverlay::clearSearchHits()
{
    _matcher.reset();
    _other_hits.clear();
    _hits_page = 0;
    _hits_text.reset();
    _hits.clear();
    _current_hit = -1;
    _scroll_pending = false;
    refresh();
}

// ---- selection -------------------------------------------------------------------

QList<QRectF> PageTextOverlay::selectionPageRects() const
{
    const int page = selectionPage();
    const std::shared_ptr<const PdfPageText> text = textOf(page);
    int from = 0;
    int to = 0;
    if (!text || !_selection.rangeOn(page, int(text->text.size()), &from, &to))
        return {};
    // These rectangles stay in the text's own page units, unlike those of selectionRects, which
    // are scaled to the page item.
    return characterRects(*text, from, to - from + 1);
}

void PageTextOverlay::setSelection(const TextSelection &selection)
{
    // Equal ends look the same on screen, so no repaint or signal is needed. The object is still
    // taken over, as it may differ in state that its ends do not show.
    if (selection.first() == _selection.first() && selection.last() == _selection.last()) {
        _selection = selection;
        return;
    }
    _selection = selection;
    refresh();
    Q_EMIT selectionChanged();
}

void PageTextOverlay::clearSelection()
{
    // Requests still waiting for a text are cancelled too; otherwise a late answer would select or
    // copy something the user has since dismissed.
    _select_all_page = 0;
    _copy_pending = _primary_pending = false;
    setSelection(TextSelection());
}

void PageTextOverlay::selectAll()
{
    const int page = _view->currentPage();
    clearSelection();
    if (const std::shared_ptr<const PdfPageText> text = want(page)) {
        // On a page without characters the last index would be -1, so there is nothing to select.
        if (text->text.isEmpty())
            return;
        TextSelection all;
        all.start(TextSpot{page, 0}, TextSpot{page, int(text->text.size()) - 1});
        setSelection(all);
        finishSelection();
        return;
    }
    // The text is not here yet; onPageTextReady makes the selection when it comes, unless
    // clearSelection runs before that.
    _select_all_page = page;
}

// Takes the unit around `spot`, or reaches out to it from the selection.
void PageTextOverlay::selectUnit(const TextSpot &spot, SelectionUnit unit, bool extend)
{
    const std::shared_ptr<const PdfPageText> text = textOf(spot.page);
    if (!text)
        return;
    // The unit's two ends are passed on together, so dragging after a double click grows the
    // selection by whole words, and after a triple click by whole lines.
    const auto [first, last] = TextSelection::unitAround(*text, spot.index, unit);
    TextSelection selection = _selection;
    if (extend) {
        const TextSpot from = selection.isEmpty() ? spot : selection.first();
        // A spot MAX_SELECTION_PAGES or more away from the selection's first page is ignored, and
        // the selection stays as it was. This bounds the number of texts that selectedTextsKnown
        // requests.
        if (std::abs(spot.page - from.page) >= MAX_SELECTION_PAGES)
            return;
        selection.extendTo(TextSpot{spot.page, first}, TextSpot{spot.page, last});
    } else {
        selection.start(TextSpot{spot.page, first}, TextSpot{spot.page, last});
    }
    setSelection(selection);
}

QString PageTextOverlay::selectedText() const
{
    if (_selection.isEmpty())
        return QString();
    QList<QString> parts;
    for (int page = _selection.first().page; page <= _selection.last().page; ++page) {
        const std::shared_ptr<const PdfPageText> text = textOf(page);
        int from = 0;
        int to = 0;
        // Pages without a text are skipped. The callers here check selectedTextsKnown first, so
        // these are pages whose text could not be read.
        if (text && _selection.rangeOn(page, int(text->text.size()), &from, &to))
            parts << SelectionText::ofPage(*text, from, to);
    }
    return SelectionText::joinPages(parts);
}

// True means that there was a selection and the request was taken on, not that the clipboard has
// changed: the copy may wait for texts, and an empty result leaves the clipboard as it was.
bool PageTextOverlay::copySelection()
{
    if (_selection.isEmpty())
        return false;
    if (!selectedTextsKnown()) {
        _copy_pending = true;
        return true;
    }
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
    return true;
}

// A selection the user has made goes to the system's primary selection
// too, for a middle-click paste elsewhere.
void PageTextOverlay::finishSelection()
{
    offerPrimary();
}

void PageTextOverlay::offerPrimary()
{
    QClipboard *clipboard = QApplication::clipboard();
    // Some platforms have no primary selection; there this does nothing.
    if (!clipboard->supportsSelection() || _selection.isEmpty())
        return;
    if (!selectedTextsKnown()) {
        _primary_pending = true;
        return;
    }
    const QString text = selectedText();
    if (!text.isEmpty())
        clipboard->setText(text, QClipboard::Selection);
}

// ---- mouse and keys --------------------------------------------------------------

void PageTextOverlay::pointerAt(const QPoint &viewport_pos)
{
    _pointer_page = _view->pagePointAt(viewport_pos).page;
    // Asked for early, so that the cursor shape and the next press find the text already read.
    want(_pointer_page);
}

// Finds the character at a viewport position. With `nearest` false the point must lie on a
// character, as for the cursor and a plain press; with it true the closest one will do, as for
// drags and Shift presses. The result is invalid while the page's text is unknown.
TextSpot PageTextOverlay::spotAt(const QPoint &viewport_pos, bool nearest)
{
    const PageLayout::PagePoint at = _view->pagePointAt(viewport_pos);
    const std::shared_ptr<const PdfPageText> text = want(at.page);
    const QSizeF shown = _view->pagePoints(at.page);
    if (!text || shown.isEmpty() || text->page_size.isEmpty())
        return {};
    const QPointF point(at.point.x() * text->page_size.width() / shown.width(),
                        at.point.y() * text->page_size.height() / shown.height());
    int best = -1;
    double best_score = std::numeric_limits<double>::max();
    for (int i = 0; i < text->boxes.size(); ++i) {
        const PdfTextBox &box = text->boxes.at(i);
        if (box.isEmpty())
            continue;
        const QRectF rect = box.rect();
        // The margin makes neighbouring boxes overlap, and the first match in text order wins.
        if (rect.adjusted(-GRAB_MARGIN, -GRAB_MARGIN, GRAB_MARGIN, GRAB_MARGIN).contains(point))
            return TextSpot{at.page, i};
        if (!nearest)
            continue;
        // Distances to the box per axis, 0 within its span. A character on the pointer's line but
        // 40 to the side scores 40, while one straight above at a distance of 6 scores 48, so the
        // one on the line is taken.
        const double dx = std::max({rect.left() - point.x(), 0.0, point.x() - rect.right()});
        const double dy = std::max({rect.top() - point.y(), 0.0, point.y() - rect.bottom()});
        // Being on the line matters more than being near the character.
        const double score = dy * 8 + dx;
        if (score < best_score) {
            best_score = score;
            best = i;
        }
    }
    return best >= 0 ? TextSpot{at.page, best} : TextSpot{};
}

void PageTextOverlay::updateCursor(const QPoint &viewport_pos)
{
    QWidget *viewport = _view->graphics_view->viewport();
    if (spotAt(viewport_pos, false).isValid())
        viewport->setCursor(Qt::IBeamCursor);
    else if (_view->graphics_view->dragMode() == QGraphicsView::ScrollHandDrag)
        viewport->setCursor(Qt::OpenHandCursor);
    else
        viewport->unsetCursor();
}

// A press soon after the last one, near it, is its second or third click.
int PageTextOverlay::countClick(const QMouseEvent *mouse)
{
    const quint64 time = mouse->timestamp();
    const QPoint pos = mouse->position().toPoint();
    // Times are unsigned, so the order is checked before subtracting; an earlier timestamp would
    // otherwise wrap to a huge difference.
    const bool again = _clicks > 0 && time >= _click_time
                       && time - _click_time <= quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval())
                       && (pos - _click_pos).manhattanLength() <= QApplication::startDragDistance();
    // Quick presses on one spot count 1, 2, 3 and then stay at 3, so a fourth still selects the
    // line.
    _clicks = again ? std::min(_clicks + 1, 3) : 1;
    _click_time = time;
    _click_pos = pos;
    return _clicks;
}

// Returns whether the press belongs to the text. If not, the event goes on to the view, which may
// pan with it.
bool PageTextOverlay::press(const QMouseEvent *mouse, int clicks)
{
    const QPoint pos = mouse->position().toPoint();
    _pointer_on_page = true;
    _pointer_pos = pos;
    pointerAt(pos);
    if ((mouse->modifiers() & Qt::ShiftModifier) && hasSelection()) {
        const TextSpot spot = spotAt(pos, true);
        if (!spot.isValid())
            return false;
        _unit = SelectionUnit::Character;
        selectUnit(spot, _unit, true);
        // Counts as a drag from the start: later moves extend without having to pass the drag
        // distance, and the release keeps the selection instead of clearing it as a plain click
        // would.
        _pressed = _dragged = true;
        _press_pos = pos;
        return true;
    }
    const TextSpot spot = spotAt(pos, false);
    if (!spot.isValid()) {
        clearSelection();
        // The next press starts a new count, so a press off the text is never the first half of a
        // double click.
        _clicks = 0;
        return false; // off the text: the page pans as before
    }
    _unit = clicks >= 3 ? SelectionUnit::Line : clicks == 2 ? SelectionUnit::Word : SelectionUnit::Character;
    // A plain press selects nothing yet; dragTo starts from this spot once the pointer has moved
    // far enough.
    _press_spot = spot;
    if (_unit == SelectionUnit::Character)
        clearSelection(); // shown once the pointer drags
    else
        selectUnit(spot, _unit, false);
    _pressed = true;
    _dragged = false;
    _press_pos = pos;
    _view->graphics_view->setFocus(Qt::MouseFocusReason);
    return true;
}

void PageTextOverlay::dragTo(const QPoint &viewport_pos)
{
    pointerAt(viewport_pos);
    const TextSpot spot = spotAt(viewport_pos, true);
    if (!spot.isValid())
        return;
    // First step of a drag by characters: the selection starts at the pressed spot and is then
    // extended to the pointer below.
    if (_selection.isEmpty()) {
        if (!textOf(_press_spot.page))
            return;
        selectUnit(_press_spot, _unit, false);
    }
    selectUnit(spot, _unit, true);
}

void PageTextOverlay::scrollWhileDragging()
{
    QWidget *viewport = _view->graphics_view->viewport();
    const int y = _pointer_pos.y();
    // Signed distance past the edge, 0 inside. In a viewport 600 high, y = -10 gives -10, y = 600
    // gives 1 and y = 650 gives 51.
    const int beyond = y < 0 ? y : y >= viewport->height() ? y - viewport->height() + 1 : 0;
    if (!_pressed || !_dragged || beyond == 0) {
        _drag_scroll.stop();
        return;
    }
    // Whichever bar moves the pages in the layout in force.
    PageGraphicsView *view = _view->graphics_view;
    QScrollBar *bar = view->documentScrollBarShown() ? view->documentScrollBar() : view->verticalScrollBar();
    // A distance of 51 gives a step of 25, and 200 gives 100, cut to 40. A distance of 1 halves to
    // 0, so the distance itself is used below and the scroll does not stall at the edge.
    const int step = std::clamp(beyond / 2, -DRAG_SCROLL_MAX_STEP, DRAG_SCROLL_MAX_STEP);
    bar->setValue(bar->value() + (step != 0 ? step : beyond));
    // The selection follows to the text now at the edge.
    dragTo(QPoint(_pointer_pos.x(), std::clamp(y, 0, viewport->height() - 1)));
}

bool PageTextOverlay::handleMouse(QEvent *event)
{
    // With the Hand tool a drag pans, over the text too.
    if (_view->handTool())
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint pos = mouse->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        return press(mouse, countClick(mouse));
    case QEvent::MouseButtonDblClick:
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The press before it counted it already.
        if (_clicks >= 2 && mouse->timestamp() == _click_time)
            return _pressed;
        // This double click was not counted by a press before it, so the count is set to 2 here.
        // Another press soon after makes it 3 and selects the line.
        _clicks = 2;
        _click_time = mouse->timestamp();
        _click_pos = pos;
        return press(mouse, 2);
    case QEvent::MouseMove:
        _pointer_pos = pos;
        if (!_pressed) {
            _pointer_on_page = true;
            pointerAt(pos);
            if (mouse->buttons() == Qt::NoButton)
                updateCursor(pos);
            // Not consumed, so the view can still use the move for panning.
            return false;
        }
        // Small movements of a held button are swallowed without selecting, so a slightly shaky
        // click remains a click.
        if (!_dragged && (pos - _press_pos).manhattanLength() < QApplication::startDragDistance())
            return true;
        _dragged = true;
        dragTo(pos);
        // A pointer resting outside the view sends no more moves, so the timer keeps scrolling and
        // extending until it returns or the button is released.
        if (pos.y() < 0 || pos.y() >= _view->graphics_view->viewport()->height()) {
            if (!_drag_scroll.isActive())
                _drag_scroll.start();
        } else {
            _drag_scroll.stop();
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (!_pressed || mouse->button() != Qt::LeftButton)
            return false;
        _pressed = false;
        _drag_scroll.stop();
        // A single click without a drag leaves no selection. A word or line taken by clicking is
        // finished like a dragged one.
        if (!_dragged && _unit == SelectionUnit::Character)
            clearSelection();
        else
            finishSelection();
        return true;
    default:
        return false;
    }
}

bool PageTextOverlay::handleKey(QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    // Without a selection the key is left to the window.
    if (!key->matches(QKeySequence::Copy) || !hasSelection())
        return false;
    // Accepting the override makes Qt deliver the key as an ordinary KeyPress, and the copy is
    // done then.
    if (event->type() == QEvent::ShortcutOverride) {
        // Keeps the window's Copy Page shortcut from taking the key.
        event->accept();
        return true;
    }
    copySelection();
    return true;
}

bool PageTextOverlay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Mouse events that the filter sees on the view itself are passed on; handling them as
        // well would use positions that are not the viewport's.
        if (watched == _view->graphics_view->viewport())
            return handleMouse(event);
        break;
    // A window that opens under a resting pointer gets an Enter, but no one
    // is reaching for the text until the pointer moves.
    case QEvent::Leave:
        if (watched == _view->graphics_view->viewport())
            _pointer_on_page = false;
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        return handleKey(event);
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
