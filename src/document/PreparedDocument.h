#pragma once

#include "DocumentSource.h"
#include "FileIdentity.h"
#include "PDFAnalysis.h"
#include "PageColours.h"
#include "core/PdfEngine.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <memory>

class PdfEngine;
class PdfEngineDocument;
class QImage;

// A document made ready to be shown before the one on screen is let go:
// checked, analysed, opened with the engine, unlocked and found to have a
// first page that loads. Preparing touches no widget and no shared state,
// so it may run on any thread; the document model then takes it over.
class PreparedDocument
{
public:
    // Files up to this size are read into memory and opened from there, so a
    // writer rewriting the file in place can never reach the open document.
    // Larger files are read from disk (a copy would count against the
    // reader's memory as a whole: 29 MB more for a 29 MB book); their pages
    // wait while a change on disk is being reloaded.
    static constexpr qint64 IN_MEMORY_LIMIT = 8ll * 1024 * 1024;

    // Analyses `file_path` and opens it with the best engine of this run. A
    // locked file is tried with the password of `previous` (the version of
    // the same file that is open now), if any.
    static std::unique_ptr<PreparedDocument> prepare(const QString &file_path,
                                                     const DocumentSource *previous = nullptr);

    ~PreparedDocument();

    // Ready to be shown. False with error() set, or while a password is needed.
    bool isReady() const { return _ready; }
    // The file needs a user password that has not been given yet.
    bool needsPassword() const;
    // Tries a password; true when it unlocked the file. A file that then
    // turns out unreadable leaves error() set and isReady() false.
    bool tryPassword(const QString &password);
    QString error() const { return _error; }

    QString filePath() const { return _path; }
    // The file at the path is still the version that was prepared.
    bool isCurrent() const;
    int pageCount() const { return _page_count; }
    QSizeF firstPageSize() const { return _first_page_size; }
    // How the file asks to be shown, read with the first page.
    PdfPageLayout pageLayout() const { return _page_layout; }
    const PDFAnalysis &analysis() const { return _analysis; }
    bool isEncrypted() const { return _encrypted; }

    // Rasterises the first page with the full engine's handle at `scale`
    // pixels per point, as the page view's render tasks do; false when the
    // document is not ready or has no such handle. Only while nobody else
    // uses the prepared document.
    bool renderFirstPage(double scale, QImage *image, const PageColours &colours = PageColours());
    // Reads the first page ahead of renderFirstPage, while its scale is not
    // known yet. Same conditions.
    void readFirstPageAhead();

    // What further handles are opened from; the full engine's handle for
    // rendering (null without the full engine).
    std::shared_ptr<const DocumentSource> takeSource();
    std::unique_ptr<PdfEngineDocument> takeEngineDocument();

private:
    PreparedDocument() = default;
    bool readContents();
    bool openWithEngine(PdfEngine *engine);
    bool checkFirstPage();
    bool failWith(const QString &message);

    PDFAnalysis _analysis;
    QString _path;
    FileIdentity _identity;
    QByteArray _contents;
    QString _password;
    std::unique_ptr<PdfEngineDocument> _engine_doc;
    bool _keep_engine_doc = false; // the full engine's, kept for rendering
    bool _encrypted = false;
    bool _ready = false;
    int _page_count = 0;
    QSizeF _first_page_size;
    PdfPageLayout _page_layout = PdfPageLayout::Unknown;
    QString _error;
    QString _open_error; // why the engine refused the file, once it has
};
