#include "ReaderNavigation.h"

#include "LinkFollower.h"
#include "NavigationSidebar.h"
#include "PageLinkOverlay.h"
#include "PageViewAdapter.h"
#include "PlaceNavigator.h"
#include "SidebarPageFollower.h"
#include "ThumbnailRenderer.h"
#include "document/PDFDocument.h"
#include "session/DocumentNavigation.h"
#include "session/DocumentSession.h"
#include "view/PDFView.h"

#include <QAction>
#include <QGraphicsView>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QTimer>

namespace {
const QString SIDEBAR_VISIBLE_KEY = QStringLiteral("sidebar_visible");
const QString SIDEBAR_WIDTH_KEY = QStringLiteral("sidebar_width");
constexpr int MIN_SIDEBAR_WIDTH = 120;
constexpr int MAX_SIDEBAR_WIDTH = 800;
} // namespace

ReaderNavigation::ReaderNavigation(QMainWindow *window, PDFDocument *document, PDFView *view,
                                   QSettings *settings)
    : QObject(window)
    , _window(window)
    , _document(document)
    , _settings(settings)
{
    _navigation = new DocumentNavigation(document, this);
    _thumbnails = new ThumbnailRenderer(document, &view->renderScheduler(), this);
    _adapter = new PageViewAdapter(view, _navigation, this);
    _navigator = new PlaceNavigator(_adapter, this);
    _follower = new LinkFollower(_navigator, window, this);
    _links = new PageLinkOverlay(_adapter, _navigation, _follower, this);
    _sidebar = new NavigationSidebar(_navigation, _thumbnails, window);
    window->addDockWidget(Qt::LeftDockWidgetArea, _sidebar);
    _sidebar->hide();
    _page_follower = new SidebarPageFollower(view, _sidebar, this);
    createActions();

    connect(document, &PDFDocument::documentLoaded, this, &ReaderNavigation::startDocument);
    connect(document, &PDFDocument::documentClosed, this, &ReaderNavigation::startDocument);
    // The outline is read once the first page is on screen, never before it.
    connect(_adapter, &PageViewAdapter::pageShown, _navigation, &DocumentNavigation::readOutline);
    connect(_adapter, &PageViewAdapter::currentPageChanged, _sidebar, &NavigationSidebar::followPage);
    DocumentSession &session = view->session();
    connect(&session, &DocumentSession::pageLabelsChanged, _sidebar,
            [this, &session] { _sidebar->setPageLabels(session.pageLabels()); });
    connect(_sidebar, &NavigationSidebar::placeChosen, _navigator, &PlaceNavigator::jumpTo);
    connect(_navigator->history(), &NavigationHistory::changed, this, &ReaderNavigation::updateHistoryActions);
    connect(_follower, &LinkFollower::statusMessage, this, &ReaderNavigation::statusMessage);
    connect(_sidebar, &QDockWidget::visibilityChanged, this, &ReaderNavigation::storeSidebarVisibility);

    // Mouse back and forward buttons, over the page or anywhere in the window.
    view->graphics_view->viewport()->installEventFilter(this);
    window->installEventFilter(this);
    _sidebar->installEventFilter(this);
    startDocument();
    // Made for a window already on screen (a new tab), it shows the sidebar
    // as the reader keeps it now.
    if (window->isVisible()) {
        _restore_scheduled = true;
        restoreSidebar();
    }
}

// The sidebar is a child of the window, not of this object, and would otherwise outlive the
// readers it uses. The adapter, the navigator and the link follower are left to go as children of
// this object.
ReaderNavigation::~ReaderNavigation()
{
    // The sidebar paints from the readers; the readers wait for their
    // tasks, which use the document.
    delete _sidebar;
    delete _links;
    delete _thumbnails;
    delete _navigation;
}

void ReaderNavigation::createActions()
{
    _back = new QAction(QStringLiteral("&Back"), _window);
    _back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    _back->setEnabled(false);
    connect(_back, &QAction::triggered, _navigator, &PlaceNavigator::goBack);
    _forward = new QAction(QStringLiteral("&Forward"), _window);
    _forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    _forward->setEnabled(false);
    connect(_forward, &QAction::triggered, _navigator, &PlaceNavigator::goForward);
    _sidebar_action = new QAction(QStringLiteral("&Sidebar"), _window);
    _sidebar_action->setShortcut(QKeySequence(Qt::Key_F9));
    _sidebar_action->setCheckable(true);
    connect(_sidebar_action, &QAction::triggered, this, &ReaderNavigation::showSidebar);
    // Shortcuts work without the menu being shown.
    _window->addActions({_back, _forward, _sidebar_action});
}

void ReaderNavigation::addMenuEntries(QMenu *view_menu)
{
    view_menu->addSeparator();
    view_menu->addAction(_back);
    view_menu->addAction(_forward);
    view_menu->addSeparator();
    view_menu->addAction(_sidebar_action);
}

void ReaderNavigation::applyScheme(const ColorScheme &scheme)
{
    _sidebar->applyScheme(scheme);
}

// Runs for a closed document as well as for a loaded one; closed, it leaves an empty history and a
// sidebar with 0 pages.
void ReaderNavigation::startDocument()
{
    _navigator->startOver();
    // A first page 600 wide and 800 high gives an aspect of about 1.33. An empty size gives 0.0
    // instead of a division by zero.
    const QSizeF first = _document->firstPageSize();
    _sidebar->startDocument(_document->isLoaded() ? _document->pageCount() : 0,
                            first.isEmpty() ? 0.0 : first.height() / first.width());
    // The view may have shown its first page before this ran.
    if (_document->isLoaded())
        _sidebar->followPage(_adapter->currentPage());
}

void ReaderNavigation::showSidebar(bool visible)
{
    // The follower is told while the layout is still the old one, and only when the visibility
    // really changes.
    if (visible != _sidebar->isVisible())
        _page_follower->sidebarAboutToChange();
    _sidebar->setVisible(visible);
}

void ReaderNavigation::updateHistoryActions()
{
    _back->setEnabled(_navigator->history()->canGoBack());
    _forward->setEnabled(_navigator->history()->canGoForward());
}

// Visibility and width come from the settings store once the window is
// on screen, after its saved layout has been put back.
void ReaderNavigation::restoreSidebar()
{
    const bool visible = _settings->value(SIDEBAR_VISIBLE_KEY, false).toBool();
    // A stored width of 2000 becomes 800, and a value that is not a number reads as 0 and becomes
    // 120.
    const int width = qBound(MIN_SIDEBAR_WIDTH,
                             _settings->value(SIDEBAR_WIDTH_KEY, DEFAULT_SIDEBAR_WIDTH).toInt(),
                             MAX_SIDEBAR_WIDTH);
    showSidebar(visible);
    _sidebar_action->setChecked(visible);
    // The width takes once the shown dock is laid out; until then its sizes
    // are the layout's, not the user's, and are not stored.
    QTimer::singleShot(0, this, [this, visible, width] {
        if (visible)
            _window->resizeDocks({_sidebar}, {width}, Qt::Horizontal);
        _sidebar_restored = true;
    });
}

void ReaderNavigation::storeSidebarVisibility(bool visible)
{
    _sidebar_action->setChecked(_sidebar->isVisible());
    // Hidden with the window (closing, minimising) is not the user's choice.
    if (!_restore_scheduled || !_window->isVisible() || _window->isMinimized() || !_in_front)
        return;
    _settings->setValue(SIDEBAR_VISIBLE_KEY, visible);
}

bool ReaderNavigation::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == _window && type == QEvent::Show && !_restore_scheduled) {
        _restore_scheduled = true;
        restoreSidebar();
    }
    if (watched == _sidebar && type == QEvent::Resize && _sidebar_restored && _sidebar->isVisible()
        && !_sidebar->isFloating())
        _settings->setValue(SIDEBAR_WIDTH_KEY, _sidebar->width());
    if (type == QEvent::MouseButtonPress && watched->isWidgetType() && _in_front) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::BackButton) {
            _navigator->goBack();
            return true;
        }
        if (mouse->button() == Qt::ForwardButton) {
            _navigator->goForward();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
