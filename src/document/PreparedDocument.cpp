/*
 * Loads a PDF completely before anything depends on it, then hands the pieces over. prepare()
 * fixes the path and file identity, reads small files into memory, runs the analysis and the
 * engine on one handle, and ends in checkFirstPage(), which sets the ready flag when an engine is
 * in use. A locked file stops short of that until tryPassword() unlocks it. Failures of the
 * analysis, the opening or the page check go through failWith(), which drops the handle. The take
 * methods come last, since they empty the password and the handle.
 */
#include "PreparedDocument.h"

#include "PDFAnalyzer.h"
#include "PageRecolour.h"
#include "core/Facilities.h"
#include "core/PdfEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>

std::unique_ptr<PreparedDocument> PreparedDocument::prepare(const QString &file_path,
                                                           const DocumentSource *previous)
{
    std::unique_ptr<PreparedDocument> prepared(new PreparedDocument);
    prepared->_path = QDir::cleanPath(QFileInfo(file_path).absoluteFilePath());
    // Taken before the contents are read, so that a later change of the file shows as a
    // difference.
    prepared->_identity = FileIdentity::of(prepared->_path);
    PdfEngine *engine = facilities().full_engine ? facilities().full_engine : facilities().basic_engine;
    // Read once: the analysis and the engine see the same bytes.
    if (engine)
        prepared->readContents();
    // Only the full engine's handle is handed on for rendering; a basic engine's handle serves
    // just the checks made here.
    prepared->_keep_engine_doc = engine && engine == facilities().full_engine;
    PDFAnalyzer::OpenedFile opened{prepared->_contents, {}};
    if (engine) {
        // The analysis reads from the handle the load goes on with.
        PreparedDocument *target = prepared.get();
        // Opens on the first call and returns the same handle afterwards. A recorded _open_error
        // prevents a second attempt on a file already refused. The pointer handed out stays owned
        // by the prepared document.
        opened.engine_document = [target, engine](QString *error) {
            if (!target->_engine_doc && target->_open_error.isEmpty())
                target->openWithEngine(engine);
            if (error)
                *error = target->_open_error;
            return target->_engine_doc.get();
        };
    }
    prepared->_analysis = PDFAnalyzer::analyze_pdf(file_path, opened);
    if (!prepared->_analysis.valid) {
        prepared->failWith(prepared->_analysis.error);
        return prepared;
    }

    if (!engine) {
        // Without an engine the analysis is all there is: placeholder pages,
        // at least one of them.
        prepared->_page_count = std::max(1, prepared->_analysis.page_count);
        prepared->_ready = true;
        return prepared;
    }
    // No handle here means either that the analysis never asked for one or that opening failed;
    // _open_error tells the two apart.
    if (!prepared->_engine_doc) {
        // The engine refused the file during the analysis already.
        if (!prepared->_open_error.isEmpty()) {
            prepared->failWith(prepared->_open_error);
            return prepared;
        }
        if (!prepared->openWithEngine(engine))
            return prepared;
    }
    if (prepared->needsPassword() && previous)
        prepared->tryPassword(previous->_password);
    if (!prepared->needsPassword())
        prepared->checkFirstPage();
    return prepared;
}

PreparedDocument::~PreparedDocument()
{
    _password.fill(QChar(0));
}

bool PreparedDocument::failWith(const QString &message)
{
    // Returns false so that callers can fail in one statement. Without the handle, needsPassword()
    // is false too, so a failed document does not ask for a password.
    _error = message;
    _ready = false;
    _engine_doc.reset();
    return false;
}

bool PreparedDocument::readContents()
{
    // A false result is no failure of the load: _contents stays empty and openWithEngine() goes to
    // the path instead.
    if (!_identity.exists || _identity.size > IN_MEMORY_LIMIT)
        return false;
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray contents = file.readAll();
    // A writer busy with the file shows as a size or time that moved while
    // it was read; such a copy is not kept.
    if (contents.size() != _identity.size || !(FileIdentity::of(_path) == _identity))
        return false;
    _contents = std::move(contents);
    return true;
}

bool PreparedDocument::openWithEngine(PdfEngine *engine)
{
    QString message;
    // Memory comes first, the path second. Contents the engine refused are cleared, so
    // takeSource() does not pass them on when the path could be opened.
    if (!_contents.isEmpty()) {
        _engine_doc = engine->openData(_contents, &message);
        if (!_engine_doc)
            _contents.clear();
    }
    if (!_engine_doc)
        _engine_doc = engine->open(_path, &message);
    if (!_engine_doc) {
        // Never left empty, because prepare() reads an empty _open_error as "not tried yet".
        _open_error = message.isEmpty() ? QStringLiteral("The PDF engine cannot read this file") : message;
        return failWith(_open_error);
    }
    _encrypted = _engine_doc->isEncrypted();
    return true;
}

bool PreparedDocument::isCurrent() const
{
    return FileIdentity::of(_path) == _identity;
}

bool PreparedDocument::renderFirstPage(double scale, QImage *image, const PageColours &colours)
{
    if (!_ready || !_keep_engine_doc || !_engine_doc)
        return false;
    QString ignored;
    QList<QRect> image_areas;
    // Looks for pictures only if the colours keep them; otherwise image_areas stays empty and the
    // whole page is recoloured.
    const bool drawn = colours.keepsImages()
                           ? _engine_doc->renderPageFindingImages(0, scale, nullptr, image, &image_areas, &ignored)
                           : _engine_doc->renderPage(0, scale, nullptr, image, &ignored);
    if (drawn)
        PageRecolour::apply(*image, colours, image_areas);
    return drawn;
}

void PreparedDocument::readFirstPageAhead()
{
    if (_ready && _keep_engine_doc && _engine_doc)
        _engine_doc->readPageAhead(0);
}

bool PreparedDocument::needsPassword() const
{
    return _engine_doc && _engine_doc->isLocked();
}

bool PreparedDocument::tryPassword(const QString &password)
{
    if (!_engine_doc || !_engine_doc->unlock(password))
        return false;
    _password = password;
    // Metadata is replaced only by a map that was read and holds something; otherwise the analysis
    // keeps what it had.
    if (_keep_engine_doc) {
        // The Info dictionary could not be read while the file was locked.
        QVariantMap map;
        QString ignored;
        if (_engine_doc->metadata(&map, &ignored) && !map.isEmpty())
            _analysis.metadata = map;
    }
    checkFirstPage();
    return true;
}

bool PreparedDocument::checkFirstPage()
{
    // The members are set only after every check has passed, so a failure leaves no half-filled
    // page data behind.
    int count = 0;
    QString message;
    if (!_engine_doc->pageCount(&count, &message))
        return failWith(message);
    if (count <= 0)
        return failWith(QStringLiteral("The document has no pages"));
    QSizeF size;
    if (!_engine_doc->pageSize(0, &size, &message)) {
        // A page too large to rasterise still loads; its text shows that.
        QString text;
        QString text_error;
        if (!_engine_doc->pageText(0, &text, &text_error))
            return failWith(QStringLiteral("Page 1 cannot be read: %1").arg(message));
    }
    _page_count = count;
    // Not a usable size when only the text of the page could be read.
    _first_page_size = size;
    _page_layout = _engine_doc->pageLayout();
    _ready = true;
    return true;
}

std::shared_ptr<const DocumentSource> PreparedDocument::takeSource()
{
    // The source must be built before the password is wiped below, as it takes the password along.
    auto source = std::make_shared<const DocumentSource>(_path, _identity, _contents, _password);
    _password.fill(QChar(0));
    _password.clear();
    return source;
}

std::unique_ptr<PdfEngineDocument> PreparedDocument::takeEngineDocument()
{
    // A handle that is not the full engine's is closed here, and the caller gets null. Either way
    // none is left, so renderFirstPage() returns false from then on.
    if (!_keep_engine_doc)
        _engine_doc.reset();
    return std::move(_engine_doc);
}
