#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class DocumentSource;
class PdfRenderCookie;

// The print preview's page images: rendered on a thread of its own, from a
// handle it opens itself, when a page comes into view, and held within a
// byte budget that lets the least recently shown pages go first. A preview
// of a whole book so holds only the pages around the ones on screen.
class PreviewPageCache : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 DEFAULT_BUDGET = 64ll * 1024 * 1024;
    // Requests waiting beyond this many drop the oldest (pages scrolled past).
    static constexpr int MAX_WAITING = 12;

    explicit PreviewPageCache(std::shared_ptr<const DocumentSource> source, qint64 budget = DEFAULT_BUDGET,
                              QObject *parent = nullptr);
    ~PreviewPageCache() override;

    // The held image of 1-based `page` (null if none), marked as just
    // shown; an image fitting `box` pixels is asked for when the held one
    // is much smaller or missing.
    QImage page(int page, const QSize &box);
    // Asks for `page` ahead of showing it, after the pages shown.
    void prefetch(int page, const QSize &box);

    qint64 budget() const { return _budget; }
    qint64 heldBytes() const { return _held_bytes; }
    // The most the cache has held at once.
    qint64 peakBytes() const { return _peak_bytes; }
    int heldPages() const { return int(_images.size()); }

Q_SIGNALS:
    // A new image of `page` is held.
    void pageReady(int page);

private:
    struct Request
    {
        int page = 0;
        QSize box;
    };
    bool fits(const QImage &image, const QSize &box) const;
    void ask(int page, const QSize &box, bool shown);
    void store(int page, const QSize &box, const QImage &image);
    void touch(int page);
    void renderLoop();

    const std::shared_ptr<const DocumentSource> _source;
    const qint64 _budget;
    // Stops a render in progress when the preview closes.
    std::unique_ptr<PdfRenderCookie> _cookie;
    // GUI thread only.
    QHash<int, QImage> _images;
    QList<int> _recent; // least recently shown first
    qint64 _held_bytes = 0;
    qint64 _peak_bytes = 0;

    // Shared with the render thread, under _mutex.
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Request> _waiting; // the front is rendered next
    QHash<int, QSize> _asked;     // waiting or being rendered
    bool _stopping = false;
    std::thread _thread;
};
