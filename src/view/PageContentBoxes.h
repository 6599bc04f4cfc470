#pragma once

#include "session/RenderClient.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QThreadPool>

#include <map>
#include <optional>
#include <set>

class RenderScheduler;

// Where each page's content lies: the box around everything drawn on it, as
// fractions of the page's width and height (upright, before any turn of the
// view), so that a fit can leave the margins out. Found once per page, from
// a small raster the session's scheduler renders for it as a background
// client, scanned on a thread of its own: asking never waits.
class PageContentBoxes : public QObject
{
    Q_OBJECT

public:
    // Rasters this small (0.3 pixels per point) find margins to within a
    // few points.
    static constexpr double RASTER_ZOOM = 0.2;

    explicit PageContentBoxes(RenderScheduler &scheduler, QObject *parent = nullptr);
    ~PageContentBoxes() override;

    // The box of `page`, once found; asking for one not found yet starts
    // finding it, and boxFound follows.
    std::optional<QRectF> box(int page);
    // Another document: every box is forgotten, and what was asked withdrawn.
    void clear();

    // The box around the pixels of `image` that are not paper white, as
    // fractions of its size; the whole image when it is blank.
    static QRectF inkBox(const QImage &image);

Q_SIGNALS:
    void boxFound(int page);

private:
    void onImageReady(const PageRasterKey &key, const QPixmap &image);
    void onImageFailed(const PageRasterKey &key);
    void scan(int page, const QImage &image);
    void found(int generation, int page, const QRectF &box);
    void wantPending();

    RenderClient _client;
    std::map<int, QRectF> _boxes;
    std::set<int> _pending; // rasters wanted from the scheduler
    std::set<int> _scanning;
    // Bumped by clear(): boxes scanned for an earlier document are dropped.
    int _generation = 0;
    // Declared last: destroyed (waited for) first.
    QThreadPool _pool;
};
