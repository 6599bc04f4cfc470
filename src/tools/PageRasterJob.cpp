/*
 * Renders a list of document pages to images and passes them one by one to a caller's sink. With
 * run(), a render thread puts each image in a one-place slot guarded by a mutex, and the calling
 * thread empties it between rounds of event handling. With runHere(), the same page loop calls the
 * sink directly, with no thread or slot. Both end with a bool, and the cancel flag separates a
 * cancelled job from a failed one.
 */
#include "PageRasterJob.h"

#include "document/DocumentSource.h"

#include "core/Facilities.h"
#include "core/PdfEngine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutexLocker>

namespace {
const QString CANCELLED = QStringLiteral("Cancelled");
}

PageRasterJob::PageRasterJob(std::shared_ptr<const DocumentSource> source, const QList<int> &page_numbers,
                             ScaleRule scale_rule)
    : _source(std::move(source))
    , _page_numbers(page_numbers)
    , _scale_rule(std::move(scale_rule))
{
    if (PdfEngine *engine = facilities().full_engine)
        _cookie = engine->createCookie();
}

PageRasterJob::~PageRasterJob()
{
    // Cancelling must come before the join: a render thread waiting for the slot to empty would
    // otherwise never end.
    cancel();
    if (_thread.joinable())
        _thread.join();
}

void PageRasterJob::cancel()
{
    _cancelled.store(true);
    if (_cookie)
        _cookie->abort();
    // The flag is set before this lock is taken, so the render thread either sees it or is already
    // waiting when the wake comes; the wake cannot fall between its check and its wait.
    QMutexLocker locker(&_mutex);
    _room.wakeAll();
}

// Wake-ups are queued to the thread this object belongs to, so call this from that thread or the
// wait for events may not end.
bool PageRasterJob::run(const PageSink &sink)
{
    _thread = std::thread([this] { render_all(); });
    bool sink_failed = false;
    for (;;) {
        QImage image;
        int page = 0;
        bool got_page = false;
        {
            QMutexLocker locker(&_mutex);
            // The slot is looked at before _finished, so a last page still waiting there is
            // delivered before the loop ends.
            if (_has_image) {
                got_page = true;
                image = std::move(_image);
                page = _image_page;
                _image = QImage();
                _has_image = false;
                _room.wakeAll();
            } else if (_finished) {
                break;
            }
        }
        if (!got_page) {
            // The render thread posts an event whenever it has news, so this
            // returns once there is something to look at.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            continue;
        }
        // Called without the mutex, so the next page can be stored meanwhile. After a refusal or a
        // cancel, the loop only drains until the thread finishes.
        if (!sink_failed && !_cancelled.load() && !sink(image, page)) {
            sink_failed = true;
            cancel();
        }
    }
    _thread.join();
    // Tested before the cancel flag, which a refusal sets too; the sink's own message must not be
    // replaced by "Cancelled".
    if (sink_failed)
        return false;
    if (_cancelled.load()) {
        _error = CANCELLED;
        return false;
    }
    _error = _thread_error;
    return _error.isEmpty();
}

bool PageRasterJob::runHere(const PageSink &sink)
{
    bool sink_failed = false;
    QString error;
    const bool completed = render_pages(
        [&](QImage &&image, int page) {
            sink_failed = !sink(image, page);
            return !sink_failed;
        },
        &error);
    if (completed)
        return true;
    if (!sink_failed)
        _error = _cancelled.load() ? CANCELLED : error;
    return false;
}

bool PageRasterJob::render_pages(const Delivery &deliver, QString *error)
{
    PdfEngine *engine = facilities().full_engine;
    if (!engine) {
        *error = QStringLiteral("The PDF engine is not available");
        return false;
    }
    if (!_source) {
        *error = QStringLiteral("No document is open");
        return false;
    }
    // Opened, used and closed on this thread only.
    std::unique_ptr<PdfEngineDocument> document = _source->open(engine, error);
    if (!document)
        return false;
    document->setDrawsAnnotations(_annotations);
    for (int page_number : _page_numbers) {
        if (_cancelled.load())
            return false;
        QImage image;
        if (!render_one(*document, page_number, &image, error)) {
            // An aborted render can also end up here, so cancelling is checked first and the
            // failure rule is not asked about it.
            if (_cancelled.load() || !_failure_rule || !_failure_rule(page_number, *error))
                return false;
            // A leftover message would make run() report failure, since it judges success by an
            // empty error.
            error->clear();
            continue;
        }
        if (!deliver(std::move(image), page_number))
            return false;
    }
    return !_cancelled.load();
}

void PageRasterJob::render_all()
{
    QString error;
    render_pages(
        [this](QImage &&image, int page_number) {
            {
                QMutexLocker locker(&_mutex);
                while (_has_image && !_cancelled.load())
                    _room.wait(&_mutex);
                if (_cancelled.load())
                    return false;
                _image = std::move(image);
                _image_page = page_number;
                _has_image = true;
            }
            wake_consumer();
            return true;
        },
        &error);
    finish(_cancelled.load() ? QString() : error);
}

bool PageRasterJob::render_one(PdfEngineDocument &document, int page_number, QImage *image, QString *error)
{
    QSizeF points;
    // Page numbers are 1-based and the engine's are 0-based: page 1 is index 0.
    if (!document.pageSize(page_number - 1, &points, error))
        return false;
    return document.renderPage(page_number - 1, _scale_rule(points), _cookie.get(), image, error);
}

void PageRasterJob::finish(const QString &error)
{
    {
        QMutexLocker locker(&_mutex);
        _thread_error = error;
        _finished = true;
    }
    wake_consumer();
}

void PageRasterJob::wake_consumer()
{
    // An empty call queued to the consumer's thread ends its wait.
    QMetaObject::invokeMethod(this, [] {}, Qt::QueuedConnection);
}
