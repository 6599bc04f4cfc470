#pragma once

#include "core/PdfEngine.h"
#include "document/TextMatcher.h"

#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QSet>

#include <map>
#include <memory>

class PDFView;
class PageTextLayerItem;
class QGraphicsItem;
class TextSearchEngine;

// Search hits and text selection over the page view, drawn by a layer on
// each page in page coordinates: the search's hits show on every page in
// sight, the selection on the page it was made on. Dragging from a
// character selects text in reading order (a drag that starts off the text
// still pans the page); a click without a drag clears the selection;
// Ctrl+C over the view copies the selection as plain text and is left to
// the window's own Copy shortcut while nothing is selected.
class PageTextOverlay : public QObject
{
    Q_OBJECT

public:
    PageTextOverlay(PDFView *view, TextSearchEngine *search, QObject *parent = nullptr);

    // Highlights `hits` of page `page` (1-based), `current` distinct, and
    // scrolls the current one into view once that page is on screen. The
    // other pages in sight show their hits of `query` too.
    void showSearchHits(int page, const std::shared_ptr<const PdfPageText> &layout,
                        const QList<TextHit> &hits, int current, const QString &query = QString(),
                        const TextSearchOptions &options = TextSearchOptions());
    void clearSearchHits();

    // Selects every character of the current page (once its text is read).
    void selectAll();
    void clearSelection();
    bool hasSelection() const;
    QString selectedText() const;
    // Puts the selection on the clipboard; false when nothing is selected.
    bool copySelection();

    // Rectangles in scene coordinates, as drawn (hits: on every page).
    QList<QRectF> selectionSceneRects() const;
    QList<QRectF> hitSceneRects() const;
    QRectF currentHitSceneRect() const;
    // The selected characters' rectangles in page points (merged per line),
    // on page textPage(); empty without a selection.
    QList<QRectF> selectionPageRects() const;
    // The page whose text is known (0: none yet).
    int textPage() const { return _text ? _text_page : 0; }

    // Merged rectangles, in page points, of the characters [start, start + length).
    static QList<QRectF> characterRects(const PdfPageText &text, int start, int length);
    // The text of the characters from `anchor` to `cursor` (both included,
    // either order) as copying gives it.
    static QString selectionText(const PdfPageText &text, int anchor, int cursor);

Q_SIGNALS:
    void selectionChanged();
    void pageTextKnown(int page);
    // The current search hit has been scrolled into view; where it shows,
    // in global coordinates.
    void currentHitShown(const QRect &global_rect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onPageChanged(int page);
    void onPageShown(int page);
    void onViewClosed();
    void onPageTextReady(int page, const std::shared_ptr<const PdfPageText> &text);

    void forgetText(int page);
    void prepareText();
    void fetchText(int page);
    void refresh();
    // The hits on the pages in sight other than the one the main layer
    // carries.
    void refreshOtherPages();
    bool drawsHitsOf(int page) const;
    void pageHits(int page, const QGraphicsItem *page_item, QList<QRectF> *rects, QRectF *current);
    PageTextLayerItem *otherLayer(int page, QGraphicsItem *page_item);
    void hitRects(const QGraphicsItem *page_item, const PdfPageText &text, const QList<TextHit> &hits,
                  int current_hit, QList<QRectF> *rects, QRectF *current) const;
    PageTextLayerItem *layerItem();
    QGraphicsItem *pageItem() const;
    bool pageOnScreen() const;
    void followPointerPage(const QPoint &viewport_pos, bool pressed);
    void scrollToCurrentHit();
    QList<QRectF> toItemRects(const QGraphicsItem *page_item, const PdfPageText &text,
                              const QList<QRectF> &page_rects) const;
    QRectF toItemRect(const QGraphicsItem *page_item, const PdfPageText &text, const QRectF &page_rect) const;
    int characterAt(const QPoint &viewport_pos, bool nearest) const;
    void setSelection(int anchor, int cursor);
    bool handleMouse(QEvent *event);
    bool handleKey(QEvent *event);
    void updateCursor(const QPoint &viewport_pos);

    PDFView *_view;
    TextSearchEngine *_search;
    QPointer<PageTextLayerItem> _item;
    // The page whose image is on screen; in continuous mode, the page the
    // reader last pointed at or searched on, which carries the layer.
    int _shown_page = 0;

    // Text of the view's current page.
    int _text_page = 0;
    std::shared_ptr<const PdfPageText> _text;
    int _requested_page = 0; // asked of the search engine, not answered yet
    bool _pointer_on_page = false;
    bool _select_all_pending = false;

    // Selection: characters from the anchor to the cursor, both included.
    int _anchor = -1;
    int _cursor = -1;
    bool _pressed = false;
    bool _dragged = false;
    QPoint _press_pos;

    // Search hits.
    int _hits_page = 0;
    std::shared_ptr<const PdfPageText> _hits_text;
    QList<TextHit> _hits;
    int _current_hit = -1;
    bool _scroll_pending = false;
    // What the search looks for, to find its hits on the other pages.
    std::unique_ptr<TextMatcher> _matcher;
    std::map<int, QPointer<PageTextLayerItem>> _other_layers;
    // Pages whose text was asked for to show their hits.
    QSet<int> _texts_asked;
};
