/*
 * Turns a path, with any bytes and engine handle a load already holds, into an analysis record by
 * trying ever simpler sources. Checks on the file, its name and its header come first; then the
 * full engine, the basic engine and finally a text scan of the raw bytes are tried for page count
 * and metadata. Checks that fail throw Rejection or FileAccessError, and analyze_pdf turns these
 * into error text. The steps share one PDFAnalysis, whose file_size must be filled by validate
 * before the later steps use it.
 */
#include "PDFAnalyzer.h"

#include "core/AppConstants.h"
#include "core/Facilities.h"
#include "core/Logger.h"
#include "core/PdfEngine.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

#include <cerrno>
#include <climits>
#include <memory>
#include <optional>

// The base class holds the text as UTF-8 for what(), while _message keeps the QString itself, so a
// handler that knows this type need not decode it again.
FileAccessError::FileAccessError(const QString &message, bool permission_denied)
    : std::runtime_error(message.toStdString())
    , _message(message)
    , _permission_denied(permission_denied)
{
}

namespace {

// One page is assumed per 102400 bytes: a file of 1048576 bytes counts as 10 pages, while one of
// 524288000 bytes would give 5120 and is capped at 1000.
constexpr qint64 BYTES_PER_ESTIMATED_PAGE = 102400;
constexpr int MAX_ESTIMATED_PAGES = 1000;
constexpr int ESTIMATE_ON_READ_FAILURE = 10;

// A validation step that failed; its text goes into the record as is.
struct Rejection
{
    QString error;
};

// Either Qt's error code or errno is enough to mark the failure as a permission problem. The flag
// decides whether analyze_pdf reports missing permission or quotes the system's text.
FileAccessError openFailure(const QFile &file, int error_number)
{
    const bool denied = file.error() == QFileDevice::PermissionsError || error_number == EACCES
                        || error_number == EPERM;
    return FileAccessError(file.errorString(), denied);
}

// Opens `path` for reading or throws FileAccessError.
void openForReading(QFile &file)
{
    // Cleared so that a value left by an earlier call cannot pass for the cause of this failure.
    // It is copied right after open() fails, before other calls can change it.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int error_number = errno;
        throw openFailure(file, error_number);
    }
}

QByteArray readOrThrow(QFile &file, qint64 max_size)
{
    // Null data alone is not treated as a failure; the file must also report an error. A short
    // file simply yields fewer bytes than max_size.
    const QByteArray data = file.read(max_size);
    if (data.isNull() && file.error() != QFileDevice::NoError)
        throw FileAccessError(file.errorString(), false);
    return data;
}

// "%PDF" must begin at one of the first 100 offsets of the data read.
bool hasPdfHeader(const QByteArray &head)
{
    if (head.left(10).contains("%PDF-"))
        return true;
    // The first occurrence decides: a marker at offset 99 passes, one at 100 fails, and a missing
    // one gives -1 and fails too.
    const qsizetype at = head.indexOf("%PDF");
    return at >= 0 && at < 100;
}

// What the file's name says about its type.
enum class NameSays { Pdf, OtherType, Nothing };

NameSays typeByName(const QString &file_path)
{
    if (file_path.toLower().endsWith(QLatin1String(".pdf")))
        return NameSays::Pdf;
    const QMimeDatabase database;
    // MatchExtension looks at the name alone, so notes.txt is ruled another type without its bytes
    // being read.
    const QMimeType type = database.mimeTypeForFile(file_path, QMimeDatabase::MatchExtension);
    if (type.name() == QLatin1String("application/pdf"))
        return NameSays::Pdf;
    // No extension, or one the look-up does not know (a browser's download
    // saved without ".pdf"): the bytes decide.
    if (type.isDefault())
        return NameSays::Nothing;
    return NameSays::OtherType;
}

QString sizeInMegabytes(qint64 size)
{
    return QString::number(double(size) / 1048576.0, 'f', 1);
}

// Validation steps 1 to 6; fills file_size as soon as it is known. The
// header comes from `contents` when the file is held in memory.
void validate(const QString &file_path, const QByteArray &contents, PDFAnalysis &analysis)
{
    const QFileInfo info(file_path);
    if (!info.exists())
        throw Rejection{QStringLiteral("File does not exist")};
    if (!info.isReadable())
        throw Rejection{QStringLiteral("File is not readable")};
    // Stored before the remaining checks so that a record rejected for its size, type or header
    // still carries file_size. A file of exactly MAX_FILE_SIZE passes.
    analysis.file_size = info.size();
    if (analysis.file_size == 0)
        throw Rejection{QStringLiteral("File is empty")};
    if (analysis.file_size > PDFAnalyzer::MAX_FILE_SIZE)
        throw Rejection{
            QStringLiteral("File too large (%1MB > 500MB)").arg(sizeInMegabytes(analysis.file_size))};
    const NameSays name_says = typeByName(file_path);
    if (name_says == NameSays::OtherType)
        throw Rejection{QStringLiteral("File is not a PDF")};

    QByteArray head = contents.left(PDFAnalyzer::HEADER_READ_SIZE);
    if (contents.isEmpty()) {
        QFile file(file_path);
        openForReading(file);
        head = readOrThrow(file, PDFAnalyzer::HEADER_READ_SIZE);
    }
    // The wording follows the name: a file that claims to be a PDF is called invalid, while one
    // whose name says nothing is called not a PDF.
    if (!hasPdfHeader(head))
        throw Rejection{name_says == NameSays::Pdf ? QStringLiteral("File is not a valid PDF")
                                                   : QStringLiteral("File is not a PDF")};
}

// The structure reader's dictionary keys, with every leading and trailing
// "/" removed.
QVariantMap withoutKeySlashes(const QVariantMap &map)
{
    QVariantMap stripped;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        QString key = entry.key();
        while (key.startsWith(QLatin1Char('/')))
            key.remove(0, 1);
        while (key.endsWith(QLatin1Char('/')))
            key.chop(1);
        // Slashes inside a key stay, so "/A/B/" becomes "A/B". If two keys shrink to the same
        // text, the later one in map order replaces the earlier: "Title" sorts after "/Title" and
        // wins.
        stripped.insert(key, entry.value());
    }
    return stripped;
}

enum class KeyForm { AsReported, WithoutSlashes };

// A handle of the analysis's own: on the bytes already read when there are
// any, so that it sees the same version as the load.
std::unique_ptr<PdfEngineDocument> openOwn(PdfEngine *engine, const QString &file_path, const QByteArray &contents,
                                           QString *message)
{
    // Empty bytes mean that the file is not held in memory, so the path is opened instead;
    // validate has already turned away files of zero length.
    if (!contents.isEmpty())
        return engine->openData(contents, message);
    return engine->open(file_path, message);
}

// Reads page count and metadata from a document one engine opened (null
// when it refused the file, `open_error` saying why); false (and a warning
// line) when the engine fails on this file.
bool analyzeWithEngine(PdfEngineDocument *document, QString message, const QString &label, KeyForm key_form,
                       const QString &file_path, const QByteArray &contents, PDFAnalysis &analysis)
{
    try {
        int page_count = 0;
        QVariantMap metadata;
        // The chain stops at the first failure, and `message` then holds what that step reported.
        // For a null document no call is made and the text from the open attempt survives.
        if (document && document->pageCount(&page_count, &message) && document->metadata(&metadata, &message)) {
            if (key_form == KeyForm::WithoutSlashes)
                metadata = withoutKeySlashes(metadata);
            // An engine that reports no metadata has not failed; the raw scan fills in. If that
            // scan throws, the handlers below count it as a failure of this engine.
            if (metadata.isEmpty())
                metadata = PDFAnalyzer::extract_metadata(file_path, analysis.file_size, contents);
            // The record is written only once both readings have succeeded, so a failed engine
            // leaves no half-filled result for the next one to inherit.
            analysis.page_count = page_count;
            analysis.metadata = metadata;
            analysis.valid = true;
            return true;
        }
    } catch (const FileAccessError &failure) {
        message = failure.message();
    } catch (const std::exception &failure) {
        message = QString::fromLocal8Bit(failure.what());
    }
    if (message.isEmpty())
        message = QStringLiteral("unknown failure");
    Logger::warning(QStringLiteral("%1 analysis failed: %2").arg(label, message));
    return false;
}

bool analyzeWithOwnHandle(PdfEngine *engine, const QString &label, KeyForm key_form, const QString &file_path,
                          const QByteArray &contents, PDFAnalysis &analysis)
{
    QString message;
    std::unique_ptr<PdfEngineDocument> document;
    // An exception while opening is turned into a message, so it ends as a warning and a false
    // result and the caller can go on to the next source.
    try {
        document = openOwn(engine, file_path, contents, &message);
    } catch (const std::exception &failure) {
        message = QString::fromLocal8Bit(failure.what());
    }
    return analyzeWithEngine(document.get(), message, label, key_form, file_path, contents, analysis);
}

// With the load's own handle when the engine is the run's best one.
bool analyzeWithLoadHandle(PdfEngine *engine, const QString &label, KeyForm key_form, const QString &file_path,
                           const PDFAnalyzer::OpenedFile &opened, PDFAnalysis &analysis)
{
    if (!opened.engine_document)
        return analyzeWithOwnHandle(engine, label, key_form, file_path, opened.contents, analysis);
    QString message;
    // The handle is only borrowed: the load keeps it, so it must not be deleted here. The callback
    // should report a refusal as null, because an exception from it would leave this function and
    // end the analysis.
    PdfEngineDocument *document = opened.engine_document(&message);
    return analyzeWithEngine(document, message, label, key_form, file_path, opened.contents, analysis);
}

void analyzeRawFile(const QString &file_path, const QByteArray &contents, PDFAnalysis &analysis)
{
    // This comes first because it can throw; `valid` is then still false and analyze_pdf reports
    // the failure.
    analysis.metadata = PDFAnalyzer::extract_metadata(file_path, analysis.file_size, contents);
    analysis.page_count = PDFAnalyzer::estimate_page_count(file_path, analysis.file_size, contents);
    analysis.valid = true;
    analysis.error.clear();
}

// UTF-8 decoding that drops every invalid sequence instead of replacing it.
QString decodeUtf8DroppingInvalid(const QByteArray &bytes)
{
    QByteArray valid;
    const auto byte = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            valid.append(char(lead));
            ++i;
            continue;
        }
        int length = 0;
        // The narrower ranges set below refuse overlong forms after 0xe0 and 0xf0, surrogates
        // after 0xed, and values above U+10FFFF after 0xf4.
        unsigned char low = 0x80, high = 0xbf; // allowed range of the second byte
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0)
                low = 0xa0;
            if (lead == 0xed)
                high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0)
                low = 0x90;
            if (lead == 0xf4)
                high = 0x8f;
        } else {
            ++i; // not a lead byte
            continue;
        }
        qsizetype next = i + 1;
        for (int k = 1; k < length && next < bytes.size(); ++k, ++next) {
            const unsigned char b = byte(next);
            const bool ok = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xbf);
            if (!ok)
                break;
        }
        // `next` stops at the first byte that does not fit, which is then read again as a possible
        // lead. For e2 82 41 it stops after two of three bytes, so e2 82 is dropped and 41 is kept
        // as "A".
        if (next - i == length)
            valid.append(bytes.mid(i, length));
        i = next; // an incomplete sequence is dropped as a whole
    }
    return QString::fromUtf8(valid);
}

// The text between the first "(" and the last ")" on the line that holds
// the first occurrence of `key`; *found tells whether `key` occurs at all.
std::optional<QString> scanEntry(const QByteArray &data, const QByteArray &key, bool *found)
{
    const qsizetype start = data.indexOf(key);
    *found = start >= 0;
    if (start < 0)
        return std::nullopt;
    // Without a line end the entry may be cut off by the edge of the scanned block, so it yields
    // no text although *found is true.
    const qsizetype end = data.indexOf('\n', start);
    if (end < 0)
        return std::nullopt;
    const QByteArray line = data.mid(start, end - start);
    if (!line.contains('(') || !line.contains(')'))
        return std::nullopt;
    // The last ")" is used so that nested brackets survive: "/Title (Plan (v2))" gives "Plan
    // (v2)". An empty "()" makes both positions equal and yields nothing.
    const qsizetype from = line.indexOf('(') + 1;
    const qsizetype to = line.lastIndexOf(')');
    if (to <= from)
        return std::nullopt;
    return decodeUtf8DroppingInvalid(line.mid(from, to - from));
}

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Runs of white space count as one separator, so no token is ever empty and a key's value is
// always the very next token.
QList<QByteArray> splitAtSpace(const QByteArray &piece)
{
    QList<QByteArray> tokens;
    qsizetype i = 0;
    while (i < piece.size()) {
        while (i < piece.size() && isAsciiSpace(piece[i]))
            ++i;
        const qsizetype start = i;
        while (i < piece.size() && !isAsciiSpace(piece[i]))
            ++i;
        if (i > start)
            tokens.append(piece.mid(start, i - start));
    }
    return tokens;
}

QByteArray trimAsciiSpace(const QByteArray &piece)
{
    qsizetype from = 0, to = piece.size();
    while (from < to && isAsciiSpace(piece[from]))
        ++from;
    while (to > from && isAsciiSpace(piece[to - 1]))
        --to;
    return piece.mid(from, to - from);
}

// A decimal integer with an optional sign; huge values saturate.
std::optional<int> parseCount(QByteArray token)
{
    // Bytes outside ASCII are skipped and closing ">" signs cut off, so "12>>" gives 12. Anything
    // else after the digits, as in "12>>/Kids", makes the token no number.
    QByteArray ascii;
    for (char c : token) {
        if (static_cast<unsigned char>(c) < 0x80)
            ascii.append(c);
    }
    while (ascii.endsWith('>'))
        ascii.chop(1);
    qsizetype i = 0;
    bool negative = false;
    if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-'))
        negative = ascii[i++] == '-';
    if (i == ascii.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < ascii.size(); ++i) {
        if (ascii[i] < '0' || ascii[i] > '9')
            return std::nullopt;
        // Clamping at each digit keeps the product within 64 bits however long the token is. The
        // limit is one above INT_MAX so that a negative value can still reach INT_MIN.
        value = qMin<qint64>(value * 10 + (ascii[i] - '0'), qint64(INT_MAX) + 1);
    }
    if (negative)
        return int(qMax<qint64>(-value, INT_MIN));
    return int(qMin<qint64>(value, INT_MAX));
}

std::optional<int> findCountInTail(const QByteArray &tail)
{
    for (const QByteArray &raw_piece : tail.split('\n')) {
        const QByteArray piece = trimAsciiSpace(raw_piece);
        if (!piece.contains("/Count ") && !piece.contains("/N "))
            continue;
        // Only whole tokens match: "<< /Count 12 >>" gives 12, while in "<</Count 12>>" the key is
        // glued to the brackets and is passed over.
        const QList<QByteArray> tokens = splitAtSpace(piece);
        for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
            if (tokens[i] != "/Count" && tokens[i] != "/N")
                continue;
            // The first readable number in file order wins; a key followed by something else does
            // not end the search.
            if (const std::optional<int> count = parseCount(tokens[i + 1]))
                return count;
        }
    }
    return std::nullopt;
}

} // namespace

bool PDFAnalyzer::mayBePdf(const QString &file_path)
{
    // A folder is refused before its name is looked at, even if it ends in ".pdf". A path where
    // nothing exists goes on, so a missing file with a PDF name still returns true.
    const QFileInfo info(file_path);
    if (info.exists() && !info.isFile())
        return false;
    switch (typeByName(file_path)) {
    case NameSays::Pdf:
        return true;
    case NameSays::OtherType:
        return false;
    case NameSays::Nothing:
        break;
    }
    QFile file(file_path);
    return file.open(QIODevice::ReadOnly) && hasPdfHeader(file.read(HEADER_READ_SIZE));
}

PDFAnalysis PDFAnalyzer::analyze_pdf(const QString &file_path)
{
    // With no bytes and no handle supplied, each step reads the path itself and each engine opens
    // its own document.
    return analyze_pdf(file_path, OpenedFile{});
}

PDFAnalysis PDFAnalyzer::analyze_pdf(const QString &file_path, const OpenedFile &opened)
{
    PDFAnalysis analysis;
    try {
        // Must run before any engine: it throws for unusable files and sets the file_size that the
        // metadata and page estimate below rely on.
        validate(file_path, opened.contents, analysis);
        if (FULL_ENGINE_AVAILABLE()
            && analyzeWithLoadHandle(facilities().full_engine, FULL_ENGINE_LABEL, KeyForm::AsReported, file_path,
                                     opened, analysis))
            return analysis;
        if (BASIC_ENGINE_AVAILABLE()) {
            // The basic engine is the load's own only where the full one is missing.
            const bool basic_is_best = !FULL_ENGINE_AVAILABLE();
            const bool analysed =
                basic_is_best ? analyzeWithLoadHandle(facilities().basic_engine, BASIC_ENGINE_LABEL,
                                                      KeyForm::WithoutSlashes, file_path, opened, analysis)
                              : analyzeWithOwnHandle(facilities().basic_engine, BASIC_ENGINE_LABEL,
                                                     KeyForm::WithoutSlashes, file_path, opened.contents, analysis);
            if (analysed)
                return analysis;
        }
        // Reached when no engine is available or those tried have failed. The record still becomes
        // valid, with a page count that may be only an estimate.
        analyzeRawFile(file_path, opened.contents, analysis);
    } catch (const Rejection &rejection) {
        // Rejection does not derive from std::exception, so it needs this handler of its own.
        // FileAccessError does, and must stay ahead of the general one to keep its permission
        // text.
        analysis.valid = false;
        analysis.error = rejection.error;
    } catch (const FileAccessError &failure) {
        analysis.valid = false;
        analysis.error = failure.permissionDenied()
                             ? QStringLiteral("No file access permission")
                             : QStringLiteral("File read error: %1").arg(failure.message());
    } catch (const std::exception &failure) {
        analysis.valid = false;
        analysis.error = QStringLiteral("Unknown error: %1").arg(QString::fromLocal8Bit(failure.what()));
    } catch (...) {
        analysis.valid = false;
        analysis.error = QStringLiteral("Unknown error: unexpected failure");
    }
    return analysis;
}

QVariantMap PDFAnalyzer::extract_metadata(const QString &file_path, qint64 file_size, const QByteArray &contents)
{
    QFileInfo info(file_path);
    // Makes each query below ask the file system again instead of reusing an earlier answer.
    info.setCaching(false);
    const QDateTime modified = info.lastModified();
    if (!info.exists() || !modified.isValid())
        throw FileAccessError(QStringLiteral("Cannot read the modification time of %1: %2")
                                  .arg(file_path, info.exists() ? QStringLiteral("not available")
                                                                : QStringLiteral("No such file or directory")),
                              false);
    QVariantMap metadata;
    metadata.insert(QStringLiteral("file_path"), file_path);
    metadata.insert(QStringLiteral("file_name"), info.fileName());
    metadata.insert(QStringLiteral("file_size"), file_size);
    metadata.insert(QStringLiteral("modified"),
                    modified.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

    // From here on a failed read is no error: the entries taken from the file system are returned
    // without title or author.
    QByteArray head = contents.left(RAW_SCAN_SIZE);
    if (contents.isEmpty()) {
        QFile file(file_path);
        if (!file.open(QIODevice::ReadOnly))
            return metadata;
        head = file.read(RAW_SCAN_SIZE);
        if (head.isNull() && file.error() != QFileDevice::NoError)
            return metadata;
    }

    bool found = false;
    // The file name stands in only when the key does not occur at all. A key without usable text
    // leaves the title out, and a missing author is never replaced.
    if (const std::optional<QString> title = scanEntry(head, "/Title", &found))
        metadata.insert(QStringLiteral("title"), *title);
    else if (!found)
        metadata.insert(QStringLiteral("title"), info.fileName());
    if (const std::optional<QString> author = scanEntry(head, "/Author", &found))
        metadata.insert(QStringLiteral("author"), *author);
    return metadata;
}

int PDFAnalyzer::estimate_page_count(const QString &file_path, qint64 file_size, const QByteArray &contents)
{
    // The division rounds down, so a file of 50000 bytes would give 0 and is raised to 1.
    const qint64 by_size = qMax<qint64>(1, file_size / BYTES_PER_ESTIMATED_PAGE);
    if (!contents.isEmpty()) {
        const std::optional<int> count = findCountInTail(contents.right(RAW_SCAN_SIZE));
        return count ? *count : int(qMin<qint64>(by_size, MAX_ESTIMATED_PAGES));
    }
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly))
        return ESTIMATE_ON_READ_FAILURE;
    // Only the end of the file is read: for 20000 bytes the scan starts at 11808, and for 3000 it
    // covers the whole file from 0.
    const qint64 tail_size = qMin(RAW_SCAN_SIZE, qMax<qint64>(0, file_size));
    if (!file.seek(qMax<qint64>(0, file_size - tail_size)))
        return ESTIMATE_ON_READ_FAILURE;
    const QByteArray tail = file.read(tail_size);
    if (tail.isNull() && file.error() != QFileDevice::NoError)
        return ESTIMATE_ON_READ_FAILURE;
    // A number found in the file is returned as it stands; the cap of 1000 applies only to the
    // guess from the size.
    if (const std::optional<int> count = findCountInTail(tail))
        return *count;
    return int(qMin<qint64>(by_size, MAX_ESTIMATED_PAGES));
}
