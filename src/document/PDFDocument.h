#pragma once

#include <QMutex>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

class PdfEngineDocument;
class PDFRenderWorker;

// The model of the one document the reader has open.
class PDFDocument : public QObject
{
    Q_OBJECT

public:
    explicit PDFDocument(QObject *parent = nullptr);
    ~PDFDocument() override;

    bool load(const QString &file_path);
    void close();

    // At least 1 while a document is loaded, 0 otherwise.
    int pageCount() const { return _page_count; }
    QVariantMap metadata() const { return _metadata; }
    QString filePath() const { return _file_path; }
    QString errorString() const { return _error; }
    bool isLoaded() const { return _is_loaded; }

    void add_worker(const std::shared_ptr<PDFRenderWorker> &worker);
    void remove_worker(const std::shared_ptr<PDFRenderWorker> &worker);
    void cancel_all_workers();
    int workerCount() const { return static_cast<int>(_current_workers.size()); }

    // Size in points of the first page, read when the full engine opened the
    // file; empty otherwise. Lets the view fit the first page before it has
    // an image of it.
    QSizeF firstPageSize() const { return _first_page_size; }

    // The full engine's open document, or null. Use only while holding
    // engineLock(), and never keep the pointer past releasing it.
    PdfEngineDocument *engineDocument() const { return _engine_doc.get(); }
    QMutex &engineLock() const { return _engine_lock; }

Q_SIGNALS:
    void documentLoaded();
    void documentLoadFailed(const QString &error);
    void documentClosed();

private:
    void open_engine_document();
    void release_engine_document();

    int _page_count = 0;
    QString _file_path;
    QString _error;
    QVariantMap _metadata;
    bool _is_loaded = false;
    QSizeF _first_page_size;
    std::unique_ptr<PdfEngineDocument> _engine_doc;
    mutable QMutex _engine_lock;
    std::vector<std::shared_ptr<PDFRenderWorker>> _current_workers;
};
