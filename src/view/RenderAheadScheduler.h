#pragma once

#include "PageRasterKey.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>

class PageRasterCache;
class PDFDocument;
class PDFRenderWorker;
class QThreadPool;

// Renders the pages the reader is likely to turn to next while the view is
// idle: the next page, then the previous one, one task at a time, queued
// behind every request of the user and cancelled (MuPDF's cookie aborted)
// as soon as the user asks for anything else.
class RenderAheadScheduler : public QObject
{
    Q_OBJECT

public:
    // The key a page would be rendered under right now.
    using KeyForPage = std::function<PageRasterKey(int page)>;

    RenderAheadScheduler(QThreadPool &pool, const PageRasterCache &cache, QObject *parent = nullptr);
    ~RenderAheadScheduler() override;

    void setDocument(PDFDocument *doc);
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    // With `current` on screen, starts a task for the first neighbour that
    // is not cached yet, if the cache can hold it beside the page on screen
    // (`page_bytes` is the size of that page's image). Returns whether a task
    // was started.
    bool start_next(int current, int total, qint64 page_bytes, const KeyForPage &key_for);

    bool isRunning() const { return _task != nullptr; }
    PageRasterKey runningKey() const { return _key; }
    // Stops the running task: a rasterisation in progress is aborted and
    // whatever it still delivers is dropped.
    void cancel();
    // Forgets the running task without touching it (its document has
    // cancelled it already).
    void forget();
    // Aborts the running task without going back to its document, which may
    // be gone already (the view is being destroyed).
    void abandon();
    int startedCount() const { return _started; }

Q_SIGNALS:
    void pageRendered(const PageRasterKey &key, const QImage &image);

private:
    void start(const PageRasterKey &key);
    void on_task_finished(quint64 token, const QImage &image);

    QThreadPool &_pool;
    const PageRasterCache &_cache;
    PDFDocument *_document = nullptr;
    bool _enabled = true;
    std::shared_ptr<PDFRenderWorker> _task;
    PageRasterKey _key;
    quint64 _token = 0;
    quint64 _last_token = 0;
    int _started = 0;
};
