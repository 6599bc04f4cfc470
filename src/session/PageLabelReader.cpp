#include "PageLabelReader.h"

#include "core/Logger.h"
#include "core/PdfEngine.h"
#include "core/WorkerThread.h"
#include "document/PDFDocument.h"

#include <QMetaObject>
#include <QMutexLocker>

PageLabelReader::PageLabelReader(QObject *parent)
    : QObject(parent)
{
}

// Waits for a read in progress; its answer is dropped with the reader.
PageLabelReader::~PageLabelReader()
{
    _worker.reset();
}

void PageLabelReader::read(PDFDocument &document)
{
    const std::shared_ptr<const DocumentSource> source = document.source();
    const int page_count = document.pageCount();
    if (!source || !document.engineDocument())
        return;
    if (!_worker)
        _worker = std::make_unique<WorkerThread>();
    PDFDocument *reading = &document;
    _worker->post([this, source, reading, page_count] {
        QString error;
        QList<PdfPageLabelRange> ranges;
        {
            // A version that replaced this one by now is read too; its
            // answer names the old source and is dropped.
            QMutexLocker locker(&reading->engineLock());
            if (PdfEngineDocument *engine = reading->engineDocument(); engine && !engine->pageLabels(&ranges, &error))
                ranges.clear();
        }
        if (!error.isEmpty())
            Logger::warning(QStringLiteral("Page labels not read: %1").arg(error));
        const PageLabels labels(ranges, page_count);
        QMetaObject::invokeMethod(this, [this, source, labels] { Q_EMIT labelsRead(source, labels); },
                                  Qt::QueuedConnection);
    });
}
