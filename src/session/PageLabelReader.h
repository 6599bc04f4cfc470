#pragma once

#include "document/PageLabels.h"

#include <QObject>

#include <memory>

class DocumentSource;
class WorkerThread;

// Reads a document's page labels on a thread of its own, through a handle
// of its own on the document's source, so that neither the GUI thread nor
// the page renders wait for it. The answer names the source it was read
// from; the session drops one for a document that has gone since.
class PageLabelReader : public QObject
{
    Q_OBJECT

public:
    explicit PageLabelReader(QObject *parent = nullptr);
    ~PageLabelReader() override;

    void read(const std::shared_ptr<const DocumentSource> &source, int page_count);

Q_SIGNALS:
    void labelsRead(const std::shared_ptr<const DocumentSource> &source, const PageLabels &labels);

private:
    std::unique_ptr<WorkerThread> _worker;
};
