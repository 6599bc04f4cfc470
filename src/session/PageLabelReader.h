#pragma once

#include "document/PageLabels.h"

#include <QObject>

#include <memory>

class DocumentSource;
class PDFDocument;
class WorkerThread;

// Reads a document's page labels on a thread of its own, through the
// document's own engine handle (under its engine lock, between renders), so
// that the GUI thread never waits for it and no second handle is opened.
// The answer names the source it was read for; the session drops one for a
// document that has gone since.
class PageLabelReader : public QObject
{
    Q_OBJECT

public:
    explicit PageLabelReader(QObject *parent = nullptr);
    ~PageLabelReader() override;

    // `document` outlives the reader (the session that owns it holds it).
    void read(PDFDocument &document);

Q_SIGNALS:
    void labelsRead(const std::shared_ptr<const DocumentSource> &source, const PageLabels &labels);

private:
    std::unique_ptr<WorkerThread> _worker;
};
