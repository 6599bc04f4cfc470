#pragma once

#include <QObject>

class ColorScheme;
class DocumentNavigation;
class LinkFollower;
class NavigationSidebar;
class PageLinkOverlay;
class PageViewAdapter;
class PDFDocument;
class PDFView;
class PlaceNavigator;
class QAction;
class QMainWindow;
class QMenu;
class QSettings;
class SidebarPageFollower;
class ThumbnailRenderer;

// Finding one's way through the document, put together for the main
// window: the outline and links reader, the history with View > Back and
// Forward, the sidebar with its outline and thumbnails, and links on the
// page. Must be destroyed before the page view and the document.
class ReaderNavigation : public QObject
{
    Q_OBJECT

public:
    ReaderNavigation(QMainWindow *window, PDFDocument *document, PDFView *view, QSettings *settings);
    ~ReaderNavigation() override;

    void addMenuEntries(QMenu *view_menu);
    // Behind another document's tab: its sidebar hidden is not the user's
    // choice, and the mouse's back and forward buttons are the other's.
    void setInFront(bool in_front) { _in_front = in_front; }
    void applyScheme(const ColorScheme &scheme);

    PlaceNavigator *navigator() const { return _navigator; }
    NavigationSidebar *sidebar() const { return _sidebar; }
    DocumentNavigation *documentNavigation() const { return _navigation; }
    ThumbnailRenderer *thumbnails() const { return _thumbnails; }
    LinkFollower *linkFollower() const { return _follower; }
    PageLinkOverlay *linkOverlay() const { return _links; }
    QAction *backAction() const { return _back; }
    QAction *forwardAction() const { return _forward; }
    QAction *sidebarAction() const { return _sidebar_action; }

    static constexpr int DEFAULT_SIDEBAR_WIDTH = 220;

Q_SIGNALS:
    void statusMessage(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void startDocument();
    void showSidebar(bool visible);
    void restoreSidebar();
    void storeSidebarVisibility(bool visible);
    void updateHistoryActions();

    QMainWindow *_window;
    PDFDocument *_document;
    QSettings *_settings;
    DocumentNavigation *_navigation = nullptr;
    ThumbnailRenderer *_thumbnails = nullptr;
    PageViewAdapter *_adapter = nullptr;
    PlaceNavigator *_navigator = nullptr;
    NavigationSidebar *_sidebar = nullptr;
    SidebarPageFollower *_page_follower = nullptr;
    LinkFollower *_follower = nullptr;
    PageLinkOverlay *_links = nullptr;
    QAction *_back = nullptr;
    QAction *_forward = nullptr;
    QAction *_sidebar_action = nullptr;
    bool _restore_scheduled = false;
    bool _sidebar_restored = false;
    bool _in_front = true;
};
