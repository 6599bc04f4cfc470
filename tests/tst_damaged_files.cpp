// Damaged and hostile PDF files through analysis, load and page 1 render in
// every engine mode: each must end in a load error, a placeholder page or an
// error page (or, where the engine repairs the file, a real raster), and
// none may crash or hang.
#include "support/PdfFixtures.h"
#include "support/StdoutCapture.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"
#include "document/TextSearchEngine.h"

#include <QEventLoop>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <memory>

namespace {
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// What page 1 turned into. Flags, so a row can accept more than one.
enum Outcome { Raster = 1, Placeholder = 2, ErrorPage = 4, Nothing = 8 };

// A hang guard, not a speed requirement: the slowest legitimate case
// (a raster refused before allocation) takes milliseconds.
constexpr int RESULT_GUARD_MS = 60000;

struct DamagedCase
{
    const char *name;
    QByteArray bytes;
    QString load_error;        // empty: the file must load in every mode
    int full_outcomes;         // what page 1 may become with the full engine
    QString full_error_prefix; // when it is an error page: the start of its message
};

FixtureOptions threePages()
{
    FixtureOptions options;
    options.pages = 3;
    options.title = QStringLiteral("Damaged");
    return options;
}

QByteArray withoutCrossReference(QByteArray pdf)
{
    const qsizetype xref = pdf.lastIndexOf("xref\n0 ");
    const qsizetype trailer = pdf.indexOf("trailer", xref);
    pdf.remove(xref, trailer - xref);
    // The start offset now points into the trailer, or past the end.
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    const qsizetype eol = pdf.indexOf('\n', startxref + 10);
    pdf.replace(startxref + 10, eol - startxref - 10, "999999");
    return pdf;
}

QByteArray withFlippedBytes(QByteArray pdf, quint32 seed, int flips)
{
    QRandomGenerator random(seed);
    // Keep the first line, so every variant still passes the header test.
    const int first = int(pdf.indexOf('\n')) + 1;
    for (int i = 0; i < flips; ++i) {
        const int at = first + int(random.bounded(quint32(pdf.size() - first)));
        pdf[at] = char(pdf[at] ^ (1 << random.bounded(8)));
    }
    return pdf;
}

QByteArray withContent(QByteArray pdf, const QByteArray &newContent)
{
    // The fixture's only content stream; its /Length and the offsets after
    // it are left wrong on purpose.
    const qsizetype begin = pdf.indexOf("stream\n") + 7;
    const qsizetype end = pdf.indexOf("\nendstream", begin);
    pdf.replace(begin, end - begin, newContent);
    return pdf;
}

QByteArray garbageBytes(quint32 seed, int size)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

QList<DamagedCase> damagedCases()
{
    const QByteArray whole = makePdf(threePages());
    const int size = int(whole.size());
    const int any = Raster | Placeholder | ErrorPage;

    FixtureOptions loop = threePages();
    loop.kids_loop = true;
    FixtureOptions enormous;
    enormous.width = enormous.height = 14400;
    FixtureOptions zero;
    zero.width = zero.height = 0;
    FixtureOptions locked = threePages();
    locked.user_password = QStringLiteral("secret");
    FixtureOptions hugeCount = threePages();
    hugeCount.count_text = "2147483647";

    return {
        {"truncated to nothing", whole.left(0), QStringLiteral("File is empty"), Nothing, {}},
        {"truncated inside the header", whole.left(3), QStringLiteral("File is not a valid PDF"), Nothing, {}},
        // No object left: the engine cannot open it, so its pages are placeholders.
        {"truncated after the header", whole.left(int(whole.indexOf('\n')) + 1), {}, Placeholder, {}},
        {"truncated at a quarter", whole.left(size / 4), {}, any, {}},
        {"truncated at half", whole.left(size / 2), {}, any, {}},
        {"truncated inside the cross-reference table", whole.left(int(whole.lastIndexOf("xref\n")) + 30), {}, Raster, {}},
        {"truncated before %%EOF", truncatedPdf(threePages(), 6), {}, Raster, {}},
        {"cross-reference table removed", withoutCrossReference(whole), {}, Raster, {}},
        {"bytes flipped, seed 1", withFlippedBytes(whole, 1, 16), {}, any, {}},
        {"bytes flipped, seed 2", withFlippedBytes(whole, 2, 16), {}, any, {}},
        {"bytes flipped, seed 3", withFlippedBytes(whole, 3, 64), {}, any, {}},
        {"bytes flipped, seed 4", withFlippedBytes(whole, 4, 256), {}, any, {}},
        {"page tree that loops", makePdf(loop), {}, ErrorPage, {}},
        {"page count of INT_MAX", makePdf(hugeCount), {}, Raster, {}},
        {"garbage content stream", withContent(whole, garbageBytes(7, 600)), {}, Raster, {}},
        {"unbalanced operators in content",
         withContent(whole, "Q Q Q q q BT ET ET /F9 1 Tf (x) Tj 1 0 0 cm re f ] >> endobj"), {}, Raster, {}},
        {"enormous media box", makePdf(enormous), {}, ErrorPage, QStringLiteral("Page too large to render")},
        {"zero-size media box", makePdf(zero), {}, Raster | ErrorPage, {}},
        {"encrypted, RC4 40-bit", makePdf(locked), {}, ErrorPage, QStringLiteral("The document is password protected")},
        {"random bytes after a header", "%PDF-1.4\n" + garbageBytes(11, 4000), {}, Placeholder, {}},
    };
}

const char *modeName(EngineMode mode)
{
    switch (mode) {
    case EngineMode::Full: return "full";
    case EngineMode::Basic: return "basic";
    case EngineMode::Virtual: return "virtual";
    }
    return "?";
}

bool isGridGrey(QRgb pixel) { return qRed(pixel) == 240 && qGreen(pixel) == 240 && qBlue(pixel) == 240; }

// Placeholder and error pages are 800 x 1000: the placeholder has its grid
// (a grey line along the top), the error page is white with red text.
Outcome classify(const QImage &image)
{
    if (image.isNull())
        return Nothing;
    if (image.size() != QSize(PDFRenderWorker::PAGE_IMAGE_WIDTH, PDFRenderWorker::PAGE_IMAGE_HEIGHT))
        return Raster;
    return isGridGrey(image.pixel(10, 0)) && isGridGrey(image.pixel(10, 20)) ? Placeholder : ErrorPage;
}

// Whether the placeholder carries the install text below "Page N".
bool hasBodyText(const QImage &image)
{
    for (int y = 250; y < 550; ++y) {
        for (int x = 100; x < 700; ++x) {
            if (qGray(image.pixel(x, y)) < 160)
                return true;
        }
    }
    return false;
}

bool hasRedText(const QImage &image)
{
    for (int y = 170; y < 500; ++y) {
        for (int x = 50; x < 800; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) > 200 && qGreen(pixel) < 120 && qBlue(pixel) < 120)
                return true;
        }
    }
    return false;
}

QString outcomeName(int outcome)
{
    QStringList names;
    if (outcome & Raster)
        names << QStringLiteral("raster");
    if (outcome & Placeholder)
        names << QStringLiteral("placeholder");
    if (outcome & ErrorPage)
        names << QStringLiteral("error page");
    if (outcome & Nothing)
        names << QStringLiteral("nothing");
    return names.join(QLatin1Char('|'));
}

// Renders page 1 as the page view does and waits for the queued result.
QImage renderFirstPage(PDFDocument &document, bool *delivered)
{
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    auto worker = std::make_shared<PDFRenderWorker>(&document, 1, 1.0);
    QImage result;
    QEventLoop loop;
    QObject::connect(worker->signals, &PDFRenderSignals::render_finished, &loop,
                     [&](const QImage &image, int page) {
                         if (page == 1)
                             result = image;
                         *delivered = true;
                         loop.quit();
                     });
    QTimer::singleShot(RESULT_GUARD_MS, &loop, &QEventLoop::quit);
    document.add_worker(worker);
    PDFRenderWorker::start_on(pool, worker);
    loop.exec();
    document.remove_worker(worker);
    pool.waitForDone();
    return result;
}

// Searches every page for a word that is not there and reads page 1's
// text with its boxes, as the find dialog and the text layer do: each call
// comes back with an answer, whatever the file holds.
void searchEveryPage(const PDFDocument &document)
{
    TextSearchEngine search;
    search.attach(const_cast<PDFDocument *>(&document));
    QSignalSpy finished(&search, &TextSearchEngine::searchFinished);
    TextSearchRequest request;
    request.query = QStringLiteral("absent");
    search.find(request);
    QVERIFY(finished.wait(RESULT_GUARD_MS));
    const auto result = finished.first().first().value<TextSearchResult>();
    QVERIFY(result.outcome != TextSearchResult::Outcome::Found);
    QVERIFY(result.outcome != TextSearchResult::Outcome::Cancelled);
    QVERIFY(result.page_limit <= document.pageCount());

    QSignalSpy text(&search, &TextSearchEngine::pageTextReady);
    search.requestPageText(1);
    QVERIFY(text.wait(RESULT_GUARD_MS));
    const auto layout = text.first().at(1).value<std::shared_ptr<const PdfPageText>>();
    if (layout)
        QCOMPARE(layout->boxes.size(), layout->text.size());
}

QStringList renderFailures(const QStringList &logLines)
{
    QStringList failures;
    for (const QString &line : logLines) {
        if (line.startsWith(QLatin1String("[ERROR] PDF render failed: ")))
            failures << line.mid(27);
    }
    return failures;
}
} // namespace

class TestDamagedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void analyseLoadAndRender_data();
    void analyseLoadAndRender();
    void everyPageOfARepairedFile();

private:
    QTemporaryDir _dir;
    bool _engines = false;
};

void TestDamagedFiles::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    useEngineMode(EngineMode::Full);
    _engines = facilities().full_engine && facilities().basic_engine;
}

void TestDamagedFiles::analyseLoadAndRender_data()
{
    QTest::addColumn<EngineMode>("mode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("loadError");
    QTest::addColumn<int>("outcomes");
    QTest::addColumn<QString>("errorPrefix");

    for (const DamagedCase &damaged : damagedCases()) {
        for (EngineMode mode : {EngineMode::Full, EngineMode::Basic, EngineMode::Virtual}) {
            const bool full = mode == EngineMode::Full;
            // Without the full engine no document has an engine handle, so
            // every loaded file draws placeholders.
            const int outcomes = !damaged.load_error.isEmpty() ? Nothing
                                 : full                        ? damaged.full_outcomes
                                                               : Placeholder;
            QTest::addRow("%s, %s", damaged.name, modeName(mode))
                << mode << damaged.bytes << damaged.load_error << outcomes
                << (full ? damaged.full_error_prefix : QString());
        }
    }
}

void TestDamagedFiles::analyseLoadAndRender()
{
    QFETCH(EngineMode, mode);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, loadError);
    QFETCH(int, outcomes);
    QFETCH(QString, errorPrefix);
    if (mode != EngineMode::Virtual && !_engines)
        QSKIP("Engine modules are not built");
    useEngineMode(mode);
    const QString path = writeBytes(_dir.filePath(QStringLiteral("damaged.pdf")), bytes);

    StdoutCapture capture;
    PDFDocument document;
    const bool loaded = document.load(path);
    if (!loaded && loadError.isEmpty()) {
        // With an engine, a file whose first page cannot be read is refused
        // with the engine's reason, and a locked one waits for its password.
        QVERIFY(mode != EngineMode::Virtual);
        QVERIFY2(outcomes != Raster, "a file whose first page renders must open");
        QVERIFY(document.loadCancelled() || !document.errorString().isEmpty());
        QVERIFY(!document.isLoaded());
        return;
    }
    QCOMPARE(document.errorString(), loadError);
    QCOMPARE(loaded, loadError.isEmpty());

    bool delivered = false;
    const QImage image = loaded ? renderFirstPage(document, &delivered) : QImage();
    QVERIFY2(!loaded || delivered, "page 1 delivered nothing");
    const Outcome outcome = classify(image);
    QVERIFY2(outcomes & outcome, qPrintable(QStringLiteral("page 1 became %1, expected %2")
                                                .arg(outcomeName(outcome), outcomeName(outcomes))));

    // An error page, and only an error page, comes with one log line naming the failure.
    const QStringList failures = renderFailures(capture.logLines());
    QCOMPARE(failures.size(), outcome == ErrorPage ? 1 : 0);
    if (outcome == ErrorPage) {
        QVERIFY2(failures.first().startsWith(errorPrefix), qPrintable(failures.first()));
        QCOMPARE(hasRedText(image), !failures.first().trimmed().isEmpty());
    }
    if (outcome == Placeholder)
        QCOMPARE(hasBodyText(image), mode != EngineMode::Full);
    if (loaded)
        searchEveryPage(document);

    document.close();
    QVERIFY(!document.isLoaded());
}

void TestDamagedFiles::everyPageOfARepairedFile()
{
    // Without its cross-reference table the file is rebuilt by the engine;
    // every page must still come out at its size, and one past the end
    // must become an error page rather than a crash.
    if (!_engines)
        QSKIP("Engine modules are not built");
    useEngineMode(EngineMode::Full);
    const QString path = writeBytes(_dir.filePath(QStringLiteral("repaired.pdf")),
                                    withoutCrossReference(makePdf(threePages())));
    PDFDocument document;
    QVERIFY(document.load(path));
    QCOMPARE(document.pageCount(), 3);
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    for (int page = 1; page <= 4; ++page) {
        auto worker = std::make_shared<PDFRenderWorker>(&document, page, 1.0);
        QImage result;
        bool delivered = false;
        QObject::connect(worker->signals, &PDFRenderSignals::render_finished, worker->signals,
                         [&](const QImage &image, int) {
                             result = image;
                             delivered = true;
                         });
        PDFRenderWorker::start_on(pool, worker);
        QTRY_VERIFY_WITH_TIMEOUT(delivered, RESULT_GUARD_MS);
        QCOMPARE(classify(result), page <= 3 ? Raster : ErrorPage);
        if (page <= 3)
            QCOMPARE(result.size(), QSize(918, 1188));
    }
}

QTEST_MAIN(TestDamagedFiles)
#include "tst_damaged_files.moc"
