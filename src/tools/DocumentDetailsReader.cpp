/*
 * Reads a document's details and page resources in one job on a worker thread and hands the
 * results back as signals. start queues read on the worker, which opens its own handle, and each
 * result is posted to the reader's thread as a queued call. The atomic stop flag is what the two
 * threads share directly: the destructor sets it and the page walk checks it.
 */
#include "DocumentDetailsReader.h"

#include "core/WorkerThread.h"
#include "document/DocumentSource.h"

#include <QMetaObject>

DocumentDetailsReader::DocumentDetailsReader(QObject *parent)
    : QObject(parent)
{
}

DocumentDetailsReader::~DocumentDetailsReader()
{
    // Set before the worker is released: the release waits for the running job, which without the
    // flag would walk on to the last page.
    _stop = true;
    _worker.reset();
}

void DocumentDetailsReader::start(std::shared_ptr<const DocumentSource> source, PdfEngine *engine, int page)
{
    if (!source || !engine) {
        const QString error = QStringLiteral("Not available without a PDF engine");
        // Queued here too, so the signals arrive after start has returned, as they do for a real
        // read.
        QMetaObject::invokeMethod(this, [this, error] {
            Q_EMIT detailsRead(PdfDocumentDetails{}, QSizeF(), error);
            Q_EMIT resourcesRead(PdfPageResources{}, error);
        }, Qt::QueuedConnection);
        return;
    }
    if (!_worker)
        _worker = std::make_unique<WorkerThread>();
    // The job shares ownership of the source, but the engine is a plain pointer and must outlive
    // the job.
    _worker->post([this, source, engine, page] { read(source, engine, page); });
}

// On the worker thread.
void DocumentDetailsReader::read(const std::shared_ptr<const DocumentSource> &source, PdfEngine *engine, int page)
{
    QString error;
    std::unique_ptr<PdfEngineDocument> document = source->open(engine, &error);
    PdfDocumentDetails details;
    QSizeF size;
    QString details_error;
    if (!document) {
        details_error = error;
    } else {
        // A failed read may leave some fields filled in, so they are reset.
        if (!document->documentDetails(&details, &details_error))
            details = PdfDocumentDetails{};
        QString size_error;
        if (!document->pageSize(page - 1, &size, &size_error))
            size = QSizeF();
    }
    QMetaObject::invokeMethod(this, [this, details, size, details_error] {
        Q_EMIT detailsRead(details, size, details_error);
    }, Qt::QueuedConnection);
    if (!document) {
        QMetaObject::invokeMethod(this, [this, error] { Q_EMIT resourcesRead(PdfPageResources{}, error); },
                                  Qt::QueuedConnection);
        return;
    }

    int total = 0;
    QString count_error;
    document->pageCount(&total, &count_error);
    PdfPageResources resources;
    QString walk_error;
    // With 150 pages, progress is posted after pages 64, 128 and 150. Returning false ends the
    // walk.
    const bool walked = document->pageResources(&resources, [this, total](int done) {
        // Every 64th page is enough for a progress line.
        if (done % 64 == 0 || done == total)
            QMetaObject::invokeMethod(this, [this, done, total] { Q_EMIT pagesWalked(done, total); },
                                      Qt::QueuedConnection);
        return !_stop.load();
    }, &walk_error);
    if (!walked)
        resources = PdfPageResources{};
    QMetaObject::invokeMethod(this, [this, resources, walk_error] { Q_EMIT resourcesRead(resources, walk_error); },
                              Qt::QueuedConnection);
}
