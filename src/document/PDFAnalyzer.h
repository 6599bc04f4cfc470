#pragma once

#include "PDFAnalysis.h"

#include <QString>
#include <QVariantMap>

// Decides whether a path names a usable PDF and finds its page count, size
// and metadata with the best engine of this run, falling back to a scan of
// the raw bytes. Stateless.
class PDFAnalyzer
{
public:
    // Never throws: every failure ends as valid == false with an error text.
    static PDFAnalysis analyze_pdf(const QString &file_path);
    // Throws std::runtime_error only when the modification time cannot be read.
    static QVariantMap extract_metadata(const QString &file_path, qint64 file_size);
    static int estimate_page_count(const QString &file_path, qint64 file_size);
};
