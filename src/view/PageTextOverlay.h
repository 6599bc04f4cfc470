#pragma once

#include "TextSelection.h"
#include "core/PdfEngine.h"
#include "document/TextMatcher.h"

#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QSet>
#include <QTimer>

#include <map>
#include <memory>

class PDFView;
class PageTextLayerItem;
class QGraphicsItem;
class QMouseEvent;
class TextSearchEngine;

// Search hits and text selection over the page view, drawn by one layer on
// each page in sight, in that page's coordinates, whatever the layout.
// Selecting is an editor's: dragging from a character selects in reading
// order, across pages too; a double click takes a word, a triple click a
// line, Shift+click extends; a click without a drag clears. A drag that
// starts off the text still pans the page. Ctrl+C over the view copies the
// selection as plain text and is left to the window's own Copy shortcut
// while nothing is selected; a selection the user makes is also offered as
// the primary selection where the system has one.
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
    bool hasSelection() const { return !_selection.isEmpty(); }
    // The text copying gives: pages whose text is not read yet give none.
    QString selectedText() const;
    // Puts the selection on the clipboard, once every selected page's text
    // is read; false when nothing is selected.
    bool copySelection();

    // Rectangles in scene coordinates, as drawn on every page in sight.
    QList<QRectF> selectionSceneRects() const;
    QList<QRectF> hitSceneRects() const;
    QRectF currentHitSceneRect() const;
    // The first selected page, and the selected characters' rectangles on
    // it in page points (merged per line); 0 and empty without a selection.
    int selectionPage() const { return _selection.first().page; }
    QList<QRectF> selectionPageRects() const;
    // The page under the pointer whose text is known (0: none yet).
    int textPage() const;

    // Merged rectangles, in page points, of the characters [start, start + length).
    static QList<QRectF> characterRects(const PdfPageText &text, int start, int length);

    // Pages a selection spans at most; Shift+click further away stops there.
    static constexpr int MAX_SELECTION_PAGES = 500;

Q_SIGNALS:
    void selectionChanged();
    void pageTextKnown(int page);
    // The current search hit has been scrolled into view; where it shows,
    // in global coordinates.
    void currentHitShown(const QRect &global_rect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onPageShown(int page);
    void onViewClosed();
    void onPageTextReady(int page, const std::shared_ptr<const PdfPageText> &text);

    // Page texts: read on demand, kept while a page is in sight or selected.
    std::shared_ptr<const PdfPageText> textOf(int page) const;
    std::shared_ptr<const PdfPageText> want(int page);
    void forgetUnusedTexts();
    bool selectedTextsKnown();

    void refresh();
    void refreshSoon();
    void drawPage(int page, QGraphicsItem *page_item);
    void pageHits(int page, const QGraphicsItem *page_item, QList<QRectF> *rects, QRectF *current);
    void hitRects(const QGraphicsItem *page_item, const PdfPageText &text, const QList<TextHit> &hits,
                  int current_hit, QList<QRectF> *rects, QRectF *current) const;
    QList<QRectF> selectionRects(int page, const QGraphicsItem *page_item) const;
    QList<QRectF> toItemRects(const QGraphicsItem *page_item, const PdfPageText &text,
                              const QList<QRectF> &page_rects) const;
    QRectF toItemRect(const QGraphicsItem *page_item, const PdfPageText &text, const QRectF &page_rect) const;
    void scrollToCurrentHit();
    QRectF currentHitPoints() const;

    // The character under a viewport position; with `nearest`, the one
    // closest to it on the page under it.
    TextSpot spotAt(const QPoint &viewport_pos, bool nearest);
    void pointerAt(const QPoint &viewport_pos);
    void setSelection(const TextSelection &selection);
    void selectUnit(const TextSpot &spot, SelectionUnit unit, bool extend);
    void finishSelection();
    void offerPrimary();
    void dragTo(const QPoint &viewport_pos);
    void scrollWhileDragging();
    bool press(const QMouseEvent *mouse, int clicks);
    int countClick(const QMouseEvent *mouse);
    bool handleMouse(QEvent *event);
    bool handleKey(QEvent *event);
    void updateCursor(const QPoint &viewport_pos);

    PDFView *_view;
    TextSearchEngine *_search;
    std::map<int, QPointer<PageTextLayerItem>> _layers;

    std::map<int, std::shared_ptr<const PdfPageText>> _texts;
    QSet<int> _texts_asked;
    QSet<int> _texts_failed;
    bool _pointer_on_page = false;
    QPoint _pointer_pos;
    int _pointer_page = 0;

    TextSelection _selection;
    int _select_all_page = 0; // Select All waits for this page's text
    bool _copy_pending = false;
    bool _primary_pending = false;
    bool _refresh_queued = false;
    bool _pressed = false;
    bool _dragged = false;
    QPoint _press_pos;
    SelectionUnit _unit = SelectionUnit::Character;
    // The last press, to count double and triple clicks.
    int _clicks = 0;
    quint64 _click_time = 0;
    QPoint _click_pos;
    // Where the selection started, shown once the pointer drags from it.
    TextSpot _press_spot;
    // Scrolls on while a drag is held above or below the view.
    QTimer _drag_scroll;

    // Search hits.
    int _hits_page = 0;
    std::shared_ptr<const PdfPageText> _hits_text;
    QList<TextHit> _hits;
    int _current_hit = -1;
    bool _scroll_pending = false;
    // What the search looks for, to find its hits on the other pages.
    std::unique_ptr<TextMatcher> _matcher;
    std::map<int, QList<TextHit>> _other_hits;
};
