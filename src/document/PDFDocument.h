#pragma once

#include "core/PdfEngine.h"

#include <QMutex>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class DocumentSource;
class PdfEngine;
class PdfEngineDocument;
class PDFRenderWorker;
class PreparedDocument;

// The model of the one document the reader has open.
class PDFDocument : public QObject
{
    Q_OBJECT

public:
    // Asks the user for the password of `file_name`. `attempt` tries one and
    // says whether it unlocked the file; the prompt returns false when the
    // user gave up.
    using PasswordPrompt =
        std::function<bool(const QString &file_name, const std::function<bool(const QString &)> &attempt)>;

    explicit PDFDocument(QObject *parent = nullptr);
    ~PDFDocument() override;

    // Prepares the file completely (analysis, engine, password, first page)
    // while the current document stays; only a file ready to be shown
    // replaces it. A refused file leaves the current document as it was.
    // `prepared`, when given for the same file, is that work done already.
    bool load(const QString &file_path, const PasswordPrompt &ask_password = {},
              std::shared_ptr<PreparedDocument> prepared = nullptr);
    void close();
    // The last load stopped because no password was given.
    bool loadCancelled() const { return _load_cancelled; }

    // Puts a new version of the open file, prepared in the background, in
    // place of the current one: documentClosed, then documentLoaded, with
    // isReloading() true meanwhile, so that nothing drawn from the old
    // version survives. False (nothing changed) when it is not ready.
    bool adoptReloaded(PreparedDocument &prepared);
    bool isReloading() const { return _reloading; }

    // At least 1 while a document is loaded, 0 otherwise.
    int pageCount() const { return _page_count; }
    QVariantMap metadata() const { return _metadata; }
    QString filePath() const { return _file_path; }
    QString errorString() const { return _error; }
    bool isLoaded() const { return _is_loaded; }
    bool isEncrypted() const { return _is_encrypted; }

    // What new engine handles on this document are made from (path, version,
    // password); null while nothing is loaded.
    std::shared_ptr<const DocumentSource> source() const { return _source; }
    // A new handle on the open document for a caller that works on its own
    // thread; refused when the file on disk is no longer the one opened.
    std::unique_ptr<PdfEngineDocument> openEngineHandle(PdfEngine *engine, QString *error) const;

    // While the file on disk may no longer be the version the engine handle
    // reads from (a reload is pending on a file not held in memory), no page
    // is rasterised: pages on hand stay, others wait. A new document ends it.
    void holdRenders(bool held);
    bool rendersHeld() const { return _renders_held; }

    void add_worker(const std::shared_ptr<PDFRenderWorker> &worker);
    void remove_worker(const std::shared_ptr<PDFRenderWorker> &worker);
    void cancel_all_workers();
    int workerCount() const { return static_cast<int>(_current_workers.size()); }

    // Size in points of the first page, read when the full engine opened the
    // file; empty otherwise. Lets the view fit the first page before it has
    // an image of it.
    QSizeF firstPageSize() const { return _first_page_size; }
    // How the file asks to be shown (its /PageLayout), Unknown when it does not say.
    PdfPageLayout pageLayout() const { return _page_layout; }

    // The full engine's open document, or null. Use only while holding
    // engineLock(), and never keep the pointer past releasing it.
    PdfEngineDocument *engineDocument() const { return _engine_doc.get(); }
    QMutex &engineLock() const { return _engine_lock; }

Q_SIGNALS:
    void documentLoaded();
    // Only while nothing is loaded: a refused file leaves an open one alone.
    void documentLoadFailed(const QString &error);
    void documentClosed();
    void rendersHeldChanged(bool held);

private:
    bool failLoad(const QString &error);
    void take_over(PreparedDocument &prepared);
    void release_engine_document();

    int _page_count = 0;
    QString _file_path;
    QString _error;
    QVariantMap _metadata;
    bool _is_loaded = false;
    bool _is_encrypted = false;
    bool _load_cancelled = false;
    bool _reloading = false;
    bool _renders_held = false;
    QSizeF _first_page_size;
    PdfPageLayout _page_layout = PdfPageLayout::Unknown;
    std::shared_ptr<const DocumentSource> _source;
    std::unique_ptr<PdfEngineDocument> _engine_doc;
    mutable QMutex _engine_lock;
    std::vector<std::shared_ptr<PDFRenderWorker>> _current_workers;
};
