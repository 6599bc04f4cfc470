#pragma once

#include "session/PageRasterKey.h"
#include "session/RenderClient.h"

#include <QObject>
#include <QPixmap>
#include <QTimer>

#include <functional>

class RenderScheduler;

// The single-page view's requests for page images: at most one pending
// request (a new one cancels the previous one unless it asks for the same
// image), the image accepted for the current page, the next and previous
// pages rendered ahead once the view is idle, and pages far from the one on
// screen let go from the cache. It decides what is shown; the view paints.
// It asks through the page view's one client of the scheduler, which the
// page stack asks through in continuous mode: each request states all the
// view wants now, so a mode switch replaces one mode's wants by the other's.
class PageRequestController : public QObject
{
    Q_OBJECT

public:
    // What the controller reads from the view it serves.
    struct Pages
    {
        std::function<int()> current;
        std::function<int()> count;
        // A loaded document shown one page at a time.
        std::function<bool()> active;
        // The image the view wants for a page at the zoom and screen in force.
        std::function<PageRasterKey(int)> keyFor;
    };

    // Pages kept around the page on screen: the next and previous pages
    // rendered ahead and the one before that, for going back and forth.
    // Farther pages are dropped, so memory levels off however far the
    // reader goes.
    static constexpr int PAGES_KEPT_AROUND = 2;

    PageRequestController(RenderScheduler &scheduler, RenderClient &client, Pages pages, QObject *parent = nullptr);

    // Asks for the current page's image: from the cache at once, or from a
    // render task (`loadingStarted` first).
    void requestCurrentPage();
    // Withdraws the pending request, if any.
    void cancelPending();
    // Forgets the pending request without withdrawing it (the document
    // closed and cancelled its tasks itself).
    void dropPending();
    // Forgets the image on screen as well.
    void reset();

    bool isRendering() const { return _is_rendering; }
    const PageRasterKey &shownKey() const { return _shown_key; }
    // Whether an image is on screen that was made for another pixel ratio.
    bool isShownForOtherScreen(double device_pixel_ratio) const;
    // An image the view put on screen by other means (continuous mode).
    void adoptShown(const QPixmap &image, const PageRasterKey &key);

    void setRenderAhead(bool enabled);
    bool rendersAhead() const { return _renders_ahead; }

    int requestCount() const { return _request_count; }
    int taskCount() const { return _task_count; }
    int aheadCount() const { return _ahead_count; }
    // A request answered elsewhere (continuous mode) still counts.
    void countRequest() { ++_request_count; }

Q_SIGNALS:
    // A render task was started for the current page.
    void loadingStarted();
    // The image to show for `key`, the current page.
    void imageAccepted(const QPixmap &image, const PageRasterKey &key);

private:
    void onImageReady(const PageRasterKey &key, const QPixmap &image);
    void onPageDropped(int page);
    void accept(const QPixmap &image, const PageRasterKey &key);
    void scheduleRenderAhead();
    void renderAhead();
    void dropFarPages();
    // The pages rendered ahead that are still to come and still neighbours
    // of `page`.
    std::vector<RenderClient::Want> aheadWants(int page) const;

    RenderScheduler &_scheduler;
    RenderClient &_client;
    // What renderAhead last asked for.
    std::vector<PageRasterKey> _ahead_keys;
    Pages _pages;
    bool _is_rendering = false;
    // The key of the pending request and of the image on screen.
    PageRasterKey _pending_key;
    PageRasterKey _shown_key;
    qint64 _shown_bytes = 0;
    int _request_count = 0;
    int _task_count = 0;
    int _ahead_count = 0;
    bool _renders_ahead = true;
    QTimer _render_ahead_timer;
    QTimer _cache_trim_timer;
};
