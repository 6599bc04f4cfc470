#pragma once

#include "PageLayout.h"
#include "session/PageRasterKey.h"
#include "session/PageSizeProbe.h"
#include "session/RenderClient.h"

#include <QObject>
#include <QPixmap>
#include <QTimer>

#include <map>

class PDFDocument;
class PageGraphicsView;
class PageSheetItem;
class RenderScheduler;

// The page sheets of both modes. Continuous (active): every page stacked
// top to bottom in a PageLayout, scrolled through with the view's document
// scroll bar. Single page (inactive): one sheet, the page on screen, laid
// out alone and scrolled with the graphics view's own scroll bars.
//
// In continuous mode: Only the
// pages in sight, and one or two around them, have items in the scene,
// placed relative to the viewport's top, so scene coordinates stay within a
// few pages' height whatever the document's length and zoom. It asks the
// render scheduler for the pages in sight first, then the pages around
// them, withdraws what scrolled away, and measures page sizes as pages come
// near, correcting the layout without moving the page at the top. It is one
// client of the scheduler: each refresh states the images it wants now.
class PageStack : public QObject
{
    Q_OBJECT

public:
    // Pages kept ready below and above the pages in sight.
    static constexpr int PAGES_AHEAD = 1;
    static constexpr int PAGES_BEHIND = 1;
    // At most this many pages have items at once (tiny pages at a small zoom).
    static constexpr int MAX_SHEETS = 200;
    // Pixels one wheel line scrolls.
    static constexpr int SCROLL_STEP = 20;

    PageStack(PageGraphicsView *view, RenderScheduler *scheduler, QObject *parent = nullptr);
    ~PageStack() override;

    // Active: the stack owns the scene's pages and the document scroll bar.
    void setActive(bool active);
    bool isActive() const { return _active; }
    // Paged: the layout shows one row (a page or a spread) at a time, the
    // row of the page shown, centred in the viewport where it is smaller;
    // otherwise every row is stacked.
    void setPaged(bool paged);
    bool isPaged() const { return _layout.mode() == PageLayout::Mode::SinglePage; }
    void setSpread(SpreadLayout::Options options);
    // Paged: lays out the row of `page`, scrolled to its top when the row changes.
    void showRowOf(int page);

    void setDocument(PDFDocument *doc);
    // A document was loaded with `page_count` pages: they are laid out, and
    // shown at the next refresh (the view settles on its zoom first).
    void open(int page_count);
    // While held, a refresh places the pages but asks for no images or
    // sizes: the view is changing its zoom in steps and asks once at the end.
    void holdRequests(bool held) { _requests_held = held; }
    // Drops every page item and the layout (the document closed).
    void close();

    // Keeps the point of the page under `anchor` (viewport position) there.
    void setZoom(double zoom, const QPointF &anchor);
    void setRotation(int quarter_turns);
    void setDevicePixelRatio(double ratio);
    const PageLayout &layout() const { return _layout; }

    // Single-page mode. The sheet is laid out by a layout of its own: it
    // shows a raster's whole pixels, and the sizes measured for every page
    // stay apart from them.
    PageSheetItem *singleSheet() const { return _single_sheet; }
    // Lays `page` (of `page_count`) out alone at `points` and `zoom`, at the
    // stack's rotation; the scroll range is that page.
    void placeSinglePage(int page, int page_count, const QSizeF &points, double zoom);
    // No page on screen: an empty sheet and no scroll range.
    void clearSinglePage();
    // The scene was cleared, the sheet with it: a new, empty one.
    void renewSingleSheet();

    // The layout position at the viewport's top edge, and its largest value.
    double scrollTop() const { return _scroll_y; }
    double maxScroll() const;
    void scrollTo(double top);
    void scrollToPageTop(int page);
    // Scrolls `point` of `page` to `margin` pixels below the viewport's top.
    void scrollPointToTop(int page, const QPointF &point, double margin);
    // Scrolls `point` of `page` to the middle of the viewport.
    void centreOn(int page, const QPointF &point);
    // Scrolls as little as needed to show `points` (a rectangle on `page`).
    void ensureVisible(int page, const QRectF &points, int margin);
    // A scroll the user asked for (wheel, keys, the scroll bar).
    void scrollByUser(double pixels);
    double viewportHeight() const;

    // The page that holds the viewport's centre line.
    int pageAtCentre() const;
    std::pair<int, int> visiblePages() const;
    PageLayout::PagePoint pagePointAt(const QPoint &viewport_pos) const;
    QPointF viewportPositionOf(int page, const QPointF &point) const;
    QRectF pageRectInViewport(int page) const;
    PageSheetItem *sheet(int page) const;
    // The image of `page` made for the zoom in force, or null.
    QPixmap sharpImage(int page) const;
    bool isWaitingForVisiblePages() const;
    PageRasterKey keyFor(int page) const;
    // The page view's one client of the scheduler, in both modes.
    RenderClient &client() { return _client; }

public Q_SLOTS:
    // Lays out the pages in sight and asks for their images.
    void refresh();

Q_SIGNALS:
    void scrolledByUser();
    // A page got its image for the zoom in force.
    void pageImageShown(int page, const QPixmap &image);

private:
    void onImageReady(const PageRasterKey &key, const QPixmap &image);
    void onPageMeasured(int page, const QSizeF &points);
    void onPageDropped(int page);
    void onPageColoursChanged();
    // A blank sheet's colour: white in the page colours in force.
    QColor paper() const;
    void onBarMoved(int value);
    void refreshLater();
    void removeSheets();
    PageSheetItem *ensureSheet(int page);
    void placeSheet(PageSheetItem *sheet) const;
    void askForImages(int first_visible, int last_visible, int keep_first, int keep_last, int ahead_first,
                      int ahead_last);
    void showImage(PageSheetItem *sheet, const QPixmap &image);
    void markImagesStale();
    void updateSceneRect();
    void syncBar();
    void layOutRowOf(int page);
    // Paged: the space above a row lower than the viewport, which centres it.
    double topMargin() const;
    // Where images are wanted beside the pages with sheets, paged: the rows before and after.
    std::pair<int, int> aheadPages(int first, int last) const;
    QPointF toLayout(const QPointF &viewport_pos) const;
    QPointF toViewport(const QPointF &layout_pos) const;
    void scrollHorizontallyTo(double layout_x, double viewport_x);

    PageGraphicsView *_view;
    RenderScheduler *_scheduler;
    RenderClient _client;
    PDFDocument *_document = nullptr;
    // The session's page sizes.
    PageSizeProbe &_probe;
    PageLayout _layout;
    bool _active = false;
    bool _rasterises = false;
    double _scroll_y = 0;
    double _bar_unit = 1.0; // layout pixels per step of the scroll bar
    bool _syncing_bar = false;
    bool _refresh_pending = false;
    bool _requests_held = false;
    std::map<int, PageSheetItem *> _sheets;
    PageLayout _single_layout;
    PageSheetItem *_single_sheet = nullptr;
};
