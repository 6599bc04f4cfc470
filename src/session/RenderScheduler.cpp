#include "RenderScheduler.h"

#include "RenderClient.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

// ---- jobs -------------------------------------------------------------------------

RenderScheduler::Priority RenderScheduler::Job::priority() const
{
    Priority highest = Priority::ThumbnailAhead;
    for (const Wanter &wanter : wanters)
        highest = std::max(highest, wanter.priority);
    return highest;
}

bool RenderScheduler::Job::isBackground() const
{
    return std::all_of(wanters.begin(), wanters.end(), [](const Wanter &wanter) {
        return !wanter.client || wanter.client->kind() == RenderClient::Kind::Background;
    });
}

RenderScheduler::Wanter *RenderScheduler::Job::find(const RenderClient *client)
{
    const auto found = std::find_if(wanters.begin(), wanters.end(),
                                    [client](const Wanter &wanter) { return wanter.client == client; });
    return found == wanters.end() ? nullptr : &*found;
}

const RenderScheduler::Wanter *RenderScheduler::Job::find(const RenderClient *client) const
{
    return const_cast<Job *>(this)->find(client);
}

// Also forgets clients that are gone. Returns whether anyone still wants it.
bool RenderScheduler::Job::drop(const RenderClient *client)
{
    std::erase_if(wanters, [client](const Wanter &wanter) { return !wanter.client || wanter.client == client; });
    return !wanters.empty();
}

// ---- the scheduler ----------------------------------------------------------------

RenderScheduler::RenderScheduler(QObject *parent)
    : QObject(parent)
{
    // Two threads: an aborted task can still be leaving the engine while the
    // next one waits for it at the engine lock.
    _pool.setMaxThreadCount(2);
}

RenderScheduler::~RenderScheduler()
{
    _queue.clear();
    if (_running)
        _running->task->cancel();
    _running.reset();
    // Tasks still queued end at their first check; a running one is aborted
    // inside its engine step.
    _pool.waitForDone();
}

void RenderScheduler::setDocument(PDFDocument *doc)
{
    if (_document)
        disconnect(_document, nullptr, this, nullptr);
    cancelAll();
    _cache.clear();
    _render_errors.clear();
    _document = doc;
    _page_sizes.setDocument(doc);
    if (!doc)
        return;
    connect(doc, &PDFDocument::documentClosed, this, &RenderScheduler::on_document_closed);
    connect(doc, &PDFDocument::rendersHeldChanged, this, &RenderScheduler::on_document_renders_held_changed);
}

void RenderScheduler::on_document_renders_held_changed(bool held)
{
    // A rasterisation under way may already read the changed file: it goes
    // back to the queue and waits with the rest.
    if (held && _running)
        _queue.push_back(abortRunning());
    if (!held)
        startNext();
}

void RenderScheduler::on_document_closed()
{
    // The document has cancelled its registered tasks already.
    _running.reset();
    _queue.clear();
    _cache.clear();
    _render_errors.clear();
}

void RenderScheduler::setOutOfSight(bool out_of_sight, int kept_page)
{
    _kept_page = out_of_sight ? std::max(1, kept_page) : 0;
    if (out_of_sight)
        _cache.keepOnly(_kept_page);
}

PageRasterKey RenderScheduler::keyFor(int page, double zoom) const
{
    // Only the GUI thread replaces the engine handle, so looking at it here
    // needs no lock.
    const bool rasterises = FULL_ENGINE_AVAILABLE() && _document && _document->engineDocument();
    return PageRasterKey{page, zoom, 1.0, rasterises, _colours};
}

void RenderScheduler::setPageColours(const PageColours &colours)
{
    if (colours == _colours)
        return;
    _colours = colours;
    Q_EMIT pageColoursChanged();
}

bool RenderScheduler::accepts(const PageRasterKey &key) const
{
    return _document && _document->isLoaded() && key.page >= 1 && key.page <= _document->pageCount();
}

// ---- wants ------------------------------------------------------------------------

std::vector<RenderScheduler::Answer> RenderScheduler::setWants(RenderClient *client, const std::vector<Want> &wants)
{
    std::vector<Answer> answers;
    withdrawUnwanted(client, wants);
    for (const Want &want : wants)
        addWant(client, want, answers);
    startNext();
    return answers;
}

void RenderScheduler::withdrawUnwanted(RenderClient *client, const std::vector<Want> &wants)
{
    const auto update = [&](Job &job) {
        Wanter *wanter = job.find(client);
        if (!wanter)
            return true;
        const auto still = std::find_if(wants.begin(), wants.end(),
                                        [&job](const Want &want) { return want.key == job.key; });
        if (still != wants.end()) {
            wanter->priority = still->priority;
            return true;
        }
        return job.drop(client);
    };
    std::erase_if(_queue, [&](Job &job) { return !update(job); });
    if (_running && !update(_running->job))
        abortRunning();
}

void RenderScheduler::addWant(RenderClient *client, const Want &want, std::vector<Answer> &answers)
{
    if (!accepts(want.key))
        return;
    if (Job *job = jobFor(want.key)) {
        if (!job->find(client))
            job->wanters.push_back(Wanter{client, want.priority});
        return;
    }
    if (const QPixmap cached = _cache.find(want.key); !cached.isNull()) {
        answers.push_back(Answer{want.key, cached});
        return;
    }
    _queue.push_back(Job{want.key, {Wanter{client, want.priority}}, ++_last_order});
}

RenderScheduler::Job *RenderScheduler::jobFor(const PageRasterKey &key)
{
    if (_running && _running->job.key == key)
        return &_running->job;
    const auto found = std::find_if(_queue.begin(), _queue.end(), [&](const Job &job) { return job.key == key; });
    return found == _queue.end() ? nullptr : &*found;
}

bool RenderScheduler::isWantedBy(const RenderClient *client, const PageRasterKey &key) const
{
    const Job *job = const_cast<RenderScheduler *>(this)->jobFor(key);
    return job && job->find(client);
}

int RenderScheduler::wantedCount(const RenderClient *client) const
{
    int count = static_cast<int>(std::count_if(_queue.begin(), _queue.end(),
                                               [client](const Job &job) { return job.find(client) != nullptr; }));
    if (_running && _running->job.find(client))
        ++count;
    return count;
}

QPixmap RenderScheduler::cachedImage(const PageRasterKey &key)
{
    return _cache.find(key);
}

void RenderScheduler::dropPage(int page)
{
    _cache.dropPage(page);
    // Begun before the change, it would bring the old page back.
    if (_running && _running->job.key.page == page)
        _queue.push_back(abortRunning());
    Q_EMIT pageDropped(page);
    startNext();
}

void RenderScheduler::cancelAll()
{
    _queue.clear();
    if (_running)
        abortRunning();
}

bool RenderScheduler::isPending(const PageRasterKey &key) const
{
    return isRunning(key) || std::any_of(_queue.begin(), _queue.end(), [&](const Job &job) { return job.key == key; });
}

bool RenderScheduler::isRunning(const PageRasterKey &key) const
{
    return _running && _running->job.key == key;
}

QPixmap RenderScheduler::toPixmap(const QImage &image, const PageRasterKey &key)
{
    // Kept in the task's own format: the pixmap shares the raster instead of
    // converting it on the GUI thread into a second, 32-bit copy.
    QPixmap pixmap = QPixmap::fromImage(image, Qt::NoFormatConversion);
    // A raster made for a high-DPI screen keeps its logical size.
    pixmap.setDevicePixelRatio(key.device_pixel_ratio);
    return pixmap;
}

// ---- running --------------------------------------------------------------------

std::vector<RenderScheduler::Job>::iterator RenderScheduler::bestQueued()
{
    return std::min_element(_queue.begin(), _queue.end(), [](const Job &a, const Job &b) {
        const Priority pa = a.priority();
        const Priority pb = b.priority();
        if (pa != pb)
            return pa > pb;
        return a.order < b.order;
    });
}

void RenderScheduler::startNext()
{
    if (_queue.empty() || !_document || !_document->isLoaded() || _document->rendersHeld())
        return;
    const auto best = bestQueued();
    if (_running) {
        if (_running->job.priority() >= best->priority())
            return;
        // Gives way, and goes back to the queue behind what it gave way to.
        _queue.push_back(abortRunning());
    }
    const auto next = bestQueued();
    const Job job = *next;
    _queue.erase(next);
    start(job);
}

void RenderScheduler::start(const Job &job)
{
    auto task = std::make_shared<PDFRenderWorker>(_document, job.key.page, job.key.taskZoom(), job.key.colours);
    const quint64 token = ++_last_token;
    _running = std::make_unique<Running>(Running{job, task, token});
    ++_started;
    // Registered, so closing the document cancels it like any other task.
    _document->add_worker(task);
    // The task's image is taken on its own thread and reported together
    // with its end, so that each task reports back once.
    auto image = std::make_shared<QImage>();
    QObject::connect(
        task->signals, &PDFRenderSignals::render_finished, task->signals,
        [image](const QImage &finished, int) { *image = finished; }, Qt::DirectConnection);
    _pool.start([this, task, token, image] {
        task->run();
        // Taken out of the holder: the connection keeps the holder until
        // the task's signals object is deleted, which may be much later.
        const QImage finished = std::exchange(*image, QImage());
        // Also a task that delivered nothing (cancelled, or failed without
        // an error page) reports, so that the queue does not wait for it.
        QMetaObject::invokeMethod(
            this, [this, token, finished] { finishTask(token, finished); }, Qt::QueuedConnection);
    });
}

void RenderScheduler::finishTask(quint64 token, const QImage &image)
{
    ++_completed;
    if (!_running || _running->token != token)
        return;
    const Job job = std::move(_running->job);
    if (_document)
        _document->remove_worker(_running->task);
    _running.reset();
    const QPixmap pixmap = image.isNull() ? QPixmap() : toPixmap(image, job.key);
    if (!image.isNull()) {
        const QString error = image.text(PDFRenderWorker::ERROR_TEXT_KEY);
        if (error.isEmpty())
            _render_errors.remove(job.key.page);
        else
            _render_errors.insert(job.key.page, error);
    }
    if (!pixmap.isNull())
        // Out of sight, only the page kept is kept: a render that was under
        // way when the document went behind brings no other back.
        if (_kept_page == 0 || job.key.page == _kept_page)
            _cache.insert(job.key, pixmap, job.isBackground());
    // A client may change its wants, or go, while an earlier one takes the
    // image; the guarded pointers say who is still there.
    for (const Wanter &wanter : job.wanters) {
        if (!wanter.client)
            continue;
        if (pixmap.isNull())
            Q_EMIT wanter.client->imageFailed(job.key);
        else
            Q_EMIT wanter.client->imageReady(job.key, pixmap);
    }
    startNext();
}

RenderScheduler::Job RenderScheduler::abortRunning()
{
    Job job = std::move(_running->job);
    _running->task->cancel();
    if (_document)
        _document->remove_worker(_running->task);
    _running.reset();
    ++_aborted;
    return job;
}
