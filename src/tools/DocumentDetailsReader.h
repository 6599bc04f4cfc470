#pragma once

#include "core/PdfEngine.h"

#include <QObject>
#include <QSizeF>

#include <atomic>
#include <memory>

class DocumentSource;
class WorkerThread;

// Reads what the properties show beyond the file system, on a thread of
// its own with a handle of its own, so the dialog opens at once: first the
// version, encryption, permissions, forms and the size of one page, then
// the fonts and annotations of every page. Results come as signals on the
// thread that made the reader. Destroying it stops the page walk.
class DocumentDetailsReader : public QObject
{
    Q_OBJECT

public:
    explicit DocumentDetailsReader(QObject *parent = nullptr);
    ~DocumentDetailsReader() override;

    // `page` is 1-based. Without an engine or a source nothing is read and
    // both signals come with an error.
    void start(std::shared_ptr<const DocumentSource> source, PdfEngine *engine, int page);

Q_SIGNALS:
    // `page_size` in points, empty when not known; `error` is set when the
    // details could not be read.
    void detailsRead(const PdfDocumentDetails &details, const QSizeF &page_size, const QString &error);
    void pagesWalked(int done, int total);
    void resourcesRead(const PdfPageResources &resources, const QString &error);

private:
    void read(const std::shared_ptr<const DocumentSource> &source, PdfEngine *engine, int page);

    std::atomic<bool> _stop{false};
    // Last, so that it goes first: it waits for the job that posts to this.
    std::unique_ptr<WorkerThread> _worker;
};
