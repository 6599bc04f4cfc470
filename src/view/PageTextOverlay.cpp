#include "PageTextOverlay.h"

#include "PageSheetItem.h"

#include "PDFView.h"
#include "PageTextLayerItem.h"
#include "document/TextSearchEngine.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// How far (points) from a character a press still counts as on it.
constexpr double GRAB_MARGIN = 1.0;
} // namespace

PageTextOverlay::PageTextOverlay(PDFView *view, TextSearchEngine *search, QObject *parent)
    : QObject(parent)
    , _view(view)
    , _search(search)
{
    view->graphics_view->viewport()->installEventFilter(this);
    view->graphics_view->viewport()->setMouseTracking(true);
    view->graphics_view->installEventFilter(this);
    connect(view, &PDFView::pageChanged, this, &PageTextOverlay::onPageChanged);
    connect(view, &PDFView::pageImageShown, this, &PageTextOverlay::onPageShown);
    connect(view, &PDFView::viewClosed, this, &PageTextOverlay::onViewClosed);
    connect(search, &TextSearchEngine::pageTextReady, this, &PageTextOverlay::onPageTextReady);
}

// ---- page life -------------------------------------------------------------------

// A page's text is read only once the pointer moves over the page (or Select
// All asks for it): reading every page turned to would cost a structured-text
// pass and the memory of a second open document while the user only reads.
void PageTextOverlay::onPageChanged(int page)
{
    // Scrolling through the pages keeps what is selected on any of them.
    if (_view->continuousScrolling())
        return;
    if (page == _text_page && _text)
        return;
    clearSelection();
    forgetText(page);
}

void PageTextOverlay::onPageShown(int page)
{
    // Pages come and go as the reader scrolls; the layer stays on its page
    // and comes back with it.
    if (_view->continuousScrolling()) {
        if (page == _shown_page)
            refresh();
        else
            refreshOtherPages();
        return;
    }
    _shown_page = page;
    if (page != _text_page) {
        clearSelection();
        forgetText(page);
    }
    if (_pointer_on_page)
        prepareText();
    refresh();
}

void PageTextOverlay::forgetText(int page)
{
    _text.reset();
    _text_page = page;
    _requested_page = 0;
    _select_all_pending = false;
    // Known already (searched, or read on an earlier visit): free to use.
    if (auto cached = page > 0 ? _search->cachedPageText(page) : nullptr)
        _text = cached;
}

void PageTextOverlay::prepareText()
{
    if (_text || _text_page <= 0 || _requested_page == _text_page)
        return;
    fetchText(_text_page);
}

void PageTextOverlay::onViewClosed()
{
    _shown_page = 0;
    _text_page = 0;
    _requested_page = 0;
    _text.reset();
    _anchor = _cursor = -1;
    _pressed = false;
    _select_all_pending = false;
    _hits_page = 0;
    _hits_text.reset();
    _hits.clear();
    _current_hit = -1;
    _scroll_pending = false;
    _matcher.reset();
    _texts_asked.clear();
    // The scene has been cleared, the layers with it.
    _item.clear();
    _other_layers.clear();
    Q_EMIT selectionChanged();
}

void PageTextOverlay::fetchText(int page)
{
    if (page <= 0)
        return;
    if (auto cached = _search->cachedPageText(page)) {
        onPageTextReady(page, cached);
        return;
    }
    _requested_page = page;
    _search->requestPageText(page);
}

void PageTextOverlay::onPageTextReady(int page, const std::shared_ptr<const PdfPageText> &text)
{
    if (_texts_asked.remove(page) && text)
        refresh();
    if (page != _text_page || !text)
        return;
    _text = text;
    if (_select_all_pending) {
        _select_all_pending = false;
        setSelection(0, int(_text->text.size()) - 1);
    }
    refresh();
    Q_EMIT pageTextKnown(page);
}

// ---- drawing ---------------------------------------------------------------------

QGraphicsItem *PageTextOverlay::pageItem() const
{
    if (_view->continuousScrolling())
        return _view->pageItem(_shown_page);
    return _view->pixmap_item;
}

// Whether the layer's page is on screen.
bool PageTextOverlay::pageOnScreen() const
{
    return _view->continuousScrolling() ? _view->pageItem(_shown_page) != nullptr
                                        : !_view->currentPixmap().isNull();
}

// In continuous mode the text follows the page under the pointer, while
// nothing is selected on another page.
void PageTextOverlay::followPointerPage(const QPoint &viewport_pos, bool pressed)
{
    if (!_view->continuousScrolling())
        return;
    const int page = _view->pagePointAt(viewport_pos).page;
    if (page <= 0 || page == _shown_page || (!pressed && hasSelection()))
        return;
    if (pressed)
        clearSelection();
    _shown_page = page;
    forgetText(page);
    refresh();
}

PageTextLayerItem *PageTextOverlay::layerItem()
{
    QGraphicsItem *page_item = pageItem();
    if (_item && _item->parentItem() != page_item) {
        delete _item.data();
        _item.clear();
    }
    if (!_item && page_item)
        _item = new PageTextLayerItem(page_item);
    return _item;
}

QRectF PageTextOverlay::toItemRect(const QGraphicsItem *page_item, const PdfPageText &text,
                                   const QRectF &page_rect) const
{
    const QRectF image = page_item ? page_item->boundingRect() : QRectF();
    if (text.page_size.isEmpty() || image.isEmpty())
        return QRectF();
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

void PageTextOverlay::refresh()
{
    PageTextLayerItem *item = layerItem();
    if (!item) {
        refreshOtherPages();
        return;
    }
    item->followPage();
    const bool on_screen = pageOnScreen();

    QList<QRectF> hits;
    QRectF current;
    if (on_screen)
        pageHits(_shown_page, item->parentItem(), &hits, &current);
    item->setHits(hits, current);

    QList<QRectF> selection;
    if (on_screen && _text && _text_page == _shown_page && hasSelection()) {
        const int start = std::min(_anchor, _cursor);
        const int end = std::max(_anchor, _cursor);
        selection = toItemRects(item->parentItem(), *_text, characterRects(*_text, start, end - start + 1));
    }
    item->setSelection(selection);
    refreshOtherPages();

    if (_scroll_pending && on_screen && _hits_page == _shown_page) {
        _scroll_pending = false;
        if (!current.isEmpty()) {
            if (!_view->continuousScrolling())
                _view->graphics_view->ensureVisible(item->mapRectToScene(current), 60, 60);
            const QRectF in_scene = item->mapRectToScene(current);
            const QRect shown = _view->graphics_view->mapFromScene(in_scene).boundingRect();
            QWidget *viewport = _view->graphics_view->viewport();
            Q_EMIT currentHitShown(QRect(viewport->mapToGlobal(shown.topLeft()), shown.size()));
        }
    }
}

// Whether the main layer, on the page that carries the text, draws the
// hits of `page`.
bool PageTextOverlay::drawsHitsOf(int page) const
{
    return page == _shown_page && _item && _item->parentItem() == _view->pageItem(page);
}

// The hits of `page`: the search's own on the page it found them on; in
// continuous mode, those of its query on any other page whose text is known
// (asked for once otherwise).
void PageTextOverlay::pageHits(int page, const QGraphicsItem *page_item, QList<QRectF> *rects, QRectF *current)
{
    if (page == _hits_page) {
        if (_hits_text)
            hitRects(page_item, *_hits_text, _hits, _current_hit, rects, current);
        return;
    }
    if (!_matcher || _hits_page <= 0 || !_view->continuousScrolling())
        return;
    const std::shared_ptr<const PdfPageText> text = _search->cachedPageText(page);
    if (!text) {
        if (!_texts_asked.contains(page)) {
            _texts_asked.insert(page);
            _search->requestPageText(page);
        }
        return;
    }
    hitRects(page_item, *text, _matcher->findAll(text->text), -1, rects, current);
}

PageTextLayerItem *PageTextOverlay::otherLayer(int page, QGraphicsItem *page_item)
{
    QPointer<PageTextLayerItem> &layer = _other_layers[page];
    if (layer && layer->parentItem() != page_item) {
        delete layer.data();
        layer.clear();
    }
    if (!layer)
        layer = new PageTextLayerItem(page_item);
    return layer;
}

void PageTextOverlay::refreshOtherPages()
{
    QSet<int> drawn;
    if (_hits_page > 0 && _view->continuousScrolling()) {
        const auto [first, last] = _view->pagesInSight();
        for (int page = first; page <= last; ++page) {
            QGraphicsItem *page_item = _view->pageItem(page);
            if (!page_item || drawsHitsOf(page))
                continue;
            QList<QRectF> rects;
            QRectF current;
            pageHits(page, page_item, &rects, &current);
            if (rects.isEmpty() && current.isEmpty())
                continue;
            PageTextLayerItem *layer = otherLayer(page, page_item);
            layer->followPage();
            layer->setHits(rects, current);
            drawn.insert(page);
        }
    }
    for (auto layer = _other_layers.begin(); layer != _other_layers.end();) {
        if (drawn.contains(layer->first)) {
            ++layer;
            continue;
        }
        delete layer->second.data();
        layer = _other_layers.erase(layer);
    }
}

QList<QRectF> PageTextOverlay::characterRects(const PdfPageText &text, int start, int length)
{
    QList<QRectF> rects;
    const int end = std::min<int>(start + length, int(text.boxes.size()));
    for (int i = std::max(0, start); i < end; ++i) {
        const PdfTextBox &box = text.boxes.at(i);
        if (box.isEmpty())
            continue;
        const QRectF rect = box.rect();
        // Characters on the same line join into one rectangle.
        if (!rects.isEmpty()) {
            QRectF &last = rects.last();
            const double overlap = std::min(last.bottom(), rect.bottom())
                                   - std::max(last.top(), rect.top());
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

QList<QRectF> PageTextOverlay::selectionSceneRects() const
{
    QList<QRectF> rects;
    if (_item) {
        for (const QRectF &rect : _item->selectionRects())
            rects << _item->mapRectToScene(rect);
    }
    return rects;
}

QList<QRectF> PageTextOverlay::hitSceneRects() const
{
    QList<QRectF> rects;
    QList<const PageTextLayerItem *> layers;
    if (_item)
        layers << _item.data();
    for (const auto &[page, layer] : _other_layers) {
        if (layer)
            layers << layer.data();
    }
    for (const PageTextLayerItem *layer : layers) {
        for (const QRectF &rect : layer->hitRects())
            rects << layer->mapRectToScene(rect);
        if (!layer->currentHitRect().isEmpty())
            rects << layer->mapRectToScene(layer->currentHitRect());
    }
    return rects;
}

QRectF PageTextOverlay::currentHitSceneRect() const
{
    return _item && !_item->currentHitRect().isEmpty()
               ? _item->mapRectToScene(_item->currentHitRect())
               : QRectF();
}

// ---- search hits -----------------------------------------------------------------

void PageTextOverlay::showSearchHits(int page, const std::shared_ptr<const PdfPageText> &layout,
                                     const QList<TextHit> &hits, int current, const QString &query,
                                     const TextSearchOptions &options)
{
    if (query.isEmpty())
        _matcher.reset();
    else
        _matcher = std::make_unique<TextMatcher>(query, options);
    _hits_page = page;
    _hits_text = layout;
    _hits = hits;
    _current_hit = current;
    _scroll_pending = true;
    if (_view->continuousScrolling())
        scrollToCurrentHit();
    refresh();
}

// Continuous mode: the hit's page may be far from the pages on screen.
void PageTextOverlay::scrollToCurrentHit()
{
    if (_current_hit < 0 || _current_hit >= _hits.size() || !_hits_text || _hits_text->page_size.isEmpty())
        return;
    QRectF box;
    for (const QRectF &rect : characterRects(*_hits_text, _hits[_current_hit].start, _hits[_current_hit].length))
        box = box.isEmpty() ? rect : box.united(rect);
    const QSizeF points = _view->pagePoints(_hits_page);
    if (box.isEmpty() || points.isEmpty())
        return;
    const double sx = points.width() / _hits_text->page_size.width();
    const double sy = points.height() / _hits_text->page_size.height();
    if (_shown_page != _hits_page) {
        clearSelection();
        _shown_page = _hits_page;
        forgetText(_hits_page);
    }
    _view->ensurePageRectVisible(_hits_page, QRectF(box.left() * sx, box.top() * sy, box.width() * sx,
                                                    box.height() * sy), 60);
}

void PageTextOverlay::clearSearchHits()
{
    _matcher.reset();
    _hits_page = 0;
    _hits_text.reset();
    _hits.clear();
    _current_hit = -1;
    _scroll_pending = false;
    refresh();
}

// ---- selection -------------------------------------------------------------------

bool PageTextOverlay::hasSelection() const
{
    return _text && _anchor >= 0 && _cursor >= 0;
}

QList<QRectF> PageTextOverlay::selectionPageRects() const
{
    if (!hasSelection())
        return {};
    const int first = qMin(_anchor, _cursor);
    return characterRects(*_text, first, qMax(_anchor, _cursor) - first + 1);
}

void PageTextOverlay::setSelection(int anchor, int cursor)
{
    if (!_text || _text->text.isEmpty()) {
        anchor = cursor = -1;
    }
    if (anchor == _anchor && cursor == _cursor)
        return;
    _anchor = anchor;
    _cursor = cursor;
    refresh();
    Q_EMIT selectionChanged();
}

void PageTextOverlay::clearSelection()
{
    _select_all_pending = false;
    setSelection(-1, -1);
}

void PageTextOverlay::selectAll()
{
    if (_view->continuousScrolling() && _shown_page != _view->currentPage()) {
        clearSelection();
        _shown_page = _view->currentPage();
    }
    if (_text_page != _view->currentPage())
        forgetText(_view->currentPage());
    if (_text) {
        setSelection(0, int(_text->text.size()) - 1);
        return;
    }
    _select_all_pending = true;
    prepareText();
}

QString PageTextOverlay::selectedText() const
{
    if (!hasSelection())
        return QString();
    return selectionText(*_text, _anchor, _cursor);
}

QString PageTextOverlay::selectionText(const PdfPageText &page_text, int anchor, int cursor)
{
    const QString &text = page_text.text;
    if (text.isEmpty())
        return QString();
    int start = std::clamp(std::min(anchor, cursor), 0, int(text.size()) - 1);
    int end = std::clamp(std::max(anchor, cursor) + 1, start + 1, int(text.size()));
    // Never half a surrogate pair.
    if (start > 0 && text.at(start).isLowSurrogate())
        --start;
    if (end < text.size() && text.at(end).isLowSurrogate())
        ++end;
    QString selected = text.mid(start, end - start);
    while (selected.endsWith(QLatin1Char('\n')) || selected.endsWith(QLatin1Char(' ')))
        selected.chop(1);
    return selected;
}

bool PageTextOverlay::copySelection()
{
    const QString text = selectedText();
    if (text.isEmpty())
        return false;
    QApplication::clipboard()->setText(text);
    return true;
}

// ---- mouse and keys --------------------------------------------------------------

int PageTextOverlay::characterAt(const QPoint &viewport_pos, bool nearest) const
{
    const QGraphicsItem *page_item = pageItem();
    if (!_text || _text_page != _shown_page || !pageOnScreen() || !page_item)
        return -1;
    const QRectF image = page_item->boundingRect();
    if (image.isEmpty() || _text->page_size.isEmpty())
        return -1;
    const QPointF scene = _view->graphics_view->mapToScene(viewport_pos);
    const QPointF in_image = page_item->mapFromScene(scene);
    const QPointF point((in_image.x() - image.left()) * _text->page_size.width() / image.width(),
                        (in_image.y() - image.top()) * _text->page_size.height() / image.height());
    int best = -1;
    double best_score = std::numeric_limits<double>::max();
    for (int i = 0; i < _text->boxes.size(); ++i) {
        const PdfTextBox &box = _text->boxes.at(i);
        if (box.isEmpty())
            continue;
        const QRectF rect = box.rect();
        if (rect.adjusted(-GRAB_MARGIN, -GRAB_MARGIN, GRAB_MARGIN, GRAB_MARGIN).contains(point))
            return i;
        if (!nearest)
            continue;
        const double dx = std::max({rect.left() - point.x(), 0.0, point.x() - rect.right()});
        const double dy = std::max({rect.top() - point.y(), 0.0, point.y() - rect.bottom()});
        // Being on the line matters more than being near the character.
        const double score = dy * 8 + dx;
        if (score < best_score) {
            best_score = score;
            best = i;
        }
    }
    return best;
}

void PageTextOverlay::updateCursor(const QPoint &viewport_pos)
{
    QWidget *viewport = _view->graphics_view->viewport();
    if (characterAt(viewport_pos, false) >= 0)
        viewport->setCursor(Qt::IBeamCursor);
    else if (_view->graphics_view->dragMode() == QGraphicsView::ScrollHandDrag)
        viewport->setCursor(Qt::OpenHandCursor);
    else
        viewport->unsetCursor();
}

bool PageTextOverlay::handleMouse(QEvent *event)
{
    // With the Hand tool a drag pans, over the text too.
    if (_view->handTool())
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint pos = mouse->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (mouse->button() != Qt::LeftButton)
            return false;
        followPointerPage(pos, true);
        prepareText();
        clearSelection();
        const int index = characterAt(pos, false);
        if (index < 0)
            return false; // off the text: the page pans as before
        _pressed = true;
        _dragged = false;
        _press_pos = pos;
        _anchor = index;
        _cursor = -1;
        _view->graphics_view->setFocus(Qt::MouseFocusReason);
        return true;
    }
    case QEvent::MouseMove: {
        if (!_pressed) {
            _pointer_on_page = true;
            followPointerPage(pos, false);
            prepareText();
            if (mouse->buttons() == Qt::NoButton)
                updateCursor(pos);
            return false;
        }
        if (!_dragged && (pos - _press_pos).manhattanLength() < QApplication::startDragDistance())
            return true;
        _dragged = true;
        const int index = characterAt(pos, true);
        if (index >= 0)
            setSelection(_anchor, index);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!_pressed || mouse->button() != Qt::LeftButton)
            return false;
        _pressed = false;
        if (!_dragged)
            clearSelection();
        return true;
    }
    default:
        return false;
    }
}

bool PageTextOverlay::handleKey(QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    if (!key->matches(QKeySequence::Copy) || !hasSelection())
        return false;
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
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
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
