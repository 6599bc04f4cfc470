#include "PDFDocument.h"

#include "PDFAnalyzer.h"
#include "PDFRenderWorker.h"
#include "PdfEngine.h"
#include "app/AppConstants.h"
#include "app/Facilities.h"
#include "app/Logger.h"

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

bool PDFDocument::load(const QString &file_path)
{
    close();

    const PDFAnalysis analysis = PDFAnalyzer::analyze_pdf(file_path);
    if (!analysis.valid) {
        _error = analysis.error;
        Q_EMIT documentLoadFailed(_error);
        return false;
    }

    _file_path = QDir::cleanPath(QFileInfo(file_path).absoluteFilePath());
    _metadata = analysis.metadata;
    // A file whose page tree claims no pages (or a negative count) still
    // shows one page, so page 1 of N is always a page the view can ask for.
    _page_count = std::max(1, analysis.page_count);
    _is_loaded = true;

    if (FULL_ENGINE_AVAILABLE())
        open_engine_document();

    Q_EMIT documentLoaded();
    return true;
}

void PDFDocument::open_engine_document()
{
    QString message;
    std::unique_ptr<PdfEngineDocument> opened = facilities().full_engine->open(_file_path, &message);
    if (!opened) {
        Logger::warning(QStringLiteral("%1 open failed: %2").arg(FULL_ENGINE_LABEL, message));
        return;
    }
    {
        QMutexLocker locker(&_engine_lock);
        _engine_doc = std::move(opened);
        QSizeF size;
        if (_engine_doc->pageSize(0, &size, &message))
            _first_page_size = size;
    }
    Logger::info(QStringLiteral("PDF document opened with %1, pages: %2")
                     .arg(FULL_ENGINE_LABEL)
                     .arg(_page_count));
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

    _page_count = 0;
    _first_page_size = QSizeF();
    _file_path.clear();
    _error.clear();
    _metadata.clear();
    _is_loaded = false;

    Q_EMIT documentClosed();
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
