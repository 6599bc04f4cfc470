#pragma once

#include "PDFAnalysis.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <stdexcept>

class PdfEngineDocument;

// Decides whether a path names a usable PDF and finds its page count, size
// and metadata with the best engine of this run, falling back to a scan of
// the raw bytes. Stateless.
class PDFAnalyzer
{
public:
    // What a load has already read of the file, so that the analysis reads
    // the same version and the file is opened only once.
    struct OpenedFile
    {
        // The whole file when it is held in memory; empty otherwise.
        QByteArray contents;
        // The load's own handle on the run's best engine (opened on first
        // call and kept by the load); null, with *error, when the engine
        // refused the file. Unset: the analysis opens a handle of its own.
        std::function<PdfEngineDocument *(QString *error)> engine_document;
    };

    // Never throws: every failure ends as valid == false with an error text.
    static PDFAnalysis analyze_pdf(const QString &file_path);
    static PDFAnalysis analyze_pdf(const QString &file_path, const OpenedFile &opened);
    // Throws std::runtime_error (a FileAccessError) only when the
    // modification time cannot be read.
    static QVariantMap extract_metadata(const QString &file_path, qint64 file_size,
                                        const QByteArray &contents = QByteArray());
    // Whether the analysis would take `file_path` for a PDF by its name, or,
    // when the name says nothing, by its header; a folder never is.
    static bool mayBePdf(const QString &file_path);
    static int estimate_page_count(const QString &file_path, qint64 file_size,
                                   const QByteArray &contents = QByteArray());

    static constexpr qint64 MAX_FILE_SIZE = 524288000; // 500 MiB
    static constexpr qint64 HEADER_READ_SIZE = 1024;
    static constexpr qint64 RAW_SCAN_SIZE = 8192;
};

// The operating system refused a file operation.
class FileAccessError : public std::runtime_error
{
public:
    FileAccessError(const QString &message, bool permission_denied);
    QString message() const { return _message; }
    bool permissionDenied() const { return _permission_denied; }

private:
    QString _message;
    bool _permission_denied;
};
