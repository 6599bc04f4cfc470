/*
 * Tests PDFAnalyzer from its first checks of a file, through the cascade of engines, to the raw
 * path that reads title, author and page count from the file's bytes. Each _data method fills a
 * table, and the test of the same name writes the fixture for a row into the shared temporary
 * folder and compares the result. The facilities are global state, so each test that calls
 * analyze_pdf settles them first, with the real engine modules, with none, or with the local
 * ScriptedEngine, which is not the class of that name in tests/support. Warnings about failed
 * engines are read back through StdoutCapture.
 */
#include "support/PdfFixtures.h"
#include "support/StdoutCapture.h"
#include "support/TestFacilities.h"

#include "core/AppConstants.h"
#include "core/Facilities.h"
#include "document/PDFAnalyzer.h"
#include "core/PdfEngine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <functional>
#include <new>
#include <optional>

namespace {
// Set during static initialisation, before QTEST_MAIN creates the application, because Qt chooses
// its platform plugin at that point. The tests then need no display.
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

const QByteArray PDF_START = "%PDF-1.4\n";

// Engine configurations of the cascade; "full only" is the full engine
// with the basic engine absent.
enum class Engines { FullAndBasic, FullOnly, BasicOnly, None };

// Settles the real engines, then takes out the ones the wanted configuration lacks. The result
// tells whether the row can run: false means a module did not load, and the caller should skip.
// None needs no module, so it succeeds regardless.
bool settleEngines(Engines engines)
{
    useEngineMode(EngineMode::Full);
    Facilities settled = facilities();
    // Taken before a pointer is cleared, so even FullOnly and BasicOnly report false unless both
    // modules loaded.
    const bool loaded = settled.full_engine && settled.basic_engine;
    if (engines == Engines::FullOnly)
        settled.basic_engine = nullptr;
    if (engines == Engines::BasicOnly)
        settled.full_engine = nullptr;
    if (engines == Engines::None)
        settled = Facilities{};
    settle_facilities(settled);
    return loaded || engines == Engines::None;
}

// A document that reports a fixed information dictionary.
class DictionaryDocument : public PdfEngineDocument
{
public:
    explicit DictionaryDocument(QVariantMap info)
        : _info(std::move(info))
    {
    }
    // basicEngineKeysLoseTheirSlashes expects this count back, as proof that the answer came from
    // the engine and not from the raw path.
    bool pageCount(int *count, QString *) override
    {
        *count = 2;
        return true;
    }
    bool metadata(QVariantMap *map, QString *) override
    {
        *map = _info;
        return true;
    }
    bool pageText(int, QString *, QString *) override { return false; }
    bool renderPage(int, double, PdfRenderCookie *, QImage *, QString *) override { return false; }

private:
    QVariantMap _info;
};

// An engine that fails in a way chosen by the test, or opens documents
// with the given information dictionary.
class ScriptedEngine : public PdfEngine
{
public:
    std::optional<QVariantMap> info; // set: open succeeds
    std::function<void(const QString &path)> on_open;
    QString open_error = QStringLiteral("scripted failure");
    bool throw_on_open = false;

    QString name() const override { return QStringLiteral("scripted"); }
    bool canRender() const override { return false; }
    // on_open runs first, whatever the outcome. After it throw_on_open wins over info, and only
    // with neither set does the open fail in the ordinary way, with a message and a null document.
    std::unique_ptr<PdfEngineDocument> open(const QString &path, QString *error) override
    {
        if (on_open)
            on_open(path);
        if (throw_on_open)
            throw std::bad_alloc();
        // The document gets its own copy, so a test can still compare the result with `info`
        // afterwards.
        if (info)
            return std::make_unique<DictionaryDocument>(*info);
        *error = open_error;
        return nullptr;
    }
    std::unique_ptr<PdfRenderCookie> createCookie() override { return nullptr; }
};

QByteArray repeated(char c, int count)
{
    return QByteArray(count, c);
}
} // namespace

// Qt Test runs the private slots in the order declared, filling a test's table from its _data slot
// first. One folder serves the whole run, so rows that reuse a file name write over the previous
// file, and the names of absent files (missing.pdf, gone.pdf) must not be used for a fixture
// elsewhere.
class TestAnalyzer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void validation_data();
    void validation();
    void sizeLimit_data();
    void sizeLimit();
    void unreadableFile();
    void directoryNamedLikeAPdf();
    void cascade_data();
    void cascade();
    void engineThatThrowsIsAnEngineFailure();
    void fileDeletedBeforeRawPath();
    void basicEngineKeysLoseTheirSlashes();
    void rawTitleAndAuthor_data();
    void rawTitleAndAuthor();
    void rawMetadataFields();
    void missingFileMetadataThrows();
    void estimate_data();
    void estimate();

private:
    QString path(const QString &name) const { return _dir.filePath(name); }
    QTemporaryDir _dir;
};

void TestAnalyzer::initTestCase()
{
    // Redirects the standard locations to test folders, away from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
}

void TestAnalyzer::validation_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("error");

    const QByteArray pdf = makePdf();
    // QByteArray() is null, while QByteArray("") is empty but not null. validation writes a file
    // only for the second, which is how these two rows tell a missing file from an empty one.
    QTest::newRow("missing file") << "missing.pdf" << QByteArray() << false << "File does not exist";
    QTest::newRow("empty file") << "empty.pdf" << QByteArray("") << false << "File is empty";
    // The content is a good PDF here, so the suffix alone causes the refusal. With no suffix or an
    // unknown one, as in the rows below, the content decides.
    QTest::newRow("text suffix") << "notes.txt" << pdf << false << "File is not a PDF";
    QTest::newRow("image suffix") << "scan.png" << pdf << false << "File is not a PDF";
    QTest::newRow("no suffix") << "document" << pdf << true << "";
    QTest::newRow("unknown suffix") << "download.x7q9" << pdf << true << "";
    QTest::newRow("no suffix, not a PDF") << "notes" << QByteArray("hello world\n") << false
                                          << "File is not a PDF";
    QTest::newRow("upper-case suffix") << "report.PDF" << pdf << true << "";
    QTest::newRow("mixed-case suffix") << "report.Pdf" << pdf << true << "";
    QTest::newRow("junk before header")
        << "junk.pdf" << QByteArray("abc%PDF-1.7\n%%EOF\n") << true << "";
    // Offsets 99 and 100 sit on either side of the limit. At 99 the marker reaches past the first
    // 100 bytes and still counts, so the limit applies to where it starts, not to where it ends.
    QTest::newRow("header at offset 99")
        << "at99.pdf" << repeated('x', 99) + "%PDF-1.4\n" << true << "";
    QTest::newRow("header at offset 100")
        << "at100.pdf" << repeated('x', 100) + "%PDF-1.4\n" << false << "File is not a valid PDF";
    // A file shorter than the search range: 46 + 4 = 50 bytes, so the marker ends on the last
    // byte. In the next row 47 + 3 = 50 leaves only "%PD".
    QTest::newRow("50 bytes, header at 46")
        << "short46.pdf" << repeated('x', 46) + "%PDF" << true << "";
    QTest::newRow("50 bytes, header cut at 47")
        << "short47.pdf" << repeated('x', 47) + "%PD" << false << "File is not a valid PDF";
    QTest::newRow("no header") << "plain.pdf" << QByteArray("hello world\n") << false
                               << "File is not a valid PDF";
}

void TestAnalyzer::validation()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, valid);
    QFETCH(QString, error);
    // Without engines a valid file is answered by the raw path, so this test does not depend on
    // the modules being built.
    useEngineMode(EngineMode::Virtual);

    const QString file = path(fileName);
    if (!content.isNull())
        writeBytes(file, content);
    const PDFAnalysis analysis = PDFAnalyzer::analyze_pdf(file);

    QCOMPARE(analysis.valid, valid);
    QCOMPARE(analysis.error, error);
    // The size is reported for refused files too; for the missing file both sides are 0.
    QCOMPARE(analysis.file_size, qint64(content.size()));
    if (valid)
        QVERIFY(!analysis.metadata.isEmpty());
}

void TestAnalyzer::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("error");

    // 500 x 1,048,576 = 524,288,000 bytes is still accepted. One byte more is refused, although
    // the message rounds it to 500.0MB.
    QTest::newRow("exactly 500 MiB") << qint64(524288000) << "";
    QTest::newRow("one byte over") << qint64(524288001) << "File too large (500.0MB > 500MB)";
    QTest::newRow("700 MiB") << qint64(734003200) << "File too large (700.0MB > 500MB)";
    // 576,716,800 bytes are 550 MiB, and 99,999 more add about 0.095, so rounding gives 550.1
    // where cutting off would give 550.0.
    QTest::newRow("rounds to one decimal") << qint64(576716800 + 99999) << "File too large (550.1MB > 500MB)";
}

void TestAnalyzer::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(QString, error);
    useEngineMode(EngineMode::Virtual);

    // Sparse: a valid header followed by a hole of the wanted size.
    QFile file(path(QStringLiteral("large.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(PDF_START);
    QVERIFY(file.resize(size));
    file.close();

    const PDFAnalysis analysis = PDFAnalyzer::analyze_pdf(file.fileName());
    // Removed before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the large file behind.
    file.remove();

    QCOMPARE(analysis.error, error);
    QCOMPARE(analysis.valid, error.isEmpty());
    QCOMPARE(analysis.file_size, size);
    if (analysis.valid)
        QCOMPARE(analysis.page_count, 1000); // the size estimate, capped
}

void TestAnalyzer::unreadableFile()
{
    useEngineMode(EngineMode::Virtual);
    const QString file = writePdf(path(QStringLiteral("locked.pdf")));
    QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
    // Asked while the permissions are in force: root, for example, can read the file all the same,
    // and then there is no refusal to test.
    const bool readable = QFileInfo(file).isReadable();
    const PDFAnalysis analysis = PDFAnalyzer::analyze_pdf(file);
    // Restored before the skip and the checks, each of which may leave the function.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (readable)
        QSKIP("This user may read any file");

    QVERIFY(!analysis.valid);
    QCOMPARE(analysis.error, QStringLiteral("File is not readable"));
}

void TestAnalyzer::directoryNamedLikeAPdf()
{
    useEngineMode(EngineMode::Virtual);
    // A folder exists and has an accepted suffix, so the test expects it to get past those checks
    // and fail only when it is read.
    QVERIFY(QDir(_dir.path()).mkpath(QStringLiteral("folder.pdf")));
    const PDFAnalysis analysis = PDFAnalyzer::analyze_pdf(path(QStringLiteral("folder.pdf")));
    QVERIFY(!analysis.valid);
    QVERIFY2(analysis.error.startsWith(QLatin1String("File read error: ")), qPrintable(analysis.error));
}

// Each row names the engines, the file and the origin that must answer. The metadata key gives the
// origin away: "format" or "encryption" comes from the full engine, "Title" from the basic one and
// "file_path" from the raw path.
void TestAnalyzer::cascade_data()
{
    QTest::addColumn<Engines>("engines");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("warnings"); // line prefixes, in order
    QTest::addColumn<int>("pages");            // -1: the raw estimate
    QTest::addColumn<QString>("metadataKey");  // a key only that origin gives
    QTest::addColumn<QString>("title");        // under the origin's title key; empty: none

    FixtureOptions report;
    report.pages = 3;
    report.title = QStringLiteral("Annual Report");
    report.author = QStringLiteral("Jane Roe");
    const QByteArray good = makePdf(report);
    // Keeps a valid header, so the file passes validation and it is the engines that fail on it.
    const QByteArray damaged = PDF_START + "this is not a PDF body\n";
    // Copied after the options are filled in, so the encrypted file has the same three pages,
    // title and author.
    FixtureOptions secret = report;
    secret.user_password = QStringLiteral("secret");
    const QByteArray encrypted = makePdf(secret);

    // Only the start of each warning is fixed; what follows is the engine's own message, which
    // cascade merely requires to be there.
    const QString fullFailed = FULL_ENGINE_LABEL + " analysis failed: ";
    const QString basicFailed = BASIC_ENGINE_LABEL + " analysis failed: ";

    QTest::newRow("full, good file") << Engines::FullAndBasic << good << QStringList() << 3
                                     << "format" << "Annual Report";
    QTest::newRow("basic, good file") << Engines::BasicOnly << good << QStringList() << 3 << "Title"
                                      << "Annual Report";
    QTest::newRow("virtual, good file") << Engines::None << good << QStringList() << 3
                                        << "file_path" << "Annual Report";
    QTest::newRow("full only, damaged file")
        << Engines::FullOnly << damaged << QStringList{fullFailed} << -1 << "file_path" << "";
    // The warnings come in the order of the cascade: the full engine is tried first, then the
    // basic one, then the raw path answers.
    QTest::newRow("full and basic, damaged file")
        << Engines::FullAndBasic << damaged << QStringList{fullFailed, basicFailed} << -1
        << "file_path" << "";
    QTest::newRow("basic, damaged file")
        << Engines::BasicOnly << damaged << QStringList{basicFailed} << -1 << "file_path" << "";
    // MuPDF opens a locked file (pages are not encrypted) but cannot read its Info.
    QTest::newRow("full, encrypted file")
        << Engines::FullAndBasic << encrypted << QStringList() << 3 << "encryption" << "";
    // The page count is 3 rather than the estimate by size, because the raw path can still read it
    // from the file after the engine has given up.
    QTest::newRow("basic, encrypted file")
        << Engines::BasicOnly << encrypted << QStringList{basicFailed} << 3 << "file_path" << "";
    // With half of its bytes gone the file must still yield all three pages from the full engine,
    // without a warning; only the title is lost.
    QTest::newRow("full, truncated file (repaired)")
        << Engines::FullAndBasic << good.left(good.size() / 2) << QStringList() << 3 << "format" << "";
}

void TestAnalyzer::cascade()
{
    QFETCH(Engines, engines);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, warnings);
    QFETCH(int, pages);
    QFETCH(QString, metadataKey);
    QFETCH(QString, title);
    if (!settleEngines(engines))
        QSKIP("Engine modules are not built");

    const QString file = writeBytes(path(QStringLiteral("cascade.pdf")), content);
    PDFAnalysis analysis;
    QStringList logged;
    {
        // The capture covers the analysis alone, so the reports of the checks below go to the
        // console. The results are declared outside the block to outlive it.
        StdoutCapture capture;
        analysis = PDFAnalyzer::analyze_pdf(file);
        logged = capture.logLines();
    }

    QVERIFY(analysis.valid);
    QCOMPARE(analysis.error, QString());
    QCOMPARE(analysis.file_size, qint64(content.size()));
    // Must come before the loop, which indexes `logged` by the positions in `warnings`.
    QCOMPARE(logged.size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i) {
        QVERIFY2(logged[i].startsWith("[WARNING] " + warnings[i]), qPrintable(logged[i]));
        // "[WARNING] " is 10 characters long, so a line longer than the prefix plus 10 has some
        // text from the engine after it.
        QVERIFY2(logged[i].size() > warnings[i].size() + 10, "the engine's message is missing");
    }
    // The estimate is asked for with the same file and size, so the row needs no number that would
    // change with the fixture's length.
    QCOMPARE(analysis.page_count,
             pages >= 0 ? pages : PDFAnalyzer::estimate_page_count(file, content.size()));
    QVERIFY2(analysis.metadata.contains(metadataKey), qPrintable(analysis.metadata.keys().join(',')));
    // The basic engine keeps the spelling of the PDF's own dictionary; the other two origins use
    // lower case.
    const QString titleKey = metadataKey == QLatin1String("Title") ? "Title" : "title";
    // An empty title means the engine's map must have no such entry. For the raw path nothing is
    // checked, since it may put the file's name there.
    if (!title.isEmpty())
        QCOMPARE(analysis.metadata.value(titleKey).toString(), title);
    else if (metadataKey != QLatin1String("file_path"))
        QVERIFY(!analysis.metadata.contains(titleKey));
}

// An exception out of open must count like a returned failure: one warning, then the next step. No
// basic engine is settled, so the raw path answers, as "file_path" shows.
void TestAnalyzer::engineThatThrowsIsAnEngineFailure()
{
    ScriptedEngine engine;
    engine.throw_on_open = true;
    // The facilities point at an engine on this test's stack, which is gone once the test returns.
    // A later test must settle its own before it calls analyze_pdf.
    settle_facilities(Facilities{&engine, nullptr, false, false});
    const QString file = writePdf(path(QStringLiteral("throwing.pdf")));

    StdoutCapture capture;
    const PDFAnalysis analysis = PDFAnalyzer::analyze_pdf(file);

    QVERIFY(analysis.valid);
    QCOMPARE(capture.logLines().size(), 1);
    QVERIFY(capture.logLines().first().startsWith("[WARNING] " + FULL_ENGINE_LABEL + " analysis failed: "));
    QVERIFY(analysis.metadata.contains(QStringLiteral("file_path")));
}

// The structure reader's keys are stripped of "/" at both ends; the full
// engine's map is taken as it is reported.
void TestAnalyzer::basicEngineKeysLoseTheirSlashes()
{
    ScriptedEngine engine;
    engine.info = QVariantMap{{QStringLiteral("/Title/"), QStringLiteral("T")},
                              {QStringLiteral("//Author"), QStringLiteral("A")}};
    const QString file = writePdf(path(QStringLiteral("dictionary.pdf")));

    // The same engine serves first as the basic one and below as the full one, so the slot it
    // fills is the only difference between the two results.
    settle_facilities(Facilities{nullptr, &engine, false, false});
    const PDFAnalysis basic = PDFAnalyzer::analyze_pdf(file);
    QVERIFY(basic.valid);
    QCOMPARE(basic.page_count, 2);
    QCOMPARE(basic.metadata, (QVariantMap{{QStringLiteral("Title"), QStringLiteral("T")},
                                          {QStringLiteral("Author"), QStringLiteral("A")}}));

    settle_facilities(Facilities{&engine, nullptr, false, false});
    QCOMPARE(PDFAnalyzer::analyze_pdf(file).metadata, *engine.info);
}

void TestAnalyzer::fileDeletedBeforeRawPath()
{
    // The engine step removes the file, so the raw path finds it gone.
    ScriptedEngine engine;
    // Deleting inside open places the loss after validation, which needs the file, and before the
    // raw path, which reads it. The open then fails as well, so the cascade moves on.
    engine.on_open = [](const QString &file) { QFile::remove(file); };
    settle_facilities(Facilities{&engine, nullptr, false, false});
    const QString file = writePdf(path(QStringLiteral("vanishing.pdf")));
    // Read beforehand, since the file is gone afterwards; the failed analysis must still report
    // the size it had at validation.
    const qint64 size = QFileInfo(file).size();

    // Never read: it only keeps the expected warning out of the test's output.
    StdoutCapture capture;
    const PDFAnalysis analysis = PDFAnalyzer::analyze_pdf(file);

    QVERIFY(!analysis.valid);
    QVERIFY2(analysis.error.startsWith(QLatin1String("File read error: ")), qPrintable(analysis.error));
    // The prefix alone is not enough; a reason must follow it.
    QVERIFY(analysis.error.size() > QStringLiteral("File read error: ").size());
    QCOMPARE(analysis.file_size, size);
}

void TestAnalyzer::rawTitleAndAuthor_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariant>("title");  // invalid: no entry
    QTest::addColumn<QVariant>("author"); // invalid: no entry

    const QVariant none;
    // The file's name stands in only when the scan meets no /Title. A /Title that is found but
    // cannot be used gives no entry at all. The name must match the one rawTitleAndAuthor writes.
    const QVariant fileName(QStringLiteral("scan.pdf"));
    QTest::newRow("plain title") << QByteArray("/Title (Annual Report)\n") << QVariant("Annual Report") << none;
    QTest::newRow("first ( to last )") << QByteArray("/Title (a) (b)\n") << QVariant("a) (b") << none;
    QTest::newRow("empty title") << QByteArray("/Title ()\n") << none << none;
    QTest::newRow("hexadecimal title") << QByteArray("/Title <FEFF0041>\n") << none << none;
    QTest::newRow("no closing parenthesis on the line")
        << QByteArray("/Title (broken\n)\n") << none << none;
    // The line feed comes after 9 + 14 + 9000 = 9023 bytes, beyond the 8192 that are scanned, so
    // the title's line has no end and is not used.
    QTest::newRow("no line feed within the scan")
        << QByteArray("/Title (Lost) " + repeated(' ', 9000) + "\n") << none << none;
    QTest::newRow("no title at all") << QByteArray("/Producer (x)\n") << fileName << none;
    // Here /Title starts at byte 9 + 8200 = 8209, so the scan does not see the key and the file's
    // name is used instead.
    QTest::newRow("title beyond the first 8192 bytes")
        << QByteArray(repeated(' ', 8200) + "/Title (Late)\n") << fileName << none;
    QTest::newRow("escapes stay as written")
        << QByteArray("/Title (a\\(b\\) \\101)\n") << QVariant("a\\(b\\) \\101") << none;
    // 0xFF and the cut-off sequence E2 82 are dropped, while the complete C3 A9 stays as é. The
    // literal is split after \xff because the B would otherwise be read as another hexadecimal
    // digit.
    QTest::newRow("invalid UTF-8 dropped")
        << QByteArray("/Title (A\xff" "B\xc3\xa9\xe2\x82)\n") << QVariant(QString::fromUtf8("AB\xc3\xa9")) << none;
    QTest::newRow("carriage return before line feed")
        << QByteArray("/Title (T)\r\n") << QVariant("T") << none;
    // The title reaches to the last parenthesis of the line and so takes in the author's entry.
    // The author is read from its own key onward and comes out as "A".
    QTest::newRow("title and author on one line")
        << QByteArray("<< /Title (T) /Author (A) >>\n") << QVariant("T) /Author (A") << QVariant("A");
    QTest::newRow("author on its own line")
        << QByteArray("/Title (T)\n/Author (Jane Roe)\n") << QVariant("T") << QVariant("Jane Roe");
    QTest::newRow("hexadecimal author") << QByteArray("/Author <4A>\n") << fileName << none;
}

void TestAnalyzer::rawTitleAndAuthor()
{
    QFETCH(QByteArray, body);
    QFETCH(QVariant, title);
    QFETCH(QVariant, author);

    const QString file = writeBytes(path(QStringLiteral("scan.pdf")), PDF_START + body);
    const QVariantMap metadata = PDFAnalyzer::extract_metadata(file, QFileInfo(file).size());

    // An absent key yields an invalid QVariant, which equals `none`, so one comparison covers both
    // a value and its absence.
    QCOMPARE(metadata.value(QStringLiteral("title")), title);
    QCOMPARE(metadata.value(QStringLiteral("author")), author);
}

void TestAnalyzer::rawMetadataFields()
{
    FixtureOptions options;
    options.info_on_own_lines = false;
    const QString file = writePdf(path(QStringLiteral("fields.pdf")), options);
    {
        // setFileTime needs an open file, and the block closes it before the metadata is read.
        QFile touched(file);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)),
                                    QFileDevice::FileModificationTime));
    }

    // Lets the test pass a relative path, to see that file_path comes back as given and not made
    // absolute.
    QDir::setCurrent(_dir.path());
    // A made-up size shows that file_size is taken from the argument and not measured on disk.
    const QVariantMap metadata = PDFAnalyzer::extract_metadata(QStringLiteral("fields.pdf"), 12345);

    QCOMPARE(metadata.value(QStringLiteral("file_path")).toString(), QStringLiteral("fields.pdf"));
    QCOMPARE(metadata.value(QStringLiteral("file_name")).toString(), QStringLiteral("fields.pdf"));
    QCOMPARE(metadata.value(QStringLiteral("file_size")).toLongLong(), 12345);
    QCOMPARE(metadata.value(QStringLiteral("modified")).toString(), QStringLiteral("2024-03-05 14:07:09"));
    QCOMPARE(metadata.value(QStringLiteral("title")).toString(), QStringLiteral("fields.pdf"));
    QVERIFY(!metadata.contains(QStringLiteral("author")));
}

void TestAnalyzer::missingFileMetadataThrows()
{
    QVERIFY_THROWS_EXCEPTION(FileAccessError,
                             PDFAnalyzer::extract_metadata(path(QStringLiteral("gone.pdf")), 10));
    // Unlike extract_metadata, the estimate does not throw for a missing file but still returns a
    // number.
    QCOMPARE(PDFAnalyzer::estimate_page_count(path(QStringLiteral("gone.pdf")), 10), 10);
}

void TestAnalyzer::estimate_data()
{
    QTest::addColumn<QByteArray>("tail");  // written at the end of the file
    QTest::addColumn<qint64>("size");      // total file size (padded with spaces before the tail)
    QTest::addColumn<int>("expected");

    const qint64 small = 2000;
    // Without a usable count the size decides, within 1 to 1000 pages. That is why the 2000-byte
    // rows whose count is not recognised expect 1.
    QTest::newRow("50 KiB, no count") << QByteArray() << qint64(51200) << 1;
    QTest::newRow("1 MiB, no count") << QByteArray() << qint64(1048576) << 10;
    QTest::newRow("200 MiB, no count is capped") << QByteArray() << qint64(209715200) << 1000;
    QTest::newRow("count before >>") << QByteArray("/Count 12>>\n") << small << 12;
    // The key must stand apart from the name before it, so "/Pages/Count" is not recognised and
    // the size decides.
    QTest::newRow("count glued to the name") << QByteArray("/Type /Pages/Count 12\n") << small << 1;
    // /N can supply the count as well as /Count. The next row shows that a value that is no number
    // does not end the search.
    QTest::newRow("/N before /Count") << QByteArray("/N 4\n/Count 30\n") << small << 4;
    QTest::newRow("unparsable /N skipped") << QByteArray("/N abc\n/Count 7\n") << small << 7;
    QTest::newRow("count in a dictionary line")
        << QByteArray("<< /Type /Pages /Kids [3 0 R] /Count 3 >>\n") << small << 3;
    // A count that parses is returned as it is and not replaced by the estimate, so callers can
    // receive zero or a negative number.
    QTest::newRow("zero is returned") << QByteArray("/Count 0\n") << small << 0;
    QTest::newRow("negative is returned") << QByteArray("/Count -3\n") << small << -3;
    QTest::newRow("plus sign") << QByteArray("/Count +5\n") << small << 5;
    // C2 B2 is a valid superscript two, yet its bytes are dropped and the digits around it join to
    // 12. The literal is split so that the last 2 is not taken into the escape.
    QTest::newRow("non-ASCII bytes dropped") << QByteArray("/Count 1\xc2\xb2" "2\n") << small << 12;
    QTest::newRow("huge count saturates") << QByteArray("/Count 99999999999\n") << small << INT_MAX;
    // The number must be on the key's line and, as the next row shows, follow a space: a tab does
    // not do.
    QTest::newRow("count with nothing after it") << QByteArray("/Count\n12\n") << small << 1;
    QTest::newRow("tab after /Count") << QByteArray("/Count\t9\n") << small << 1;
    // The tail is 10 + 9000 = 9010 bytes long, so the count lies just outside the last 8192 and
    // the size decides.
    QTest::newRow("count before the last 8192 bytes")
        << QByteArray("/Count 12\n" + repeated(' ', 9000)) << qint64(20000) << 1;
}

void TestAnalyzer::estimate()
{
    QFETCH(QByteArray, tail);
    QFETCH(qint64, size);
    QFETCH(int, expected);

    QFile file(path(QStringLiteral("estimate.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Only the 200 MiB row takes this branch. The tail is not written here, so a row this large
    // must have an empty one.
    if (size > 4 * 1024 * 1024) {
        QVERIFY(file.resize(size)); // sparse: zero bytes hold no count
    } else {
        // The padding brings the file to exactly `size` with the tail at its end: for "/Count 0\n"
        // in 2000 bytes, 2000 - 9 - 9 = 1982 spaces.
        file.write(PDF_START + repeated(' ', int(size - PDF_START.size() - tail.size())) + tail);
    }
    file.close();
    // Checks the fixture itself, since the size handed to the estimate has to be the file's true
    // length.
    QCOMPARE(QFileInfo(file).size(), size);

    QCOMPARE(PDFAnalyzer::estimate_page_count(file.fileName(), size), expected);
    file.remove();
}

QTEST_MAIN(TestAnalyzer)
#include "tst_analyzer.moc"
