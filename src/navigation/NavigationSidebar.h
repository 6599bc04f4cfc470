#pragma once

#include "session/NavigationPlace.h"

#include <QDockWidget>
#include <QModelIndex>
#include <QTimer>

class ColorScheme;
class DocumentNavigation;
class OutlineModel;
class QListView;
class QTabWidget;
class QTreeView;
class ThumbnailDelegate;
class PageLabels;
class ThumbnailListView;
class ThumbnailModel;
class ThumbnailRenderer;

// The dock on the left of the page: the outline as a tree and the pages as
// thumbnails. Activating an entry or a thumbnail asks to go there; the
// reader's page is followed in both.
class NavigationSidebar : public QDockWidget
{
    Q_OBJECT

public:
    NavigationSidebar(DocumentNavigation *navigation, ThumbnailRenderer *renderer,
                      QWidget *parent = nullptr);

    // A new document of `pages` pages, `aspect` high over wide.
    void startDocument(int pages, double aspect);
    // The reader is on `page`: the section and the thumbnail follow.
    void followPage(int page);
    // The thumbnails show the labels the document gives its pages.
    void setPageLabels(const PageLabels &labels);
    void applyScheme(const ColorScheme &scheme);

    QTabWidget *tabs() const { return _tabs; }
    QTreeView *outlineView() const { return _outline_view; }
    QListView *thumbnailView() const;
    OutlineModel *outlineModel() const { return _outline_model; }
    ThumbnailModel *thumbnailModel() const { return _thumbnail_model; }

    // A file may claim any page count; the list stays this long at most.
    static constexpr int MAX_THUMBNAILS = 100000;
    static constexpr int OUTLINE_TAB = 0;
    static constexpr int THUMBNAIL_TAB = 1;

Q_SIGNALS:
    void placeChosen(const NavigationPlace &place);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildOutlineTab();
    void buildThumbnailTab();
    void showOutline();
    void expandAsStored(const QModelIndex &parent);
    void chooseOutlineEntry(const QModelIndex &index);
    void updateThumbnailsInSight();
    void prepareNextThumbnails();

    DocumentNavigation *_navigation;
    ThumbnailRenderer *_renderer;
    QTabWidget *_tabs = nullptr;
    QTreeView *_outline_view = nullptr;
    OutlineModel *_outline_model = nullptr;
    ThumbnailListView *_thumbnail_view = nullptr;
    ThumbnailModel *_thumbnail_model = nullptr;
    ThumbnailDelegate *_thumbnail_delegate = nullptr;
    int _page = 0;
    // 1 while the reader goes forward, -1 going back.
    int _direction = 1;
    QTimer _prepare_timer;
    QModelIndex _just_clicked;
};
