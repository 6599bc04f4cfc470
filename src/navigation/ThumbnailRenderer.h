#pragma once

#include "session/PageRasterKey.h"
#include "session/RenderClient.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSizeF>

#include <functional>

class PDFDocument;
class RenderScheduler;

// Small images of pages for the thumbnail list, rendered by the document's
// render scheduler at its lowest priority, behind every page the view
// wants: the scheduler aborts a thumbnail in progress when the view asks
// for a page. The list is one background client of the scheduler: only the
// pages it shows are wanted, and a page that leaves its sight before its
// turn is withdrawn. The rasters count in the scheduler's cache like every
// page image; besides them only the thumbnails in sight and a screenful on
// either side are kept.
class ThumbnailRenderer : public QObject
{
    Q_OBJECT

public:
    ThumbnailRenderer(PDFDocument *document, RenderScheduler *scheduler, QObject *parent = nullptr);
    ~ThumbnailRenderer() override;

    // Width in pixels of a thumbnail (before the screen's pixel ratio); a
    // tall page is at most twice as high.
    static constexpr int THUMBNAIL_WIDTH = 120;

    void setPixelRatio(double ratio);
    // The image of `page` (1-based), or a null one after asking for it.
    QPixmap thumbnail(int page);
    // Asks for the image of `page`, out of sight yet, behind every other
    // request, so that it is ready when the list scrolls to it.
    void prepare(int page);
    // The pages now in sight: requests for other pages are withdrawn, and
    // images farther than a screenful away are let go.
    void setPagesInSight(int first, int last);
    // Nothing is in sight any more (the list was hidden).
    void leaveSight();
    bool rendersPages() const;

    // Thumbnails delivered for this document, and the images kept now.
    int renderCount() const { return _render_count; }
    int keptCount() const { return static_cast<int>(_kept.size()); }
    qint64 keptBytes() const;
    int pendingCount() const { return static_cast<int>(_requested.size()); }

Q_SIGNALS:
    void thumbnailReady(int page);

private:
    void reset();
    PageRasterKey keyFor(int page) const;
    QSizeF pagePoints(int page) const;
    void accept(const PageRasterKey &key, const QPixmap &image);
    void on_page_colours_changed();
    // A page asked for at a guessed size is asked for again at its own.
    void on_page_measured(int page);
    // `announce`: emits thumbnailReady (not for the page just asked for).
    void keep(const PageRasterKey &key, const QPixmap &image, bool announce = true);
    void withdrawIf(const std::function<bool(int page)> &leaving);
    // Tells the scheduler what is wanted now; cached images are kept at once.
    void sendWants();
    QPixmap fitted(const QPixmap &image) const;

    PDFDocument *_document;
    RenderClient _client;
    QHash<int, QPixmap> _kept;
    QHash<int, PageRasterKey> _requested;
    // Requested pages that were asked for ahead of sight.
    QSet<int> _ahead;
    int _first_in_sight = 0;
    int _last_in_sight = -1;
    double _pixel_ratio = 1.0;
    int _render_count = 0;
};
