/*
 * Turns the asynchronous render tasks into calls that can be waited for. start() launches a worker
 * whose image lands in _results under the worker's address; waitFor() spins a local event loop
 * until that entry exists or time runs out, and render() joins the two.
 */
#include "PageRenderer.h"

#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"

#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

PageRenderer::PageRenderer(PDFDocument &document, QThreadPool &pool, double zoom, const PageColours &colours)
    : _document(document), _pool(pool), _zoom(zoom), _colours(colours)
{
}

std::shared_ptr<PDFRenderWorker> PageRenderer::start(int page)
{
    auto worker = std::make_shared<PDFRenderWorker>(&_document, page, _zoom, _colours);
    // A raw pointer serves as key, so the connection does not itself keep the worker alive.
    const PDFRenderWorker *key = worker.get();
    // Connected before the task starts; the signal object lives on this
    // thread, so the image arrives through the event loop, as in the view.
    QObject::connect(worker->signals, &PDFRenderSignals::render_finished, &_receiver,
                     [this, key](const QImage &image, int) {
                         _results.insert(key, image);
                         if (_waiting)
                             _waiting->quit();
                     });
    _document.add_worker(worker);
    PDFRenderWorker::start_on(_pool, worker);
    return worker;
}

bool PageRenderer::waitFor(const std::shared_ptr<PDFRenderWorker> &worker, QImage *image, int timeoutMs)
{
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    _waiting = &loop;
    // Checked again after each wake-up, because another worker's image also quits the loop. An
    // image that came earlier skips the loop altogether.
    while (!_results.contains(worker.get()) && timeout.isActive())
        loop.exec();
    // The loop is a local object, so the pointer must not outlive this call.
    _waiting = nullptr;
    _document.remove_worker(worker);
    const bool delivered = _results.contains(worker.get());
    *image = _results.take(worker.get());
    return delivered;
}

bool PageRenderer::render(int page, QImage *image, int timeoutMs)
{
    return waitFor(start(page), image, timeoutMs);
}
