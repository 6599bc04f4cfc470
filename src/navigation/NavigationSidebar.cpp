/*
 * Builds a dock with two tabs, the outline tree and the page thumbnails, and keeps both on the
 * reader's page. Choosing a row in either ends in placeChosen; the dock turns no page itself, and
 * the new page comes back through followPage. startDocument resets the page, the direction and the
 * list, while showOutline runs apart from it, when the navigation reports an outline. Scrolling,
 * resizing and page turns tell the renderer which thumbnails are in sight and which to prepare,
 * but just while the list is visible.
 */
#include "NavigationSidebar.h"

#include "OutlineModel.h"
#include "ThumbnailDelegate.h"
#include "ThumbnailListView.h"
#include "ThumbnailModel.h"
#include "ThumbnailRenderer.h"
#include "session/DocumentNavigation.h"
#include "ui/ColorScheme.h"
#include "ui/ThemeStyleSheet.h"

#include <QEvent>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

namespace {
// After a page turn, the next thumbnails are asked for this much later:
// after the view has asked for the pages it renders ahead.
constexpr int PREPARE_DELAY_MS = 60;
// The names in braces are filled in from the colour scheme by ThemeStyleSheet::resolve in
// applyScheme, so this template is not set as a style sheet directly.
const QString SIDEBAR_STYLE = QStringLiteral(
    "QDockWidget { color: {text_primary}; }"
    "QDockWidget::title { background-color: {toolbar_bg}; padding: 4px; }"
    "QTabWidget::pane { background-color: {sidebar_bg}; border: 1px solid {border}; }"
    "QTabBar::tab { background-color: {toolbar_bg}; color: {text_secondary}; padding: 5px 12px; }"
    "QTabBar::tab:selected { background-color: {sidebar_bg}; color: {text_primary}; }"
    "QTabBar::tab:disabled { color: {text_muted}; }"
    "QTreeView, QListView { background-color: {sidebar_bg}; color: {text_primary}; border: none; "
    "selection-background-color: {active}; selection-color: white; outline: none; }"
    "QTreeView::item { padding: 3px 2px; }"
    "QTreeView::item:hover { background-color: {hover}; }"
    "QTreeView::item:selected { background-color: {active}; color: white; }");
} // namespace

NavigationSidebar::NavigationSidebar(DocumentNavigation *navigation, ThumbnailRenderer *renderer,
                                     QWidget *parent)
    : QDockWidget(QStringLiteral("Sidebar"), parent)
    , _navigation(navigation)
    , _renderer(renderer)
{
    // Named so the window's saved layout can place it.
    setObjectName(QStringLiteral("navigation_sidebar"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    // Each followPage starts the timer again, so quick paging puts the work off until the reader
    // rests on a page for the whole delay.
    _prepare_timer.setSingleShot(true);
    _prepare_timer.setInterval(PREPARE_DELAY_MS);
    connect(&_prepare_timer, &QTimer::timeout, this, &NavigationSidebar::prepareNextThumbnails);
    _tabs = new QTabWidget(this);
    _tabs->setDocumentMode(true);
    // The order of these two calls fixes the tab numbers: the outline becomes OUTLINE_TAB (0) and
    // the thumbnails THUMBNAIL_TAB (1). Swapping them breaks showOutline.
    buildOutlineTab();
    buildThumbnailTab();
    setWidget(_tabs);
    connect(navigation, &DocumentNavigation::outlineReady, this, &NavigationSidebar::showOutline);
    // The outline may have been read before the signal was connected, so the present state is
    // shown once by hand.
    showOutline();
}

void NavigationSidebar::buildOutlineTab()
{
    _outline_model = new OutlineModel(this);
    _outline_view = new QTreeView(_tabs);
    _outline_view->setModel(_outline_model);
    _outline_view->setHeaderHidden(true);
    // The view measures one row and takes that height for the rest, which keeps long outlines
    // quick but needs rows of equal height.
    _outline_view->setUniformRowHeights(true);
    // A double click already chooses the entry through clicked; unfolding it as well would move
    // the tree under the pointer.
    _outline_view->setExpandsOnDoubleClick(false);
    _outline_view->setTextElideMode(Qt::ElideRight);
    _outline_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _outline_view->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(_outline_view, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        // A style that also activates on a single click sends both.
        _just_clicked = index;
        // A delay of zero clears the mark once control is back in the event loop, after the
        // activated signal of the same click. Pressing Enter on the same entry later is therefore
        // a fresh choice.
        QTimer::singleShot(0, this, [this] { _just_clicked = QModelIndex(); });
        chooseOutlineEntry(index);
    });
    // This serves the keyboard and styles that activate on a click; the comparison stops one click
    // from choosing the entry twice.
    connect(_outline_view, &QTreeView::activated, this, [this](const QModelIndex &index) {
        if (index != _just_clicked)
            chooseOutlineEntry(index);
    });
    _tabs->addTab(_outline_view, QStringLiteral("Outline"));
}

void NavigationSidebar::buildThumbnailTab()
{
    _thumbnail_model = new ThumbnailModel(_renderer, this);
    _thumbnail_delegate = new ThumbnailDelegate(this);
    _thumbnail_view = new ThumbnailListView(_tabs);
    _thumbnail_view->setModel(_thumbnail_model);
    _thumbnail_view->setItemDelegate(_thumbnail_delegate);
    _thumbnail_view->setMouseTracking(true);
    _thumbnail_view->setSelectionMode(QAbstractItemView::SingleSelection);
    _thumbnail_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _thumbnail_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _thumbnail_view->verticalScrollBar()->setSingleStep(24);
    // Rows count from 0 and pages from 1, so row 4 asks for page 5. The labels set by
    // setPageLabels play no part in this.
    const auto choose = [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT placeChosen(NavigationPlace::onPage(index.row() + 1));
    };
    connect(_thumbnail_view, &QListView::clicked, this, choose);
    connect(_thumbnail_view, &QListView::activated, this, [this, choose](const QModelIndex &index) {
        if (index != _just_clicked)
            choose(index);
    });
    // Marks the row as the outline tab does. Qt sends clicked before activated, so the mark is in
    // place when the slot above compares against it.
    connect(_thumbnail_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        _just_clicked = index;
        QTimer::singleShot(0, this, [this] { _just_clicked = QModelIndex(); });
    });
    connect(_thumbnail_view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &NavigationSidebar::updateThumbnailsInSight);
    // Resize, show and hide events go to the viewport, not to this dock, so eventFilter has to
    // watch it there.
    _thumbnail_view->viewport()->installEventFilter(this);
    _tabs->addTab(_thumbnail_view, QStringLiteral("Thumbnails"));
}

QListView *NavigationSidebar::thumbnailView() const
{
    return _thumbnail_view;
}

void NavigationSidebar::startDocument(int pages, double aspect)
{
    // Page 0 means that no page has been followed yet: showOutline then leaves the tree alone, and
    // the first followPage keeps the direction at forward.
    _page = 0;
    _direction = 1;
    _prepare_timer.stop();
    // An aspect of zero or less falls back to 11 / 8.5, about 1.29 high over wide, so rows still
    // get a usable height.
    _thumbnail_delegate->setPageAspect(aspect > 0 ? aspect : 11.0 / 8.5);
    _renderer->setPixelRatio(devicePixelRatioF());
    // A document claiming 250000 pages gets 100000 rows; followPage finds no row for the pages
    // beyond and leaves the list where it is.
    _thumbnail_model->setPageCount(qMin(pages, int(MAX_THUMBNAILS)));
    updateThumbnailsInSight();
}

void NavigationSidebar::setPageLabels(const PageLabels &labels)
{
    _thumbnail_model->setPageLabels(labels);
}

// Runs at construction and whenever outlineReady is sent. The tab switch waits for outlineKnown,
// so an outline still being read does not send the reader to the thumbnails too early.
void NavigationSidebar::showOutline()
{
    _outline_model->setOutline(_navigation->outline());
    const bool has_outline = !_outline_model->isEmpty();
    _tabs->setTabEnabled(OUTLINE_TAB, has_outline);
    _tabs->setTabToolTip(OUTLINE_TAB, has_outline ? QString() : QStringLiteral("This document has no outline"));
    if (has_outline) {
        // The invalid index stands for the root, so the walk starts at the top-level entries.
        expandAsStored(QModelIndex());
        if (_page > 0)
            followPage(_page);
    }
    // A document without an outline opens on its thumbnails; a list the
    // reader went to meanwhile (search hits, bookmarks) stays in front.
    if (_navigation->outlineKnown() && _tabs->currentIndex() <= THUMBNAIL_TAB)
        _tabs->setCurrentIndex(has_outline ? OUTLINE_TAB : THUMBNAIL_TAB);
}

// Goes down only through entries stored as open. An open entry below a closed one is not reached
// and stays folded when the reader opens its parent.
void NavigationSidebar::expandAsStored(const QModelIndex &parent)
{
    const int rows = _outline_model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = _outline_model->index(row, 0, parent);
        if (index.data(OutlineModel::OpenRole).toBool() && _outline_model->rowCount(index) > 0) {
            _outline_view->expand(index);
            expandAsStored(index);
        }
    }
}

// Entries that are disabled emit nothing. One without a stored position asks for the page alone,
// so no made-up position is passed on.
void NavigationSidebar::chooseOutlineEntry(const QModelIndex &index)
{
    const PdfOutlineEntry *entry = _outline_model->entryAt(index);
    if (!entry || !entry->isEnabled())
        return;
    Q_EMIT placeChosen(entry->has_position ? NavigationPlace::at(entry->page, entry->position)
                                           : NavigationPlace::onPage(entry->page));
}

void NavigationSidebar::followPage(int page)
{
    // Going from page 5 to 6 gives 1 and from 6 to 2 gives -1. The same page again, or the first
    // page of a document, leaves the direction as it was.
    if (_page > 0 && page != _page)
        _direction = page > _page ? 1 : -1;
    _page = page;
    // An entry chosen on this page stays the one shown, not the last entry
    // that starts on it (a chapter's first section, often).
    const PdfOutlineEntry *shown = _outline_model->entryAt(_outline_view->currentIndex());
    const QModelIndex section =
        shown && shown->page == page ? _outline_view->currentIndex() : _outline_model->sectionOf(page);
    if (section.isValid() && section != _outline_view->currentIndex()) {
        // Selecting is not choosing: clicked and activated are not sent.
        _outline_view->setCurrentIndex(section);
        _outline_view->scrollTo(section);
    } else if (!section.isValid()) {
        _outline_view->clearSelection();
    }
    _thumbnail_model->setCurrentPage(page);
    // The index is invalid for a page beyond the rows, and then neither the scroll nor the timer
    // is started.
    const QModelIndex thumbnail = _thumbnail_model->index(page - 1);
    if (thumbnail.isValid()) {
        _thumbnail_view->follow(thumbnail);
        // Once the turn is on screen, and behind the page the view renders
        // ahead: a thumbnail rendered meanwhile would slow the turn down.
        _prepare_timer.start();
    }
}

// The pages the next turns bring into the list get their thumbnails while
// the reader reads, so that the list scrolls onto finished images: the
// pages on either side, and the screenful that a turn past the list's end
// brings into sight in the direction the reader goes.
void NavigationSidebar::prepareNextThumbnails()
{
    if (!_thumbnail_view->isVisible())
        return;
    // The limit is the row count, not the document's page count, so nothing is rendered for pages
    // cut off by MAX_THUMBNAILS.
    const auto prepare = [this](int page) {
        if (page <= _thumbnail_model->rowCount())
            _renderer->prepare(page);
    };
    // The nearest pages are asked for first. On page 10 going forward with 4 rows in sight, the
    // calls are for 11 and 9, then 12 to 15.
    prepare(_page + _direction);
    prepare(_page - _direction);
    const int screenful = _thumbnail_view->rowsInSight() + 1;
    for (int step = 2; step <= screenful; ++step)
        prepare(_page + step * _direction);
}

void NavigationSidebar::updateThumbnailsInSight()
{
    // Hidden, nothing is painted and nothing is asked for.
    if (!_thumbnail_view->isVisible())
        return;
    const QRect area = _thumbnail_view->viewport()->rect();
    // Probes the middle of the viewport one pixel inside its edge, where a row is expected
    // whatever its width.
    const QModelIndex first = _thumbnail_view->indexAt(area.topLeft() + QPoint(area.width() / 2, 1));
    QModelIndex last = _thumbnail_view->indexAt(QPoint(area.width() / 2, area.bottom() - 1));
    // A list shorter than the viewport has no row at the bottom: with 3 pages the range ends at
    // row 2, page 3. With no rows at all, first is invalid too and nothing is sent.
    if (!last.isValid())
        last = _thumbnail_model->index(_thumbnail_model->rowCount() - 1);
    if (first.isValid())
        _renderer->setPagesInSight(first.row() + 1, last.row() + 1);
}

bool NavigationSidebar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _thumbnail_view->viewport()) {
        // The update waits for the event loop because the filter runs before the view has handled
        // the event and laid out its rows.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            QTimer::singleShot(0, this, &NavigationSidebar::updateThumbnailsInSight);
        else if (event->type() == QEvent::Hide)
            _renderer->leaveSight();
    }
    return QDockWidget::eventFilter(watched, event);
}

void NavigationSidebar::applyScheme(const ColorScheme &scheme)
{
    setStyleSheet(ThemeStyleSheet::resolve(SIDEBAR_STYLE, scheme));
    // The delegate gets its colours by position, so their order here has to match
    // ThumbnailDelegate::Colors.
    _thumbnail_delegate->setColors(ThumbnailDelegate::Colors{
        QColor(scheme.value(QStringLiteral("text_primary"))), QColor(scheme.value(QStringLiteral("primary"))),
        QColor(scheme.value(QStringLiteral("border_dark"))), QColor(Qt::white),
        QColor(scheme.value(QStringLiteral("hover")))});
    _thumbnail_view->setBackground(QColor(scheme.value(QStringLiteral("sidebar_bg"))));
}
