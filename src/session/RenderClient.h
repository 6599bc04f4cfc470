#pragma once

#include "PageRasterKey.h"
#include "RenderScheduler.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <vector>

// One thing that shows a document's pages (a page view, the thumbnail
// list, a presentation) as the render scheduler knows it: the set of images
// it wants now, and the images that come for it. Each call of want()
// replaces the client's previous set; what left it is withdrawn, whatever
// other clients want stays. An image is delivered only to the clients that
// still want it when it is finished, and then it is no longer wanted.
// Destroying the client withdraws everything it wanted.
class RenderClient : public QObject
{
    Q_OBJECT

public:
    using Priority = RenderScheduler::Priority;
    using Want = RenderScheduler::Want;
    using Answer = RenderScheduler::Answer;

    // Background clients' images (thumbnails) are the first the page
    // cache lets go, and are left alone when a view drops its far pages.
    enum class Kind { Pages, Background };

    explicit RenderClient(RenderScheduler &scheduler, Kind kind = Kind::Pages, QObject *parent = nullptr);
    ~RenderClient() override;

    // The images wanted now, in no particular order. Those the cache holds
    // are returned at once and are not wanted any further; the rest come as
    // imageReady from the event loop.
    std::vector<Answer> want(const std::vector<Want> &wants);
    // Wants nothing any more.
    void withdraw();
    // Whether `key` is among the images still to come for this client.
    bool wants(const PageRasterKey &key) const;
    int wantedCount() const;

    Kind kind() const { return _kind; }
    RenderScheduler *scheduler() const { return _scheduler; }

Q_SIGNALS:
    void imageReady(const PageRasterKey &key, const QPixmap &image);
    // The task for a wanted image ended without one (it failed without an
    // error page); the want is gone.
    void imageFailed(const PageRasterKey &key);

private:
    QPointer<RenderScheduler> _scheduler;
    Kind _kind;
};
