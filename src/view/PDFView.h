#pragma once

#include "session/FitMode.h"
#include "PageGraphicsView.h"
#include "PageLayout.h"
#include "PageNumberField.h"
#include "session/PageRasterCache.h"
#include "session/PageRasterKey.h"
#include "PageRequestController.h"
#include "PageScroller.h"
#include "session/PageDisplay.h"
#include "session/RenderScheduler.h"

#include <QPixmap>
#include <QThreadPool>
#include <QWidget>

#include <memory>

class DocumentSession;
class FitModeKeeper;
class PageContentBoxes;
class PDFDocument;
class PageControlBar;
class PagePanner;
class PageSheetItem;
class PageStack;
class QGraphicsItem;
class QGraphicsScene;
class QGraphicsView;
class QKeyEvent;
class QLabel;
class QPushButton;
class QSlider;


// Shows the current page of the document model with a navigation and zoom
// bar. It renders through its session's scheduler and reports its page and
// zoom to the session, which tells the rest of the reader.
class PDFView : public QWidget, public PageDisplay
{
    Q_OBJECT

public:
    explicit PDFView(DocumentSession &session, QWidget *parent = nullptr);
    ~PDFView() override;

    void setDocument(PDFDocument *doc);
    bool setCurrentPage(int page);
    bool goToPage(int page) override;
    PageDisplayState displayState() const override;
    void restoreDisplayState(const PageDisplayState &state) override;
    // Goes to `page` and shows `point` on it (in points from the page's
    // top-left corner, as rasterised) at the top of the viewport.
    // In continuous mode, `margin` pixels stay free above the point.
    bool goToPosition(int page, const QPointF &point, int margin = 0);
    // The page and the point on it (points, as rasterised) under a position
    // in graphics_view's viewport; page 0 where no page is. And back.
    PageLayout::PagePoint pagePointAt(const QPoint &viewport_pos) const;
    QPointF viewportPositionOf(int page, const QPointF &point) const override;
    std::pair<int, QPointF> pageAtViewport(const QPoint &viewport_pos) const override;
    QWidget *pageViewport() const override;
    // Continuous scrolling: every page stacked top to bottom in one scroll
    // range, the current page being the one at the viewport's centre line.
    // Off (single page) by default. Switching keeps the current page.
    void setContinuousScrolling(bool on);
    bool continuousScrolling() const;
    // Which pages share a row (two side by side, a book's spreads) and in
    // which order; one page per row by default. Keys and the page buttons
    // turn by a row; Fit Width and Fit Page fit the row.
    void setPageSpread(SpreadLayout::Options spread);
    SpreadLayout::Options pageSpread() const { return _spread; }
    // The first and last page shown beside `page` in its row: the page
    // alone where no pages pair.
    std::pair<int, int> pagesOfSpread(int page) const;
    // Whether the pages are shown by the page stack's sheets (every layout
    // but one page at a time), whose pages all map through the calls below.
    bool usesPageStack() const;
    // The first and last page in sight (the current page alone in
    // single-page mode).
    std::pair<int, int> pagesInSight() const override;
    // The item that shows `page` when it is on screen, or null. Its own
    // coordinates map to the page through pageItemScale(): overlays made its
    // children follow the page through every zoom, rotation and scroll.
    QGraphicsItem *pageItem(int page) const override;
    // Item units per page point (as rasterised) of pageItem(page).
    double pageItemScale(int page) const override;
    // The page's size in points as rasterised (upright), where known: any
    // page in continuous mode, the page on screen in single-page mode.
    QSizeF pagePoints(int page) const;
    // Where the page is shown in graphics_view's viewport (empty when not).
    QRectF pageRectInViewport(int page) const;
    // Scrolls as little as needed to show `points`, a rectangle on `page` in
    // page points, turning to the page first in single-page mode.
    void ensurePageRectVisible(int page, const QRectF &points, int margin) override;
    // The page and point (page points) in the middle of the viewport, and
    // back there; not valid where no page is (between pages).
    PageLayout::PagePoint centrePoint() const;
    void centreOn(const PageLayout::PagePoint &at);

    // How the zoom in force fits the page to the viewport: the fit mode
    // chosen, else as Fit Width or Fit Page would set it now (to the whole
    // percentage they settle on), in either mode. A page fitted before its
    // scroll bar appeared counts.
    using Fit = FitMode;
    Fit fitInForce() const;
    // Fit Width and Fit Page hold as modes through resizes, turns, pages of
    // other sizes and a change of scrolling mode, until a zoom is set by
    // hand (setZoomFactor, the zoom commands, the slider, the wheel).
    FitMode fitMode() const;
    // Takes up `mode` without fitting at once: the page is fitted once it is
    // there (a remembered place brought back).
    void keepFitMode(FitMode mode);
    // The Hand tool: a left drag pans instead of selecting text. The middle
    // button pans either way.
    void setHandTool(bool on);
    bool handTool() const;
    // Fit Width and Fit Page leave the page's margins out: they fit the box
    // around what is drawn on it (found in the background once per page;
    // the whole page until then). Off by default.
    void setTrimMargins(bool on);
    bool trimsMargins() const { return _trim_margins; }
    // Fits again as `fit` says (the viewport changed size); None does nothing.
    void refit(Fit fit);
    // The session's scheduler, which also renders for every other client
    // that shows the document's pages (the thumbnail list).
    RenderScheduler &renderScheduler() { return _scheduler; }
    DocumentSession &session() const { return _session; }
    int currentPage() const { return _current_page; }
    int pageCount() const { return _total_pages; }
    void setZoomFactor(double factor);
    double zoomFactor() const override { return _zoom_factor; }
    // A page key (PageDown, PageUp, Space, the arrows, j and k) pressed
    // anywhere in the window does what it does on the page, through the one
    // path the page's own keys take; false for other keys, and while no
    // document is shown.
    bool handlePageKey(const QKeyEvent *event);
    // The keys go to the page number field, its number selected, so that a
    // typed number replaces it.
    void focusPageNumber();

    // The view's turn in quarter turns clockwise (0 to 3). It holds through
    // page changes, zoom and fit until it is turned back or the document
    // closes; the page image itself stays upright.
    void rotateBy(int quarter_turns) override;
    int rotation() const override { return _rotation; }

    // The page image on screen (null when none) and the view that shows it.
    const QPixmap &currentPixmap() const { return _current_pixmap; }
    QGraphicsView *graphicsView() const { return graphics_view; }
    bool isRendering() const override;
    // What the session's tools read of the view.
    QPixmap shownImage() const override { return _current_pixmap; }
    double shownEnlargement() const override;
    double screenPixelRatio() const override;
    // How many render requests the view has made so far, whether a cached
    // image answered them or a task had to rasterise the page.
    int renderRequestCount() const { return _requests->requestCount(); }
    // How many tasks those requests started, and how many the view started
    // on its own to render pages ahead of the reader.
    int renderTaskCount() const { return _requests->taskCount(); }
    int renderAheadCount() const { return _requests->aheadCount(); }

    // Finished page images kept for page turns, bounded in bytes.
    const PageRasterCache &pageCache() const { return _scheduler.cache(); }
    void setPageCacheLimit(qint64 bytes);
    // Whether the next and previous pages are rendered while the view is
    // idle (on by default).
    void setRenderAhead(bool enabled);
    bool rendersAhead() const { return _requests->rendersAhead(); }
    // Whether a newly loaded document opens with its first page fitted to
    // the view's width, rendered once at that zoom (off by default; the main
    // window turns it on).
    void setFitWidthOnLoad(bool enabled) { _fit_width_on_load = enabled; }
    // The zoom a document loaded now opens at whose first page measures
    // `points`, fitted to the view's width as it is laid out; 0 when it
    // would not open fitted (fitting off, or the view not laid out in its
    // window).
    double openingZoom(const QSizeF &points) const;
    // Lays the hidden view out for a first page of `points` shown at `zoom`
    // (single-page mode): its scroll bars come on screen with the window,
    // not a moment later with the page. Nothing once the window is shown.
    void reserveFirstPageArea(const QSizeF &points, double zoom);
    // An image of the first page of `file_path` rendered before the document
    // reached the view: loaded next, that document finds it in the cache,
    // under `key`, instead of rasterising the page again. Withdrawn once the
    // load ends, whether it used the image or not.
    void offerFirstPage(const QString &file_path, const PageRasterKey &key, const QPixmap &image);
    // Withdrawing the offer takes a preview of it off the screen too.
    void withdrawFirstPageOffer();
    // Shows the offered image before its document is loaded, as the load
    // will show it, with the controls for page 1 of `page_count`
    // (single-page mode, nothing loaded yet): the window can come on screen
    // with its page. The load replaces it with the same image; a load that
    // fails takes it away.
    void previewOfferedFirstPage(int page_count);

    // The page cache's limit, shared with everything else that shows the
    // document's pages. Larger rasters (high zoom, high-DPI screens) leave
    // room for fewer pages ahead, never for more memory.
    static constexpr qint64 PAGE_CACHE_BYTES = RenderScheduler::CACHE_BYTES;

public Q_SLOTS:
    void go_first_page();
    void go_prev_page();
    void go_next_page();
    void go_last_page();
    void zoom_in();
    void zoom_out();
    void fit_to_width();
    void fit_to_page();

Q_SIGNALS:
    void pageChanged(int page);
    void zoomChanged(double factor);
    // Pages now pair otherwise, or read the other way.
    void pageSpreadChanged();
    // Emitted before the zoomChanged the change of mode brings, if any.
    void fitModeChanged(FitMode mode);
    void handToolChanged(bool on);
    void viewClosed();
    // A page image has just been put on screen (also a new raster of the same page).
    void pageImageShown(int page);
    // Something the user should read on the status bar.
    void notice(const QString &text);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void on_document_loaded();
    void on_document_load_failed(const QString &error);
    void on_document_closed();
    void on_page_input_changed(int value);
    void on_go_button_clicked();
    void on_zoom_slider_changed(int value);

private:
    // Implementation details are the view's own; fields named as in the
    // design so other code and tests can refer to them.
    void buildUi();
    void render_current_page();
    void show_loading_message();
    void show_error_message(const QString &text);
    void clear_scene_overlay();
    void clear_view();
    void update_display();
    void update_controls();
    void placeSinglePage();
    void placeSheet(int page, const QSizeF &points, double zoom);
    void previewDisplayScale();
    void scrollPagePointTo(const QPointF &point, const QPointF &viewport_pos);
    void zoomByWheel(const QWheelEvent *event);
    void forwardWheelToGraphicsView(QWheelEvent *event);
    void showPageImage(const QPixmap &pixmap, const PageRasterKey &key);
    void showScrollBarsNow();
    void dropFirstPagePreview();
    void showControlsFor(int page, int total, double zoom);
    PageRasterKey keyFor(int page) const;
    void rerenderForScreen();
    void giveKeysToPage();
    void onPageNumberClamped(qint64 typed, int last);
    double sceneUnitsPerPoint() const;
    bool openFittedToWidth();
    double fitWidthOnOpen(const QSizeF &page) const;
    void layOutBeforeFirstFit();
    bool hasLoadedDocument() const;
    bool documentRasterises() const;
    QSizeF pageSizeAtUnitZoom() const;
    // The zoom Fit Width and Fit Page would set now (0 without a page),
    // fitting into `extra_width` more pixels than the viewport has.
    double widthFitZoom(int extra_width = 0) const;
    double pageFitZoom() const;
    bool fitHolds(FitMode mode) const;
    bool applyFit(FitMode mode);
    QRectF fittedPart(int page) const;
    void showFittedPart(FitMode mode);
    void onContentBoxFound(int page);
    QPointF viewportCentreFraction() const;
    void centreOnFraction(const QPointF &fraction);
    void setPageLayout(bool continuous_scrolling, SpreadLayout::Options spread);
    void enterPageStack();
    double rowGaps(int page) const;
    QPointF zoomAnchor() const;
    void followCentrePage();
    void onStackImageShown(int page, const QPixmap &image);
    void adoptCurrentImage(const QPixmap &pixmap, const PageRasterKey &key);
    void leaveContinuousMode();

    DocumentSession &_session;
    PDFDocument *_document = nullptr;
    int _current_page = 1;
    int _total_pages = 1;
    double _zoom_factor = 1.0;
    QPixmap _current_pixmap;
    QString _offered_file;
    PageRasterKey _offered_key;
    QPixmap _offered_first_page;
    bool _showing_preview = false;
    int _last_rendered_page = 0;
    bool _scene_rect_set = false;
    // The zoom at which the image on screen is shown pixel for pixel (in
    // logical pixels): the request's zoom for engine rasters, 1.0 for
    // placeholder pages, which have a fixed size.
    double _pixmap_zoom = 1.0;
    // The page's size at zoom 1.0 when known exactly (the first page's size
    // from the engine); otherwise taken from the image on screen.
    QSizeF _exact_page_size;
    int _exact_page_size_page = 0;
    int _rotation = 0;
    bool _fit_width_on_load = false;
    bool _first_fit_pending = false;
    bool _holding_renders = false;
    // How much the image on screen is enlarged to the page's size shown.
    double _applied_scale = 1.0;
    bool _forwarding_wheel = false;
    bool _continuous_scrolling = false;
    SpreadLayout::Options _spread;
    // Ctrl+wheel zooms about the pointer; other zooms about the centre.
    QPointF _wheel_anchor;
    bool _zoom_at_wheel = false;
    PageStack *_stack = nullptr;
    PageScroller *_scroller = nullptr;
    PageControlBar *_control_bar = nullptr;
    FitModeKeeper *_fit_keeper = nullptr;
    QMetaObject::Connection _scroll_restore; // a reload's scroll, once its page is shown
    PageContentBoxes *_content_boxes = nullptr;
    bool _trim_margins = false;
    // The page whose content was last brought into the middle by a fit.
    int _fitted_part_page = 0;
    PagePanner *_panner = nullptr;

public:
    // Widgets are public so the main window's commands and the tests can
    // reach them, as the rest of the program does with its widgets.
    // The session's: the page images, the pool and the order of renders.
    RenderScheduler &_scheduler;
    // The scheduler's pool, which runs the render tasks.
    QThreadPool &thread_pool;
    PageGraphicsView *graphics_view = nullptr;
    QGraphicsScene *scene = nullptr;
    // The current page's sheet in single-page mode (the page stack's); its
    // coordinates are page points, as in every sheet.
    PageSheetItem *pixmap_item = nullptr;
    QWidget *control_panel = nullptr;
    QLabel *page_info_label = nullptr;
    QPushButton *first_btn = nullptr;
    QPushButton *prev_btn = nullptr;
    PageNumberField *page_input = nullptr;
    QPushButton *go_btn = nullptr;
    QPushButton *next_btn = nullptr;
    QPushButton *last_btn = nullptr;
    QPushButton *zoom_out_btn = nullptr;
    QSlider *zoom_slider = nullptr;
    QPushButton *zoom_in_btn = nullptr;
    QLabel *zoom_label = nullptr;
    QPushButton *fit_width_btn = nullptr;
    QPushButton *fit_page_btn = nullptr;

private:
    // The single page's render requests, through the page stack's client.
    PageRequestController *_requests = nullptr;
};
