#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QThreadPool>

class PDFDocument;

// Small images of pages for the thumbnail list, one at a time on a
// low-priority worker, under the document's engine lock. Only the pages
// the list shows are rendered; a page scrolled out of sight before its
// turn is skipped. Finished images are kept within a byte budget.
// Must be destroyed before the document it reads.
class ThumbnailRenderer : public QObject
{
    Q_OBJECT

public:
    explicit ThumbnailRenderer(PDFDocument *document, QObject *parent = nullptr);
    ~ThumbnailRenderer() override;

    // Width in pixels of a thumbnail (before the screen's pixel ratio).
    static constexpr int THUMBNAIL_WIDTH = 120;
    static constexpr qint64 CACHE_BYTES = 12ll * 1024 * 1024;

    void setPixelRatio(double ratio);
    // The image of `page` (1-based), or a null one after asking for it.
    QImage thumbnail(int page);
    // The pages now in sight; requests outside them are dropped.
    void setPagesInSight(int first, int last);
    bool rendersPages() const;
    // How many thumbnails were rasterised for this document.
    int renderCount() const { return _render_count; }

Q_SIGNALS:
    void thumbnailReady(int page);

private:
    void reset();
    void startNext();
    void accept(quint64 generation, int page, const QImage &image);

    PDFDocument *_document;
    QThreadPool _pool;
    quint64 _generation = 0;
    QCache<int, QImage> _images{int(CACHE_BYTES / 1024)}; // cost in KiB
    QList<int> _wanted;
    int _busy_page = 0;
    double _pixel_ratio = 1.0;
    int _render_count = 0;
};
