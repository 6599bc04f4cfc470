#include "EarlyPreparation.h"

#include "PDFRenderWorker.h"
#include "PreparedDocument.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMetaObject>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
QString cleanAbsolute(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }
} // namespace

// Shared by the preparing thread and this object, which may go first.
struct EarlyPreparation::Shared
{
    std::mutex mutex;
    std::condition_variable decided_changed;
    EarlyPreparation *receiver = nullptr; // null once nobody waits
    QString path;
    std::shared_ptr<PreparedDocument> prepared;
    bool prepared_done = false;
    bool decided = false; // whether and how the first page is rendered
    FirstPage first_page;
    bool finished = false;

    // Called with the mutex held.
    void tell_receiver(const std::shared_ptr<Shared> &self)
    {
        if (!receiver)
            return;
        EarlyPreparation *target = receiver;
        QMetaObject::invokeMethod(
            target,
            [target, self] {
                if (target->_shared == self)
                    target->on_progress();
            },
            Qt::QueuedConnection);
    }
};

EarlyPreparation::EarlyPreparation(QObject *parent)
    : QObject(parent)
{
}

EarlyPreparation::~EarlyPreparation() { drop(); }

void EarlyPreparation::start(const QString &file_path)
{
    drop();
    auto shared = std::make_shared<Shared>();
    shared->receiver = this;
    shared->path = cleanAbsolute(file_path);
    _shared = shared;
    _decided = false;
    std::thread([shared] {
        std::shared_ptr<PreparedDocument> prepared(PreparedDocument::prepare(shared->path).release());
        // Only drawing the first page waits for the window to tell the zoom.
        prepared->readFirstPageAhead();
        std::unique_lock<std::mutex> locker(shared->mutex);
        shared->prepared = prepared;
        shared->prepared_done = true;
        shared->tell_receiver(shared);
        // The window says at which zoom the view will show the page, once it
        // is laid out; the handle is nobody else's until this thread is done.
        shared->decided_changed.wait(locker, [&shared] { return shared->decided; });
        FirstPage first_page = shared->first_page;
        locker.unlock();
        if (first_page.zoom > 0 && prepared->isReady()) {
            const double scale =
                first_page.zoom * first_page.device_pixel_ratio * PDFRenderWorker::RASTER_SCALE_PER_ZOOM;
            if (!prepared->renderFirstPage(scale, &first_page.image, first_page.colours))
                first_page.image = QImage();
            first_page.page_count = prepared->pageCount();
        }
        locker.lock();
        shared->first_page = first_page;
        shared->finished = true;
        shared->tell_receiver(shared);
    }).detach();
}

void EarlyPreparation::renderFirstPageFor(FirstPageRequest request)
{
    _request = std::move(request);
    on_progress();
}

void EarlyPreparation::on_progress()
{
    if (!_shared)
        return;
    bool prepared_done = false;
    bool finished = false;
    {
        const std::lock_guard<std::mutex> locker(_shared->mutex);
        prepared_done = _shared->prepared_done;
        finished = _shared->finished;
    }
    if (prepared_done && !_decided && _request) {
        // The thread waits for the decision and leaves the document alone
        // meanwhile, so reading it here is safe.
        const PreparedDocument &prepared = *_shared->prepared;
        decide(prepared.isReady() ? _request(prepared.firstPageSize()) : FirstPage{});
    }
    if (finished && _wake)
        _wake();
}

QString EarlyPreparation::filePath() const { return _shared ? _shared->path : QString(); }

EarlyPreparation::FirstPage EarlyPreparation::renderedFirstPage() const
{
    if (!_shared)
        return {};
    const std::lock_guard<std::mutex> locker(_shared->mutex);
    return _shared->finished ? _shared->first_page : FirstPage{};
}

void EarlyPreparation::decide(const FirstPage &first_page)
{
    _decided = true;
    const std::lock_guard<std::mutex> locker(_shared->mutex);
    _shared->first_page = first_page;
    _shared->decided = true;
    _shared->decided_changed.notify_all();
}

std::shared_ptr<PreparedDocument> EarlyPreparation::take(const QString &file_path, FirstPage *first_page)
{
    if (!_shared)
        return nullptr;
    if (!_decided)
        decide(FirstPage{}); // too late to render ahead of the view
    if (_shared->path != cleanAbsolute(file_path)) {
        drop();
        return nullptr;
    }
    const auto finished = [this] {
        const std::lock_guard<std::mutex> locker(_shared->mutex);
        return _shared->finished;
    };
    QEventLoop loop;
    _wake = [&loop] { loop.quit(); };
    while (!finished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    _wake = nullptr;

    std::shared_ptr<PreparedDocument> prepared = _shared->prepared;
    if (first_page)
        *first_page = _shared->first_page;
    drop();
    // A file rewritten since is prepared anew by the caller.
    if (!prepared->isCurrent())
        return nullptr;
    return prepared;
}

void EarlyPreparation::drop()
{
    if (!_shared)
        return;
    {
        const std::lock_guard<std::mutex> locker(_shared->mutex);
        _shared->receiver = nullptr;
        _shared->decided = true; // the thread renders nothing more
        _shared->decided_changed.notify_all();
    }
    _shared.reset();
    _request = nullptr;
}
