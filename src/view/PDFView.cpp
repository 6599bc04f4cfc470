#include "PDFView.h"

#include "session/DocumentSession.h"

#include "FitModeKeeper.h"
#include "PageContentBoxes.h"
#include "PageControlBar.h"
#include "PagePanner.h"
#include "PageNumberField.h"
#include "PageSheetItem.h"
#include "PageStack.h"
#include "session/RenderScheduler.h"
#include "SteadyLabel.h"
#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr double MIN_ZOOM = 0.1;
constexpr double MAX_ZOOM = 4.0;
constexpr double ZOOM_STEP = 0.25;
constexpr int FIT_MARGIN = 20;

// The zoom as a whole percentage, truncated toward zero.
int zoom_percent(double factor)
{
    return static_cast<int>(factor * 100.0);
}

QString zoom_text(double factor)
{
    return QStringLiteral("%1%").arg(zoom_percent(factor));
}

// The whole percentage at or below a fitted zoom; one that is a whole
// percentage itself (1.15) counts as that, however it is stored.
int fit_percent(double factor)
{
    return static_cast<int>(std::floor(factor * 100.0 + 1e-6));
}

} // namespace

PDFView::PDFView(DocumentSession &session, QWidget *parent)
    : QWidget(parent)
    , _session(session)
    , _scheduler(session.renderScheduler())
    , thread_pool(_scheduler.pool())
{
    buildUi();
    _requests = new PageRequestController(_scheduler, _stack->client(),
                                          PageRequestController::Pages{
                                              [this] { return _current_page; },
                                              [this] { return _total_pages; },
                                              [this] { return hasLoadedDocument() && !usesPageStack(); },
                                              [this](int page) { return keyFor(page); },
                                          },
                                          this);
    connect(_requests, &PageRequestController::loadingStarted, this, &PDFView::show_loading_message);
    connect(_requests, &PageRequestController::imageAccepted, this, &PDFView::showPageImage);
    connect(this, &PDFView::pageChanged, &_session, &DocumentSession::followShownPage);
    connect(this, &PDFView::zoomChanged, &_session, &DocumentSession::followShownZoom);
    // Only the texts change: the labels also go while the document closes,
    // when the controls must not move the view.
    connect(&_session, &DocumentSession::pageLabelsChanged, this, [this] {
        _control_bar->setPageLabels(_session.pageLabels());
        _control_bar->showPage(_current_page, _total_pages);
    });
    _session.setDisplay(this);
}

// The session's scheduler outlives the view: what the view still wants is
// withdrawn with its page stack's client. The requests go first, since they
// ask through that client.
PDFView::~PDFView()
{
    delete _requests;
    _requests = nullptr;
    if (_session.display() == this)
        _session.setDisplay(nullptr);
}

void PDFView::setPageCacheLimit(qint64 bytes)
{
    _scheduler.cache().setByteLimit(bytes);
}

void PDFView::setRenderAhead(bool enabled)
{
    _requests->setRenderAhead(enabled);
}

void PDFView::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    scene = new QGraphicsScene(this);
    // A page and a few overlays: a plain list beats keeping a search tree
    // up to date on every page change.
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    graphics_view = new PageGraphicsView(scene, this);
    graphics_view->setRenderHint(QPainter::Antialiasing, true);
    graphics_view->setRenderHint(QPainter::SmoothPixmapTransform, true);
    graphics_view->setRenderHint(QPainter::TextAntialiasing, true);
    graphics_view->setDragMode(QGraphicsView::ScrollHandDrag);
    graphics_view->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    graphics_view->setResizeAnchor(QGraphicsView::AnchorUnderMouse);
    graphics_view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    graphics_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    graphics_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Ctrl+wheel over the page zooms instead of paging the scroll bars.
    graphics_view->viewport()->installEventFilter(this);
    // Page keys over a focused page scroll it and turn pages at its edges.
    graphics_view->installEventFilter(this);
    layout->addWidget(graphics_view, 1);
    _stack = new PageStack(graphics_view, &_scheduler, this);
    pixmap_item = _stack->singleSheet();
    connect(_stack, &PageStack::scrolledByUser, this, &PDFView::followCentrePage);
    connect(_stack, &PageStack::pageImageShown, this, &PDFView::onStackImageShown);
    _scroller = new PageScroller(graphics_view, _stack, this);
    connect(_scroller, &PageScroller::pageWanted, this, &PDFView::setCurrentPage);
    _panner = new PagePanner(graphics_view, _stack, this);
    _fit_keeper = new FitModeKeeper(FitModeKeeper::View{
                                        [this](FitMode mode) { return fitHolds(mode); },
                                        [this](FitMode mode) { return applyFit(mode); },
                                    },
                                    this);
    connect(_fit_keeper, &FitModeKeeper::modeChanged, this, &PDFView::fitModeChanged);
    // What a fit depends on: the room, the page shown, the page in the middle.
    connect(graphics_view, &PageGraphicsView::viewportResized, _fit_keeper, &FitModeKeeper::refitLater);
    connect(this, &PDFView::pageImageShown, _fit_keeper, &FitModeKeeper::refitLater);
    connect(this, &PDFView::pageChanged, _fit_keeper, &FitModeKeeper::refitLater);
    _content_boxes = new PageContentBoxes(_scheduler, this);
    connect(_content_boxes, &PageContentBoxes::boxFound, this, &PDFView::onContentBoxFound);
    // A trimmed page shown anew has its content brought into the middle.
    connect(this, &PDFView::pageImageShown, this, [this](int page) {
        if (_trim_margins && _fit_keeper->mode() != FitMode::None && page == _current_page
            && page != _fitted_part_page)
            showFittedPart(_fit_keeper->mode());
    });

    auto *bar = new PageControlBar(this);
    control_panel = bar;
    _control_bar = bar;
    page_info_label = bar->page_info_label;
    first_btn = bar->first_btn;
    prev_btn = bar->prev_btn;
    page_input = bar->page_input;
    go_btn = bar->go_btn;
    next_btn = bar->next_btn;
    last_btn = bar->last_btn;
    zoom_out_btn = bar->zoom_out_btn;
    zoom_slider = bar->zoom_slider;
    zoom_in_btn = bar->zoom_in_btn;
    zoom_label = bar->zoom_label;
    fit_width_btn = bar->fit_width_btn;
    fit_page_btn = bar->fit_page_btn;
    layout->addWidget(control_panel);

    // Connected after the initial values are set, so no handler runs here.
    connect(first_btn, &QPushButton::clicked, this, &PDFView::go_first_page);
    connect(prev_btn, &QPushButton::clicked, this, &PDFView::go_prev_page);
    connect(page_input, &QSpinBox::valueChanged, this, &PDFView::on_page_input_changed);
    connect(page_input, &PageNumberField::entered, this, &PDFView::giveKeysToPage);
    connect(page_input, &PageNumberField::clampedToLast, this, &PDFView::onPageNumberClamped);
    connect(page_input, &PageNumberField::noSuchPage, this,
            [this](const QString &typed) { Q_EMIT notice(QStringLiteral("There is no page %1").arg(typed)); });
    connect(go_btn, &QPushButton::clicked, this, &PDFView::on_go_button_clicked);
    connect(next_btn, &QPushButton::clicked, this, &PDFView::go_next_page);
    connect(last_btn, &QPushButton::clicked, this, &PDFView::go_last_page);
    connect(zoom_out_btn, &QPushButton::clicked, this, &PDFView::zoom_out);
    connect(zoom_slider, &QSlider::valueChanged, this, &PDFView::on_zoom_slider_changed);
    connect(zoom_in_btn, &QPushButton::clicked, this, &PDFView::zoom_in);
    connect(fit_width_btn, &QPushButton::clicked, this, &PDFView::fit_to_width);
    connect(fit_page_btn, &QPushButton::clicked, this, &PDFView::fit_to_page);
}

// ---- document ---------------------------------------------------------------

void PDFView::setDocument(PDFDocument *doc)
{
    if (_document)
        disconnect(_document, nullptr, this, nullptr);
    _document = doc;
    _scheduler.setDocument(doc);
    _stack->setDocument(doc);
    if (!doc)
        return;
    connect(doc, &PDFDocument::documentLoaded, this, &PDFView::on_document_loaded);
    connect(doc, &PDFDocument::documentLoadFailed, this, &PDFView::on_document_load_failed);
    connect(doc, &PDFDocument::documentClosed, this, &PDFView::on_document_closed);
    if (doc->isLoaded()) {
        on_document_loaded();
    } else {
        _total_pages = 1;
        _current_page = 1;
        update_display();
    }
}

bool PDFView::hasLoadedDocument() const
{
    return _document && _document->isLoaded();
}

bool PDFView::documentRasterises() const
{
    // Only the GUI thread replaces the engine handle, so looking at it here
    // needs no lock (and must not wait for a render holding it).
    return FULL_ENGINE_AVAILABLE() && _document && _document->engineDocument();
}

void PDFView::on_document_loaded()
{
    if (!_document)
        return;
    _content_boxes->clear();
    _fitted_part_page = 0;
    _total_pages = std::max(1, _document->pageCount());
    _current_page = 1;
    // Not where the reader had scrolled the previous document to.
    _scroller->aim(1, PageScroller::Target::Top);
    page_input->setMaximum(_total_pages);
    SteadyLabel::holdHeight(page_info_label);
    update_display();
    _scheduler.cache().clear();
    if (!_offered_first_page.isNull() && _offered_file == _document->filePath())
        _scheduler.cache().insert(_offered_key, _offered_first_page);
    withdrawFirstPageOffer();
    _stack->open(_total_pages);
    // Fitting means something only in a window on screen; the view itself
    // may still be hidden behind the welcome page, then it fits when shown.
    if (_fit_width_on_load && window()->isVisible()) {
        if (!isVisible()) {
            _first_fit_pending = true;
            return;
        }
        if (openFittedToWidth())
            return;
    }
    render_current_page();
}

void PDFView::offerFirstPage(const QString &file_path, const PageRasterKey &key, const QPixmap &image)
{
    _offered_file = file_path;
    _offered_key = key;
    _offered_first_page = image;
}

void PDFView::withdrawFirstPageOffer()
{
    _offered_first_page = QPixmap();
    dropFirstPagePreview();
}

void PDFView::previewOfferedFirstPage(int page_count)
{
    if (_offered_first_page.isNull() || usesPageStack() || (_document && _document->isLoaded()) || page_count < 1)
        return;
    // Pixel for pixel, as the load will show it at the zoom it was made for.
    const double zoom = _offered_key.imageZoom();
    pixmap_item->setImage(_offered_first_page, true);
    placeSheet(1, _offered_first_page.deviceIndependentSize() / (PDFRenderWorker::RASTER_SCALE_PER_ZOOM * zoom),
               zoom);
    showScrollBarsNow();
    graphics_view->verticalScrollBar()->setValue(graphics_view->verticalScrollBar()->minimum());
    showControlsFor(1, page_count, _offered_key.zoom);
    _showing_preview = true;
}

void PDFView::dropFirstPagePreview()
{
    if (!_showing_preview)
        return;
    _showing_preview = false;
    _stack->clearSinglePage();
    showControlsFor(1, 1, _zoom_factor);
    update_controls();
}

// The controls as they are with `page` of `total` shown at `zoom`, set
// without acting on it: the view itself is left as it is.
void PDFView::showControlsFor(int page, int total, double zoom)
{
    _control_bar->showPage(page, total);
    _control_bar->updateControls(true, page, total);
    const QSignalBlocker quiet_page_input(page_input);
    page_input->setValue(page);
    const QSignalBlocker quiet_slider(zoom_slider);
    zoom_slider->setValue(zoom_percent(zoom));
    zoom_label->setText(zoom_text(zoom));
}

void PDFView::on_document_load_failed(const QString &error)
{
    dropFirstPagePreview();
    // An area laid out for a first page that never came would leave the
    // message off centre.
    if (_current_pixmap.isNull())
        graphics_view->setSceneRect(QRectF());
    show_error_message(QStringLiteral("Document load failed: %1").arg(error));
}

void PDFView::on_document_closed()
{
    // The document has cancelled its registered tasks already; forgetting the
    // pending request makes sure nothing they still deliver is shown.
    _requests->dropPending();
    _first_fit_pending = false;
    disconnect(_scroll_restore);
    _content_boxes->clear();
    _fitted_part_page = 0;
    clear_view();
    Q_EMIT viewClosed();
}

// ---- navigation ---------------------------------------------------------------

bool PDFView::setCurrentPage(int page)
{
    if (page < 1 || page > _total_pages)
        return false;
    if (usesPageStack()) {
        _current_page = page;
        {
            const QSignalBlocker blocker(page_input);
            page_input->setValue(page);
        }
        update_display();
        if (!_scroller->applyAimOnStack(page))
            _stack->scrollToPageTop(page);
        _requests->countRequest();
        adoptCurrentImage(_stack->sharpImage(page), _stack->keyFor(page));
        Q_EMIT pageChanged(page);
        return true;
    }
    // A page turned to opens at its top, unless it is reached by scrolling
    // past an edge or to a given position.
    if (page != _last_rendered_page && !_scroller->isAimedAt(page))
        _scroller->aim(page, PageScroller::Target::Top);
    _current_page = page;
    {
        const QSignalBlocker blocker(page_input);
        page_input->setValue(page);
    }
    update_display();
    if (page != _last_rendered_page)
        render_current_page();
    Q_EMIT pageChanged(page);
    return true;
}

bool PDFView::goToPage(int page)
{
    return setCurrentPage(page);
}

PageDisplayState PDFView::displayState() const
{
    return PageDisplayState{_current_page, _zoom_factor, fitMode(),
                            QPointF(graphics_view->horizontalScrollBar()->value(),
                                    graphics_view->verticalScrollBar()->value())};
}

void PDFView::restoreDisplayState(const PageDisplayState &state)
{
    if (state.fit == FitMode::None)
        setZoomFactor(state.zoom);
    else
        keepFitMode(state.fit);
    const int target = std::clamp(state.page, 1, std::max(1, _total_pages));
    if (target != _current_page)
        setCurrentPage(target);
    disconnect(_scroll_restore);
    _scroll_restore = connect(this, &PDFView::pageImageShown, this, [this, target, state](int shown) {
        if (_current_page != target) {
            disconnect(_scroll_restore);
            return;
        }
        if (shown != target)
            return;
        disconnect(_scroll_restore);
        graphics_view->horizontalScrollBar()->setValue(int(state.scroll.x()));
        graphics_view->verticalScrollBar()->setValue(int(state.scroll.y()));
    });
}

bool PDFView::goToPosition(int page, const QPointF &point, int margin)
{
    if (page < 1 || page > _total_pages)
        return false;
    if (usesPageStack()) {
        setCurrentPage(page);
        _stack->scrollPointToTop(page, point, margin);
        followCentrePage();
        return true;
    }
    _scroller->aim(page, PageScroller::Target::Point, point);
    if (!setCurrentPage(page))
        return false;
    // Already on screen: no image is coming to carry the scroll.
    if (page == _last_rendered_page && !_current_pixmap.isNull())
        _scroller->applyAim(page, pixmap_item->sceneTransform());
    return true;
}

void PDFView::go_first_page()
{
    setCurrentPage(1);
}

// By a row: a spread where two pages share one.
void PDFView::go_prev_page()
{
    const int first = _stack->layout().rowPages(_current_page).first;
    if (usesPageStack() && first > 1)
        setCurrentPage(_stack->layout().rowPages(first - 1).first);
    else if (_current_page > 1)
        setCurrentPage(_current_page - 1);
}

void PDFView::go_next_page()
{
    const int last = _stack->layout().rowPages(_current_page).second;
    if (usesPageStack() && last >= 1)
        setCurrentPage(std::min(_total_pages, last + 1));
    else if (_current_page < _total_pages)
        setCurrentPage(_current_page + 1);
}

void PDFView::go_last_page()
{
    setCurrentPage(_total_pages);
}

void PDFView::on_page_input_changed(int value)
{
    if (value != _current_page)
        setCurrentPage(value);
}

void PDFView::on_go_button_clicked()
{
    setCurrentPage(page_input->value());
    giveKeysToPage();
}

// After the page number is taken, PageDown and the arrows read on in the
// page instead of stepping the number box.
void PDFView::giveKeysToPage()
{
    graphics_view->setFocus(Qt::OtherFocusReason);
}

void PDFView::onPageNumberClamped(qint64 typed, int last)
{
    Q_EMIT notice(QStringLiteral("There is no page %1: showing the last page, %2").arg(typed).arg(last));
}

// ---- zoom ---------------------------------------------------------------------

void PDFView::setZoomFactor(double factor)
{
    _fit_keeper->zoomSetByHand();
    if (std::isnan(factor))
        factor = _zoom_factor;
    _zoom_factor = std::clamp(factor, MIN_ZOOM, MAX_ZOOM);
    if (_fit_keeper->isFitting()) {
        // A fit keeps the zoom it computed: the slider only shows it.
        const QSignalBlocker quiet(zoom_slider);
        zoom_slider->setValue(fit_percent(_zoom_factor));
        zoom_label->setText(QStringLiteral("%1%").arg(fit_percent(_zoom_factor)));
    } else {
        // Moving the slider re-enters here through its handler; the nested
        // call leaves the factor it settled on in _zoom_factor.
        zoom_slider->setValue(zoom_percent(_zoom_factor));
        zoom_label->setText(zoom_text(_zoom_factor));
    }
    _stack->setZoom(_zoom_factor, zoomAnchor());
    render_current_page();
    previewDisplayScale();
    Q_EMIT zoomChanged(_zoom_factor);
}

void PDFView::zoom_in()
{
    setZoomFactor(std::min(MAX_ZOOM, _zoom_factor + ZOOM_STEP));
}

void PDFView::zoom_out()
{
    setZoomFactor(std::max(MIN_ZOOM, _zoom_factor - ZOOM_STEP));
}

void PDFView::on_zoom_slider_changed(int value)
{
    setZoomFactor(value / 100.0);
}

// As shown: a quarter turn swaps width and height.
QSizeF PDFView::pageSizeAtUnitZoom() const
{
    const QSizeF upright = _exact_page_size_page == _last_rendered_page && !_exact_page_size.isEmpty()
                               ? _exact_page_size
                               : _current_pixmap.deviceIndependentSize() / _pixmap_zoom;
    return _rotation % 2 ? upright.transposed() : upright;
}

// Continuous mode fits the widest page in sight; a single page, itself.
double PDFView::widthFitZoom(int extra_width) const
{
    const double available = graphics_view->viewport()->width() + extra_width - FIT_MARGIN;
    if (usesPageStack()) {
        if (!hasLoadedDocument())
            return 0;
        const PageLayout &layout = _stack->layout();
        const auto [first, last] = _stack->visiblePages();
        double fit = 0;
        for (int page = first; page >= 1 && page <= last; page = layout.rowPages(page).second + 1) {
            // The gap between a spread's pages keeps its width at every zoom.
            const double gaps = rowGaps(page);
            // A page alone in its row leaves its margins out when trimmed.
            const double part = gaps > 0 ? 1.0 : fittedPart(page).width();
            const double content = (layout.rowRect(page).width() - gaps) / layout.zoom() * part;
            if (content > 0)
                fit = fit > 0 ? std::min(fit, (available - gaps) / content) : (available - gaps) / content;
        }
        return fit;
    }
    if (_current_pixmap.isNull())
        return 0;
    return available / (pageSizeAtUnitZoom().width() * fittedPart(_last_rendered_page).width());
}

double PDFView::pageFitZoom() const
{
    QSizeF page;
    double gaps = 0;
    if (usesPageStack()) {
        if (!hasLoadedDocument())
            return 0;
        const PageLayout &layout = _stack->layout();
        gaps = rowGaps(_current_page);
        const QSizeF row = layout.rowRect(_current_page).size();
        page = QSizeF(row.width() - gaps, row.height()) / layout.zoom();
        if (gaps <= 0)
            page = QSizeF(page.width() * fittedPart(_current_page).width(),
                          page.height() * fittedPart(_current_page).height());
    } else if (!_current_pixmap.isNull()) {
        const QRectF part = fittedPart(_last_rendered_page);
        page = QSizeF(pageSizeAtUnitZoom().width() * part.width(), pageSizeAtUnitZoom().height() * part.height());
    }
    if (page.isEmpty())
        return 0;
    const QSize viewport = graphics_view->viewport()->size();
    return std::min((viewport.width() - FIT_MARGIN - gaps) / page.width(),
                    (viewport.height() - FIT_MARGIN) / page.height());
}

double PDFView::rowGaps(int page) const
{
    const auto [first, last] = _stack->layout().rowPages(page);
    return std::max(0, last - first) * PageLayout::PAGE_GAP;
}

// Chosen before the page is on screen, the mode fits once it is.
void PDFView::fit_to_width()
{
    if (hasLoadedDocument())
        _fit_keeper->choose(FitMode::Width);
}

void PDFView::fit_to_page()
{
    if (!hasLoadedDocument())
        return;
    const int current = _current_page;
    const bool fits_now = pageFitZoom() > 0;
    _fit_keeper->choose(FitMode::Page);
    // The whole page in sight, from its top.
    if (fits_now && usesPageStack())
        setCurrentPage(current);
}

// A fit settles on the whole percentage below the exact fit, unless the
// slider stands there already: then the exact fit itself is kept.
bool PDFView::applyFit(FitMode mode)
{
    const double fit = mode == FitMode::Width ? widthFitZoom() : pageFitZoom();
    if (fit <= 0)
        return false;
    const int percent = fit_percent(fit);
    setZoomFactor(zoom_slider->value() == percent ? fit : percent / 100.0);
    // Once the scroll ranges have taken the new zoom in.
    if (_trim_margins)
        QTimer::singleShot(0, this, [this, mode] { showFittedPart(mode); });
    return true;
}

namespace {
// `part` of an upright page (fractions of it) on the page as turned
// clockwise by `quarter_turns`.
QRectF turned_part(const QRectF &part, int quarter_turns)
{
    switch (((quarter_turns % 4) + 4) % 4) {
    case 1:
        return QRectF(1 - part.bottom(), part.left(), part.height(), part.width());
    case 2:
        return QRectF(1 - part.right(), 1 - part.bottom(), part.width(), part.height());
    case 3:
        return QRectF(part.top(), 1 - part.right(), part.height(), part.width());
    default:
        return part;
    }
}
} // namespace

// The part of `page` a fit takes in, as fractions of the page as turned:
// its content where margins are trimmed and the content is known.
QRectF PDFView::fittedPart(int page) const
{
    const QRectF whole(0, 0, 1, 1);
    if (!_trim_margins || page < 1 || !documentRasterises())
        return whole;
    const std::optional<QRectF> box = _content_boxes->box(page);
    return box && !box->isEmpty() ? turned_part(*box, _rotation) : whole;
}

// A trimmed page is wider than the room: its content comes into the middle
// (across for Fit Width, both ways for Fit Page).
void PDFView::showFittedPart(FitMode mode)
{
    const int page = usesPageStack() ? _current_page : _last_rendered_page;
    if (!_trim_margins || page < 1 || !documentRasterises())
        return;
    if (usesPageStack() && rowGaps(page) > 0)
        return;
    const std::optional<QRectF> box = _content_boxes->box(page);
    const QSizeF points = pagePoints(page);
    if (!box || points.isEmpty())
        return;
    _fitted_part_page = page;
    const QPointF centre(box->center().x() * points.width(), box->center().y() * points.height());
    if (mode == FitMode::Page) {
        centreOn(PageLayout::PagePoint{page, centre});
        return;
    }
    const QPointF shown = viewportPositionOf(page, centre);
    QScrollBar *across = graphics_view->horizontalScrollBar();
    across->setValue(across->value()
                     + static_cast<int>(std::lround(shown.x() - graphics_view->viewport()->width() / 2.0)));
}

void PDFView::onContentBoxFound(int page)
{
    if (!_trim_margins || _fit_keeper->mode() == FitMode::None)
        return;
    const auto [first, last] = pagesInSight();
    if (page == _current_page || (page >= first && page <= last)) {
        _fitted_part_page = 0;
        _fit_keeper->refitLater();
    }
}

void PDFView::setTrimMargins(bool on)
{
    if (on == _trim_margins)
        return;
    _trim_margins = on;
    _fitted_part_page = 0;
    _fit_keeper->refitLater();
}

FitMode PDFView::fitMode() const
{
    return _fit_keeper->mode();
}

void PDFView::keepFitMode(FitMode mode)
{
    _fit_keeper->keep(mode);
}

void PDFView::setHandTool(bool on)
{
    if (on == _panner->handTool())
        return;
    _panner->setHandTool(on);
    Q_EMIT handToolChanged(on);
}

bool PDFView::handTool() const
{
    return _panner->handTool();
}

namespace {
// The fit commands settle on the whole percentage below the exact fit
// (unless the slider stood there already); a little more for rounding.
bool zoomFits(double zoom, double fit)
{
    constexpr double PERCENT = 0.01;
    constexpr double TOLERANCE = 0.005;
    return fit > 0 && zoom <= fit + TOLERANCE && zoom >= std::floor(fit / PERCENT) * PERCENT - TOLERANCE;
}
} // namespace

// Nothing to fit counts as fitted: the fit waits for the page.
bool PDFView::fitHolds(FitMode mode) const
{
    // A view out of sight (a tab behind) renders nothing new: it fits
    // again once shown.
    if (!hasLoadedDocument() || !isVisible())
        return true;
    if (mode == FitMode::Page) {
        const double page_fit = pageFitZoom();
        return page_fit <= 0 || zoomFits(_zoom_factor, page_fit);
    }
    const double width_fit = widthFitZoom();
    if (width_fit <= 0 || zoomFits(_zoom_factor, width_fit))
        return true;
    // Fitted without the scroll bar the fitted page then needed.
    const QScrollBar *bar = graphics_view->verticalScrollBar();
    return !usesPageStack() && bar->isVisible() && zoomFits(_zoom_factor, widthFitZoom(bar->width()));
}

PDFView::Fit PDFView::fitInForce() const
{
    if (_fit_keeper->mode() != FitMode::None)
        return _fit_keeper->mode();
    const double width_fit = widthFitZoom();
    const double page_fit = pageFitZoom();
    // Fitted as a whole where the height is what holds the page back.
    if (page_fit < width_fit && zoomFits(_zoom_factor, page_fit))
        return Fit::Page;
    if (zoomFits(_zoom_factor, width_fit))
        return Fit::Width;
    // Fitted to the width before the page grew taller than the view.
    const QScrollBar *bar = graphics_view->verticalScrollBar();
    if (!usesPageStack() && bar->isVisible() && zoomFits(_zoom_factor, widthFitZoom(bar->width())))
        return Fit::Width;
    return Fit::None;
}

void PDFView::refit(Fit fit)
{
    if (fit == Fit::Width)
        fit_to_width();
    else if (fit == Fit::Page)
        fit_to_page();
}

PageLayout::PagePoint PDFView::centrePoint() const
{
    const QPoint centre = graphics_view->viewport()->rect().center();
    if (usesPageStack())
        return _stack->pagePointAt(centre);
    if (_current_pixmap.isNull())
        return {};
    // Beside a small page too: the view keeps the spot, on the page or not.
    return PageLayout::PagePoint{_last_rendered_page, pixmap_item->mapFromScene(graphics_view->mapToScene(centre))};
}

void PDFView::centreOn(const PageLayout::PagePoint &at)
{
    if (!at.isValid())
        return;
    if (usesPageStack()) {
        _stack->centreOn(at.page, at.point);
        followCentrePage();
        return;
    }
    if (at.page == _last_rendered_page && !_current_pixmap.isNull())
        graphics_view->centerOn(pixmap_item->mapToScene(at.point));
}

// ---- display scale ---------------------------------------------------------------

// The page on screen laid out at the zoom and rotation in force. Engine
// rasters are made for the zoom and are shown pixel for pixel; placeholder
// pages have a fixed size and are scaled by the zoom.
void PDFView::placeSinglePage()
{
    placeSheet(_last_rendered_page, _current_pixmap.deviceIndependentSize() / sceneUnitsPerPoint(), _zoom_factor);
    _applied_scale = _zoom_factor / _pixmap_zoom;
}

void PDFView::placeSheet(int page, const QSizeF &points, double zoom)
{
    _stack->placeSinglePage(page, _total_pages, points, zoom);
}

void PDFView::rotateBy(int quarter_turns)
{
    // A page fitted to the width or as a whole is fitted again as it now stands.
    const Fit fit = fitInForce();
    const PageLayout::PagePoint centre = usesPageStack() ? PageLayout::PagePoint{} : centrePoint();
    _rotation = (((_rotation + quarter_turns) % 4) + 4) % 4;
    _stack->setRotation(_rotation);
    if (!usesPageStack() && !_current_pixmap.isNull()) {
        placeSinglePage();
        showScrollBarsNow();
        centreOn(centre);
    }
    refit(fit);
}

// While a raster for a new zoom is on its way, the old one is shown scaled
// to the new size. The point at the viewport's top-left corner stays put,
// so a page read from its top stays at its top.
void PDFView::previewDisplayScale()
{
    if (!_requests->isRendering() || _current_pixmap.isNull() || usesPageStack())
        return;
    if (_zoom_factor / _pixmap_zoom == _applied_scale)
        return;
    const QPointF anchor(0, 0);
    const QPointF point = pixmap_item->mapFromScene(graphics_view->mapToScene(anchor.toPoint()));
    placeSinglePage();
    showScrollBarsNow();
    scrollPagePointTo(point, anchor);
}

// Scrolls so that `point` (page points) shows at `viewport_pos`.
void PDFView::scrollPagePointTo(const QPointF &point, const QPointF &viewport_pos)
{
    const QPointF shown = graphics_view->viewportTransform().map(pixmap_item->mapToScene(point));
    QScrollBar *horizontal = graphics_view->horizontalScrollBar();
    QScrollBar *vertical = graphics_view->verticalScrollBar();
    horizontal->setValue(horizontal->value() + static_cast<int>(std::lround(shown.x() - viewport_pos.x())));
    vertical->setValue(vertical->value() + static_cast<int>(std::lround(shown.y() - viewport_pos.y())));
}

// Where the viewport's centre is on the page as shown, as fractions of its size.
QPointF PDFView::viewportCentreFraction() const
{
    const QPointF centre = graphics_view->mapToScene(graphics_view->viewport()->rect().center());
    const QSizeF size = graphics_view->sceneRect().size();
    return QPointF(centre.x() / size.width(), centre.y() / size.height());
}

void PDFView::centreOnFraction(const QPointF &fraction)
{
    const QSizeF size = graphics_view->sceneRect().size();
    graphics_view->centerOn(fraction.x() * size.width(), fraction.y() * size.height());
}

double PDFView::sceneUnitsPerPoint() const
{
    return PDFRenderWorker::RASTER_SCALE_PER_ZOOM * _pixmap_zoom;
}

PageLayout::PagePoint PDFView::pagePointAt(const QPoint &viewport_pos) const
{
    if (usesPageStack())
        return _stack->pagePointAt(viewport_pos);
    if (_current_pixmap.isNull())
        return {};
    const QPointF point = pixmap_item->mapFromScene(graphics_view->mapToScene(viewport_pos));
    if (!pixmap_item->boundingRect().contains(point))
        return {};
    return PageLayout::PagePoint{_last_rendered_page, point};
}

QPointF PDFView::viewportPositionOf(int page, const QPointF &point) const
{
    if (usesPageStack())
        return _stack->viewportPositionOf(page, point);
    if (_current_pixmap.isNull() || page != _last_rendered_page)
        return QPointF(-1, -1);
    return graphics_view->viewportTransform().map(pixmap_item->mapToScene(point));
}

std::pair<int, QPointF> PDFView::pageAtViewport(const QPoint &viewport_pos) const
{
    const PageLayout::PagePoint place = pagePointAt(viewport_pos);
    return {place.page, place.point};
}

QWidget *PDFView::pageViewport() const
{
    return graphics_view ? graphics_view->viewport() : nullptr;
}

// ---- rendering -------------------------------------------------------------------

double PDFView::screenPixelRatio() const
{
    return graphics_view->viewport()->devicePixelRatioF();
}

// How much the single page's image is enlarged on screen (a stand-in for
// another zoom); continuous mode shows its sheets' own images.
double PDFView::shownEnlargement() const
{
    return usesPageStack() || _current_pixmap.isNull() ? 1.0 : _applied_scale;
}

// Engine rasters are made for the zoom and the screen; placeholder pages
// have a fixed size and are scaled on screen.
PageRasterKey PDFView::keyFor(int page) const
{
    if (!documentRasterises())
        return PageRasterKey{page, _zoom_factor, 1.0, false, _scheduler.pageColours()};
    return PageRasterKey{page, _zoom_factor, screenPixelRatio(), true, _scheduler.pageColours()};
}

void PDFView::render_current_page()
{
    if (!hasLoadedDocument() || _holding_renders)
        return;
    if (usesPageStack()) {
        _requests->countRequest();
        _stack->refresh();
        adoptCurrentImage(_stack->sharpImage(_current_page), _stack->keyFor(_current_page));
        return;
    }
    _requests->requestCurrentPage();
}

void PDFView::showPageImage(const QPixmap &pixmap, const PageRasterKey &key)
{
    const bool same_page = !_current_pixmap.isNull() && _last_rendered_page == key.page;
    const QPointF centre = same_page ? viewportCentreFraction() : QPointF();

    _current_pixmap = pixmap;
    pixmap_item->setImage(_current_pixmap, true);
    _last_rendered_page = key.page;
    _pixmap_zoom = key.imageZoom();

    placeSinglePage();
    if (!_scene_rect_set) {
        scene->setSceneRect(graphics_view->sceneRect());
        _scene_rect_set = true;
    }
    showScrollBarsNow();
    // A new raster of the same page keeps the part the user was looking at.
    if (same_page)
        centreOnFraction(centre);
    _scroller->applyAim(key.page, pixmap_item->sceneTransform());
    clear_scene_overlay();
    Q_EMIT pageImageShown(key.page);
}

// Qt shows or hides the scroll bars for a new page size on a queued call,
// after the page has been painted once without them: the page would move
// sideways in a second paint. Laying them out now puts the page where it
// stays in the first one.
void PDFView::showScrollBarsNow()
{
    // The caller places the page itself. Anchored under the mouse, the view
    // would ask the display server where the pointer is and wait for the
    // answer behind the frame the server is still drawing.
    const QGraphicsView::ViewportAnchor anchor = graphics_view->resizeAnchor();
    graphics_view->setResizeAnchor(QGraphicsView::NoAnchor);
    QEvent layout_request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(graphics_view, &layout_request);
    graphics_view->setResizeAnchor(anchor);
}

// ---- screens --------------------------------------------------------------------

void PDFView::rerenderForScreen()
{
    _stack->setDevicePixelRatio(documentRasterises() ? screenPixelRatio() : 1.0);
    if (documentRasterises() && _requests->isShownForOtherScreen(screenPixelRatio()))
        render_current_page();
}

bool PDFView::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    case QEvent::DevicePixelRatioChange:
#endif
        rerenderForScreen();
        break;
    default:
        break;
    }
    return handled;
}

// ---- opening fitted -------------------------------------------------------------

void PDFView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _fit_keeper->refitLater();
    if (_first_fit_pending) {
        _first_fit_pending = false;
        if (!hasLoadedDocument())
            return;
        layOutBeforeFirstFit();
        if (!openFittedToWidth())
            render_current_page();
        return;
    }
    rerenderForScreen();
}

// The view has just been put on screen (in the main window, it replaced the
// welcome page); its final size comes from its parent's layout, which would
// otherwise only run later.
void PDFView::layOutBeforeFirstFit()
{
    if (QWidget *parent = parentWidget(); parent && parent->layout())
        parent->layout()->setGeometry(parent->contentsRect());
    if (layout())
        layout()->activate();
}

// The fit-to-width factor for a page not shown yet: the fitted page will be
// taller than the view, so the vertical scroll bar will take its room.
double PDFView::fitWidthOnOpen(const QSizeF &page) const
{
    // Continuous mode keeps its document scroll bar beside the viewport all
    // the time: the width is the viewport's, as Fit Width will find it.
    if (usesPageStack()) {
        // A spread: its pages side by side, as estimated from the first.
        const auto [first, last] = _stack->layout().rowPages(1);
        const int pages = std::max(1, last - first + 1);
        return (graphics_view->viewport()->width() - FIT_MARGIN - (pages - 1) * PageLayout::PAGE_GAP)
               / (pages * page.width());
    }
    const QScrollBar *bar = graphics_view->verticalScrollBar();
    const int bar_width = bar->isVisible() ? bar->width() : bar->sizeHint().width();
    int width = graphics_view->viewport()->width() + (bar->isVisible() ? bar_width : 0);
    double factor = (width - FIT_MARGIN) / page.width();
    if (page.height() * factor > graphics_view->viewport()->height()) {
        width -= bar_width;
        factor = (width - FIT_MARGIN) / page.width();
    }
    return factor;
}

double PDFView::openingZoom(const QSizeF &points) const
{
    // A window laid out before it is shown already knows the view's width.
    const bool laid_out = isVisible()
                          || (isVisibleTo(window()) && !graphics_view->viewport()->testAttribute(Qt::WA_PendingResizeEvent));
    if (!_fit_width_on_load || !laid_out || points.isEmpty())
        return 0;
    return std::clamp(fitWidthOnOpen(points * PDFRenderWorker::RASTER_SCALE_PER_ZOOM), MIN_ZOOM, MAX_ZOOM);
}

void PDFView::reserveFirstPageArea(const QSizeF &points, double zoom)
{
    // Shown under the pointer, a scroll bar makes Qt ask the display server
    // where the pointer is and wait for the answer behind the frame the
    // server is drawing; in the hidden window nothing is asked.
    if (usesPageStack() || window()->isVisible() || points.isEmpty() || zoom <= 0)
        return;
    graphics_view->setSceneRect(QRectF(QPointF(0, 0), points * (zoom * PDFRenderWorker::RASTER_SCALE_PER_ZOOM)));
    showScrollBarsNow();
}

// Renders the first page once, at the zoom that fits it to the view's width,
// so that the fit after an open finds nothing left to change.
bool PDFView::openFittedToWidth()
{
    QSizeF page;
    if (!documentRasterises())
        page = QSizeF(PDFRenderWorker::PAGE_IMAGE_WIDTH, PDFRenderWorker::PAGE_IMAGE_HEIGHT);
    else if (!_document->firstPageSize().isEmpty())
        page = _document->firstPageSize() * PDFRenderWorker::RASTER_SCALE_PER_ZOOM;
    if (page.isEmpty())
        return false;
    _exact_page_size = page;
    _exact_page_size_page = 1;
    const double factor = fitWidthOnOpen(page);
    // The zoom settles through the slider first; the second call leaves the
    // computed factor itself in force, as a fit with the slider already at
    // that percentage does. One render request follows, at the final zoom.
    _holding_renders = true;
    _stack->holdRequests(true);
    setZoomFactor(factor);
    setZoomFactor(factor);
    _stack->holdRequests(false);
    _holding_renders = false;
    // Opened fitted, it stays fitted.
    _fit_keeper->keep(FitMode::Width);
    // A document opens at its top, whatever the zoom kept in the middle.
    if (usesPageStack())
        _stack->scrollTo(0);
    render_current_page();
    return true;
}

// ---- overlay and reset -------------------------------------------------------------

void PDFView::clear_scene_overlay()
{
    const QList<QGraphicsItem *> items = scene->items();
    for (QGraphicsItem *item : items) {
        if (item == pixmap_item || item->parentItem() || item->type() == PageSheetItem::Type)
            continue;
        scene->removeItem(item);
        delete item;
    }
}

namespace {
void add_centred_text(QGraphicsScene *scene, const QString &text, const QColor &colour, int point_size)
{
    QGraphicsTextItem *item = scene->addText(text, QFont(QStringLiteral("Arial"), point_size));
    item->setDefaultTextColor(colour);
    const QRectF bounds = item->boundingRect();
    item->setPos(-bounds.width() / 2, -bounds.height() / 2);
}
} // namespace

void PDFView::show_loading_message()
{
    clear_scene_overlay();
    add_centred_text(scene, QStringLiteral("Rendering page..."), QColor(100, 100, 100), 16);
}

void PDFView::show_error_message(const QString &text)
{
    clear_scene_overlay();
    add_centred_text(scene, text, QColor(255, 50, 50), 12);
}

void PDFView::clear_view()
{
    // The next document opens at its own zoom.
    _fit_keeper->choose(FitMode::None);
    _current_page = 1;
    _total_pages = 1;
    _zoom_factor = 1.0;
    _current_pixmap = QPixmap();
    _scene_rect_set = false;
    _showing_preview = false;
    _last_rendered_page = 0;
    _pixmap_zoom = 1.0;
    _requests->reset();
    _exact_page_size = QSizeF();
    _exact_page_size_page = 0;
    _scroller->forgetAim();
    _rotation = 0;
    _scheduler.cache().clear();
    _stack->close();
    _stack->setRotation(0);
    _stack->setZoom(1.0, QPointF());

    scene->clear();
    _stack->renewSingleSheet();
    pixmap_item = _stack->singleSheet();
    _applied_scale = 1.0;

    page_info_label->setText(QStringLiteral("Page 1 of 1"));
    page_input->setValue(1);
    page_input->setMaximum(1);
    // At another value the slider's handler runs setZoomFactor(1.0), which
    // emits zoomChanged(1.0); its render request finds no loaded document.
    zoom_slider->setValue(100);
    zoom_label->setText(QStringLiteral("100%"));
    update_controls();
}

void PDFView::update_display()
{
    _control_bar->showPage(_current_page, _total_pages);
    update_controls();
}

void PDFView::update_controls()
{
    _control_bar->updateControls(hasLoadedDocument(), _current_page, _total_pages);
}

// ---- wheel and resize -------------------------------------------------------------

void PDFView::zoomByWheel(const QWheelEvent *event)
{
    if (event->angleDelta().y() > 0)
        zoom_in();
    else
        zoom_out();
}

void PDFView::forwardWheelToGraphicsView(QWheelEvent *event)
{
    // An event the graphics view did not take may come back up to us.
    if (_forwarding_wheel) {
        event->ignore();
        return;
    }
    QWidget *target = graphics_view->viewport();
    QWheelEvent forwarded(target->mapFrom(this, event->position()), event->globalPosition(),
                          event->pixelDelta(), event->angleDelta(), event->buttons(),
                          event->modifiers(), event->phase(), event->inverted(), event->source());
    _forwarding_wheel = true;
    QCoreApplication::sendEvent(target, &forwarded);
    _forwarding_wheel = false;
    event->setAccepted(forwarded.isAccepted());
}

void PDFView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        zoomByWheel(event);
        event->accept();
        return;
    }
    forwardWheelToGraphicsView(event);
}

void PDFView::focusPageNumber()
{
    page_input->setFocus(Qt::ShortcutFocusReason);
    page_input->selectAll();
}

bool PDFView::handlePageKey(const QKeyEvent *event)
{
    if (!hasLoadedDocument())
        return false;
    if (_scroller->handleKey(event, {_current_page, _total_pages}))
        return true;
    if (event->modifiers() != Qt::NoModifier)
        return false;
    // The arrows the scroller leaves to the graphics view scroll it as they
    // would with the focus on the page.
    const auto step = [](QScrollBar *bar, QAbstractSlider::SliderAction action) {
        bar->triggerAction(action);
        return true;
    };
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_J:
        return step(graphics_view->verticalScrollBar(), QAbstractSlider::SliderSingleStepAdd);
    case Qt::Key_Up:
    case Qt::Key_K:
        return step(graphics_view->verticalScrollBar(), QAbstractSlider::SliderSingleStepSub);
    case Qt::Key_Right:
        return step(graphics_view->horizontalScrollBar(), QAbstractSlider::SliderSingleStepAdd);
    case Qt::Key_Left:
        return step(graphics_view->horizontalScrollBar(), QAbstractSlider::SliderSingleStepSub);
    default:
        return false;
    }
}

bool PDFView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == graphics_view && event->type() == QEvent::KeyPress
        && handlePageKey(static_cast<QKeyEvent *>(event)))
        return true;
    // The event's type first: the viewport's last events arrive while the
    // graphics view is already being torn down.
    if (event->type() == QEvent::Wheel && watched == graphics_view->viewport()) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // The point under the pointer stays where it is.
            _wheel_anchor = wheel->position();
            _zoom_at_wheel = true;
            zoomByWheel(wheel);
            _zoom_at_wheel = false;
            wheel->accept();
            return true;
        }
        if (usesPageStack() && wheel->angleDelta().y() != 0) {
            _scroller->scrollByWheel(wheel, {_current_page, _total_pages});
            return true;
        }
        if (!usesPageStack() && hasLoadedDocument()
            && _scroller->turnByWheelAtEdge(wheel, {_current_page, _total_pages}))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PDFView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!_current_pixmap.isNull() && !usesPageStack())
        placeSinglePage();
}

// ---- continuous scrolling ------------------------------------------------------------

bool PDFView::usesPageStack() const
{
    return _stack->isActive();
}

bool PDFView::continuousScrolling() const
{
    return _continuous_scrolling;
}

bool PDFView::isRendering() const
{
    return usesPageStack() ? _stack->isWaitingForVisiblePages() : _requests->isRendering();
}

void PDFView::setContinuousScrolling(bool on)
{
    setPageLayout(on, _spread);
}

std::pair<int, int> PDFView::pagesOfSpread(int page) const
{
    if (!_spread.pairs() || !usesPageStack())
        return {page, page};
    const auto row = _stack->layout().rowPages(page);
    return row.first >= 1 ? row : std::pair{page, page};
}

void PDFView::setPageSpread(SpreadLayout::Options spread)
{
    setPageLayout(_continuous_scrolling, spread);
}

// One page at a time is the single sheet's; every other layout is the page
// stack's. Switching keeps the current page.
void PDFView::setPageLayout(bool continuous_scrolling, SpreadLayout::Options spread)
{
    if (continuous_scrolling == _continuous_scrolling && spread == _spread)
        return;
    const bool spread_changed = spread != _spread;
    _continuous_scrolling = continuous_scrolling;
    _spread = spread;
    const bool on_stack = continuous_scrolling || spread.pairs();
    _stack->setSpread(spread);
    _stack->setPaged(!continuous_scrolling);
    if (on_stack != usesPageStack()) {
        if (on_stack)
            enterPageStack();
        else
            leaveContinuousMode();
    } else if (on_stack && hasLoadedDocument()) {
        setCurrentPage(_current_page);
    }
    if (spread_changed)
        Q_EMIT pageSpreadChanged();
}

void PDFView::enterPageStack()
{
    const int page = _current_page;
    // The single page's request is the stack's now; its text goes.
    _requests->cancelPending();
    _requests->dropPending();
    _scroller->forgetAim();
    clear_scene_overlay();
    graphics_view->resetTransform();
    _applied_scale = 1.0;
    graphics_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    graphics_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _stack->setZoom(_zoom_factor, QPointF());
    _stack->setRotation(_rotation);
    _stack->setDevicePixelRatio(documentRasterises() ? screenPixelRatio() : 1.0);
    _stack->setActive(true);
    if (hasLoadedDocument())
        setCurrentPage(page);
    _fit_keeper->refitLater();
}

void PDFView::leaveContinuousMode()
{
    // Leaving, the stack withdraws what it wanted.
    _stack->setActive(false);
    graphics_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    graphics_view->setAlignment(Qt::AlignCenter);
    _last_rendered_page = 0;
    _current_pixmap = QPixmap();
    _stack->clearSinglePage();
    _requests->reset();
    if (hasLoadedDocument())
        setCurrentPage(_current_page);
    _fit_keeper->refitLater();
}

QPointF PDFView::zoomAnchor() const
{
    if (_zoom_at_wheel)
        return _wheel_anchor;
    return QRectF(graphics_view->viewport()->rect()).center();
}

std::pair<int, int> PDFView::pagesInSight() const
{
    if (usesPageStack())
        return _stack->visiblePages();
    return {_current_page, _current_page};
}

QGraphicsItem *PDFView::pageItem(int page) const
{
    if (usesPageStack())
        return _stack->sheet(page);
    return page == _last_rendered_page && !_current_pixmap.isNull() ? pixmap_item : nullptr;
}

double PDFView::pageItemScale(int page) const
{
    if (usesPageStack())
        return _stack->sheet(page) ? 1.0 : 0.0;
    return page == _last_rendered_page && !_current_pixmap.isNull() ? 1.0 : 0.0;
}

QSizeF PDFView::pagePoints(int page) const
{
    if (usesPageStack())
        return _stack->layout().pageRect(page).isEmpty() ? QSizeF() : _stack->layout().pageSize(page);
    if (page != _last_rendered_page || _current_pixmap.isNull())
        return QSizeF();
    return pixmap_item->pagePoints();
}

QRectF PDFView::pageRectInViewport(int page) const
{
    if (usesPageStack())
        return _stack->pageRectInViewport(page);
    if (page != _last_rendered_page || _current_pixmap.isNull())
        return QRectF();
    return graphics_view->viewportTransform().mapRect(pixmap_item->sceneBoundingRect());
}

void PDFView::ensurePageRectVisible(int page, const QRectF &points, int margin)
{
    if (usesPageStack()) {
        if (_stack->pageAtCentre() != page && _current_page != page)
            setCurrentPage(page);
        _stack->ensureVisible(page, points, margin);
        followCentrePage();
        return;
    }
    if (page != _last_rendered_page || _current_pixmap.isNull())
        return;
    graphics_view->ensureVisible(pixmap_item->mapRectToScene(points), margin, margin);
}

// The user scrolled: the page at the centre line becomes the current page.
void PDFView::followCentrePage()
{
    if (!usesPageStack() || !hasLoadedDocument())
        return;
    const int page = _stack->pageAtCentre();
    const PageLayout &layout = _stack->layout();
    if (page < 1 || page == _current_page || layout.rowPages(page) == layout.rowPages(_current_page))
        return;
    _current_page = page;
    {
        const QSignalBlocker blocker(page_input);
        page_input->setValue(page);
    }
    update_display();
    adoptCurrentImage(_stack->sharpImage(page), _stack->keyFor(page));
    Q_EMIT pageChanged(page);
}

void PDFView::onStackImageShown(int page, const QPixmap &image)
{
    if (page == _current_page)
        adoptCurrentImage(image, _stack->keyFor(page));
    Q_EMIT pageImageShown(page);
}

// The current page's image, for printing, export and copying.
void PDFView::adoptCurrentImage(const QPixmap &pixmap, const PageRasterKey &key)
{
    _current_pixmap = pixmap;
    _last_rendered_page = pixmap.isNull() ? 0 : key.page;
    _pixmap_zoom = key.imageZoom();
    _requests->adoptShown(pixmap, key);
}
