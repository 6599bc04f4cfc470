#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class DocumentSource;
class PdfEngineDocument;
class PdfRenderCookie;

// Rasterises pages of a document through the full engine on a thread of its
// own, from a handle it opens itself from the document's source (never the
// one the page view draws from), at most one page ahead of its consumer. The consumer runs on the
// calling thread, which keeps handling events while it waits.
class PageRasterJob : public QObject
{
    Q_OBJECT

public:
    // Pixels per point for a page of the given size in points.
    using ScaleRule = std::function<double(const QSizeF &page_points)>;
    // Takes one finished page; returning false stops the job as a failure
    // (the consumer has set the message).
    using PageSink = std::function<bool(const QImage &image, int page_number)>;

    PageRasterJob(std::shared_ptr<const DocumentSource> source, const QList<int> &page_numbers,
                  ScaleRule scale_rule);
    // Hears about a page that could not be rendered, on the render thread;
    // true leaves it out and goes on. Without one such a page fails the job.
    using FailureRule = std::function<bool(int page_number, const QString &error)>;
    void setFailureRule(FailureRule rule) { _failure_rule = std::move(rule); }
    // Whether the pages carry their annotations (on by default).
    void setAnnotationsDrawn(bool drawn) { _annotations = drawn; }
    ~PageRasterJob() override;

    // Hands every page to `sink` in order, on the calling thread, while the
    // pages are rendered on the job's own thread. False when the job failed
    // or was cancelled; errorString() tells which.
    bool run(const PageSink &sink);
    // The same with everything on the calling thread, for a caller that is
    // itself off the GUI thread.
    bool runHere(const PageSink &sink);
    // Safe from the consumer (a progress dialog's cancel button).
    void cancel();
    bool wasCancelled() const { return _cancelled.load(); }
    QString errorString() const { return _error; }

private:
    using Delivery = std::function<bool(QImage &&image, int page_number)>;
    // Opens the document and renders every page; false on failure (with
    // `error`), on cancel, or when `deliver` refuses a page.
    bool render_pages(const Delivery &deliver, QString *error);
    void render_all();
    bool render_one(PdfEngineDocument &document, int page_number, QImage *image, QString *error);
    void finish(const QString &error);
    void wake_consumer();

    const std::shared_ptr<const DocumentSource> _source;
    const QList<int> _page_numbers;
    const ScaleRule _scale_rule;
    FailureRule _failure_rule;
    bool _annotations = true;
    std::unique_ptr<PdfRenderCookie> _cookie;
    std::atomic<bool> _cancelled{false};
    std::thread _thread;

    // Shared with the render thread, under _mutex.
    QMutex _mutex;
    QWaitCondition _room;
    bool _has_image = false;
    QImage _image;
    int _image_page = 0;
    bool _finished = false;
    QString _thread_error;

    QString _error;
};
