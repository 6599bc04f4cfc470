#include "PDFDocument.h"

#include "BackgroundPreparation.h"
#include "DocumentSource.h"
#include "PDFRenderWorker.h"
#include "PreparedDocument.h"
#include "core/AppConstants.h"
#include "core/Facilities.h"
#include "core/Logger.h"
#include "core/PdfEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>

PDFDocument::PDFDocument(QObject *parent)
    : QObject(parent)
{
}

PDFDocument::~PDFDocument()
{
    cancel_all_workers();
    release_engine_document();
}

bool PDFDocument::load(const QString &file_path, const PasswordPrompt &ask_password,
                       std::shared_ptr<PreparedDocument> prepared)
{
    _load_cancelled = false;
    // Prepared off the GUI thread: small files are read whole into memory.
    if (!prepared || prepared->filePath() != QDir::cleanPath(QFileInfo(file_path).absoluteFilePath()))
        prepared = BackgroundPreparation::prepareWhileWaiting(file_path);
    if (prepared->needsPassword()) {
        const auto attempt = [&prepared](const QString &password) { return prepared->tryPassword(password); };
        if (!ask_password || !ask_password(QFileInfo(file_path).fileName(), attempt)) {
            _load_cancelled = true;
            return false;
        }
    }
    if (!prepared->isReady())
        return failLoad(prepared->error());

    close();
    take_over(*prepared);
    if (_engine_doc)
        Logger::info(QStringLiteral("PDF document opened with %1, pages: %2").arg(FULL_ENGINE_LABEL).arg(_page_count));
    Q_EMIT documentLoaded();
    return true;
}

bool PDFDocument::failLoad(const QString &error)
{
    // A document on screen stays as it was, so the failure is announced
    // only where nothing is open (the page view shows it there); the caller
    // reports it in every case.
    _error = error;
    if (!_is_loaded)
        Q_EMIT documentLoadFailed(error);
    return false;
}

bool PDFDocument::adoptReloaded(PreparedDocument &prepared)
{
    if (!prepared.isReady())
        return false;
    _reloading = true;
    close();
    take_over(prepared);
    Q_EMIT documentLoaded();
    _reloading = false;
    return true;
}

void PDFDocument::take_over(PreparedDocument &prepared)
{
    _file_path = prepared.filePath();
    _metadata = prepared.analysis().metadata;
    _page_count = prepared.pageCount();
    _first_page_size = prepared.firstPageSize();
    _page_layout = prepared.pageLayout();
    _is_encrypted = prepared.isEncrypted();
    _error.clear();
    _source = prepared.takeSource();
    {
        QMutexLocker locker(&_engine_lock);
        _engine_doc = prepared.takeEngineDocument();
    }
    _is_loaded = true;
}

std::unique_ptr<PdfEngineDocument> PDFDocument::openEngineHandle(PdfEngine *engine, QString *error) const
{
    if (!_source) {
        if (error)
            *error = QStringLiteral("No document is open");
        return nullptr;
    }
    return _source->open(engine, error);
}

void PDFDocument::release_engine_document()
{
    std::unique_ptr<PdfEngineDocument> released;
    {
        // Waits while a render task is inside its engine step.
        QMutexLocker locker(&_engine_lock);
        released = std::move(_engine_doc);
        // Closed while still holding the lock: no task may see a half-closed
        // handle, and engine calls stay serialised.
        released.reset();
    }
}

void PDFDocument::close()
{
    cancel_all_workers();
    release_engine_document();
    _source.reset();

    _page_count = 0;
    _first_page_size = QSizeF();
    _page_layout = PdfPageLayout::Unknown;
    _file_path.clear();
    _error.clear();
    _metadata.clear();
    _is_loaded = false;
    _is_encrypted = false;
    // Whatever the old handle could not read, the next document reads anew.
    _renders_held = false;

    Q_EMIT documentClosed();
}

void PDFDocument::holdRenders(bool held)
{
    if (held == _renders_held || (held && !_is_loaded))
        return;
    _renders_held = held;
    Q_EMIT rendersHeldChanged(held);
}

void PDFDocument::add_worker(const std::shared_ptr<PDFRenderWorker> &worker)
{
    _current_workers.push_back(worker);
}

void PDFDocument::remove_worker(const std::shared_ptr<PDFRenderWorker> &worker)
{
    const auto found = std::find(_current_workers.begin(), _current_workers.end(), worker);
    if (found != _current_workers.end())
        _current_workers.erase(found);
}

void PDFDocument::cancel_all_workers()
{
    // Taken out first, so a cancel that reaches back into the registry
    // finds it already empty.
    const std::vector<std::shared_ptr<PDFRenderWorker>> workers = std::move(_current_workers);
    _current_workers.clear();
    for (const std::shared_ptr<PDFRenderWorker> &worker : workers) {
        try {
            if (worker)
                worker->cancel();
        } catch (...) {
            // A task that cannot be cancelled is dropped from the registry all the same.
        }
    }
}
