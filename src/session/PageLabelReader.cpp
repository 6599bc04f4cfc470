#include "PageLabelReader.h"

#include "core/Facilities.h"
#include "core/Logger.h"
#include "core/PdfEngine.h"
#include "core/WorkerThread.h"
#include "document/DocumentSource.h"

#include <QMetaObject>

PageLabelReader::PageLabelReader(QObject *parent)
    : QObject(parent)
{
}

// Waits for a read in progress; its answer is dropped with the reader.
PageLabelReader::~PageLabelReader()
{
    _worker.reset();
}

void PageLabelReader::read(const std::shared_ptr<const DocumentSource> &source, int page_count)
{
    PdfEngine *engine = facilities().full_engine;
    if (!source || !engine)
        return;
    if (!_worker)
        _worker = std::make_unique<WorkerThread>();
    _worker->post([this, source, engine, page_count] {
        QString error;
        QList<PdfPageLabelRange> ranges;
        if (std::unique_ptr<PdfEngineDocument> document = source->open(engine, &error)) {
            if (!document->pageLabels(&ranges, &error))
                ranges.clear();
        }
        if (!error.isEmpty())
            Logger::warning(QStringLiteral("Page labels not read: %1").arg(error));
        const PageLabels labels(ranges, page_count);
        QMetaObject::invokeMethod(this, [this, source, labels] { Q_EMIT labelsRead(source, labels); },
                                  Qt::QueuedConnection);
    });
}
