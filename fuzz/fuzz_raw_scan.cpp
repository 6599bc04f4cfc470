// Validation and the raw byte scans, which must cope with any bytes:
// analyze_pdf with no engine (header test, extract_metadata and
// estimate_page_count on the raw path), and both scans called directly.
#include "FuzzInput.h"

#include "core/Facilities.h"
#include "document/PDFAnalyzer.h"

#include <QCoreApplication>

#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    settle_facilities(Facilities{});
    FuzzInput::silenceConsoleLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzInput::write(data, size);
    const PDFAnalysis analysis = PDFAnalyzer::analyze_pdf(path);
    // Past validation the raw path always completes.
    if (analysis.valid != analysis.error.isEmpty() || analysis.file_size != qint64(size))
        std::abort();
    try {
        const QVariantMap metadata = PDFAnalyzer::extract_metadata(path, qint64(size));
        if (!metadata.contains(QStringLiteral("file_name")))
            std::abort();
    } catch (const std::runtime_error &) {
        // Only for an unreadable modification time, which a file just written has.
        std::abort();
    }
    PDFAnalyzer::estimate_page_count(path, qint64(size));
    return 0;
}
