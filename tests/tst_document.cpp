#include "support/PdfFixtures.h"
#include "support/ScriptedEngine.h"
#include "support/StdoutCapture.h"
#include "support/TestFacilities.h"

#include "core/AppConstants.h"
#include "core/Facilities.h"
#include "document/PDFAnalyzer.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

namespace {
// Runs during static initialisation, before the main function from QTEST_MAIN creates the
// application, because Qt chooses its platform plugin at that point. Setting the variable later
// would have no effect, and the tests would need a display.
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// Records the model's signals together with its state at emission time.
class SignalLog : public QObject
{
public:
    // The log is the context object of each connection, so they end with it. The lambdas hold the
    // document by reference, so declare the log after the document and it is destroyed first.
    explicit SignalLog(PDFDocument &document)
    {
        connect(&document, &PDFDocument::documentClosed, this, [this, &document] {
            // The bool is formatted as 0 or 1. A close that resets the state before emitting
            // therefore gives "closed loaded=0 pages=0", while one that emitted too early would
            // show the old page count.
            entries << QStringLiteral("closed loaded=%1 pages=%2")
                           .arg(document.isLoaded())
                           .arg(document.pageCount());
        });
        connect(&document, &PDFDocument::documentLoaded, this, [this, &document] {
            entries << QStringLiteral("loaded pages=%1").arg(document.pageCount());
        });
        connect(&document, &PDFDocument::documentLoadFailed, this,
                [this, &document](const QString &error) {
                    // Holds both the signal's argument and the stored error, which proves the
                    // error is set before the signal goes out. Passing both to one arg call
                    // replaces them in a single pass, so a percent sign in the message cannot be
                    // taken for a placeholder.
                    entries << QStringLiteral("failed %1 errorString=%2").arg(error, document.errorString());
                });
    }
    QStringList entries;
};

// Leaves the process in Full mode as a side effect. Both engine pointers must be set, so if one
// module is missing the tests for the other are skipped as well.
bool engineModulesLoaded()
{
    useEngineMode(EngineMode::Full);
    return facilities().full_engine && facilities().basic_engine;
}
} // namespace

class TestDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void closeWithoutDocument();
    void loadOutcome_data();
    void loadOutcome();
    void refusedSecondLoadKeepsFirst();
    void fileWithoutReadablePageIsRefused_data();
    void fileWithoutReadablePageIsRefused();
    void relativePathBecomesAbsolute();
    void metadataIsACopy();
    void loadLogLines_data();
    void loadLogLines();
    void pageCountHasAFloorOfOne_data();
    void pageCountHasAFloorOfOne();
    void workerRegistry();
    void closeWhileRendering();
    void loadOpensTheFileOnce_data();
    void loadOpensTheFileOnce();

private:
    QString path(const QString &name) const { return _dir.filePath(name); }
    QTemporaryDir _dir;
    // Set once in initTestCase and only read afterwards. It starts as false, so engine tests skip
    // unless the probe succeeded.
    bool _engines = false;
};

void TestDocument::initTestCase()
{
    // Redirects Qt's standard locations to test directories, so settings and data of the real user
    // stay untouched.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    _engines = engineModulesLoaded();
}

void TestDocument::closeWithoutDocument()
{
    PDFDocument document;
    SignalLog log(document);
    // Closing with nothing loaded still emits documentClosed once, so listeners must cope with a
    // close that had no load before it.
    document.close();
    QCOMPARE(log.entries, QStringList{"closed loaded=0 pages=0"});
    QVERIFY(!document.isLoaded());
    QCOMPARE(document.errorString(), QString());
}

void TestDocument::loadOutcome_data()
{
    QTest::addColumn<EngineMode>("mode");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("signalsSeen");
    QTest::addColumn<bool>("engineHandle");

    FixtureOptions three;
    three.pages = 3;
    const QByteArray good = makePdf(three);
    // A successful load closes the previous state first, even on a fresh document, so "closed"
    // precedes "loaded". A refused file gives only the "failed" line, because nothing is closed
    // for it.
    const QStringList loaded{"closed loaded=0 pages=0", "loaded pages=3"};
    QTest::newRow("full engine") << EngineMode::Full << good << loaded << true;
    QTest::newRow("basic engine") << EngineMode::Basic << good << loaded << false;
    QTest::newRow("virtual mode") << EngineMode::Virtual << good << loaded << false;
    QTest::newRow("empty file, full engine")
        << EngineMode::Full << QByteArray("")
        << QStringList{"failed File is empty errorString=File is empty"} << false;
    QTest::newRow("not a PDF, virtual mode")
        << EngineMode::Virtual << QByteArray("hello\n")
        << QStringList{"failed File is not a valid PDF errorString=File is not a valid PDF"} << false;
}

void TestDocument::loadOutcome()
{
    QFETCH(EngineMode, mode);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, signalsSeen);
    QFETCH(bool, engineHandle);
    if (mode != EngineMode::Virtual && !_engines)
        QSKIP("Engine modules are not built");
    useEngineMode(mode);
    const QString file = writeBytes(path(QStringLiteral("outcome.pdf")), content);

    PDFDocument document;
    SignalLog log(document);
    const bool loaded = document.load(file);

    QCOMPARE(log.entries, signalsSeen);
    // The expected return value is derived from the last expected signal: "loaded pages=3" means
    // true, "failed File is empty ..." means false.
    QCOMPARE(loaded, signalsSeen.last().startsWith(QLatin1String("loaded")));
    QCOMPARE(document.isLoaded(), loaded);
    QCOMPARE(document.filePath(), loaded ? file : QString());
    QCOMPARE(document.errorString().isEmpty(), loaded);
    QCOMPARE(document.metadata().isEmpty(), !loaded);
    QCOMPARE(document.engineDocument() != nullptr, engineHandle);

    // Run after failed loads too, where it shows that close also clears the error text left by the
    // refusal.
    document.close();
    QCOMPARE(document.engineDocument(), nullptr);
    QCOMPARE(document.pageCount(), 0);
    QCOMPARE(document.errorString(), QString());
    QVERIFY(document.metadata().isEmpty());
}

// A file that is refused leaves the loaded document as it was: nothing is
// closed or cancelled before the new file is known to be good.
void TestDocument::refusedSecondLoadKeepsFirst()
{
    if (!_engines)
        QSKIP("Engine modules are not built");
    useEngineMode(EngineMode::Full);
    PDFDocument document;
    QVERIFY(document.load(writePdf(path(QStringLiteral("first.pdf")))));
    QVERIFY(document.engineDocument());
    // This worker is registered but never started; it serves only to show whether its cancel flag
    // gets set.
    auto worker = std::make_shared<PDFRenderWorker>(&document, 1);
    document.add_worker(worker);

    SignalLog log(document);
    QVERIFY(!document.load(writeBytes(path(QStringLiteral("second.pdf")), QByteArray())));

    // While another document stays open, a refused load does not even emit documentLoadFailed. The
    // caller learns of it from the return value and errorString alone.
    QCOMPARE(log.entries, QStringList());
    QCOMPARE(document.errorString(), QStringLiteral("File is empty"));
    QVERIFY(!worker->isCancelled());
    QCOMPARE(document.workerCount(), 1);
    QVERIFY(document.engineDocument());
    QVERIFY(document.isLoaded());
    QCOMPARE(document.filePath(), path(QStringLiteral("first.pdf")));
    QCOMPARE(document.pageCount(), 1);

    // A good file replaces it: the first one's tasks are cancelled then.
    QVERIFY(document.load(writePdf(path(QStringLiteral("third.pdf")))));
    QVERIFY(worker->isCancelled());
    QCOMPARE(document.workerCount(), 0);
}

// A file in which the engine finds no page, or whose first page does not
// load, is not opened: the analysis may accept it, the engine decides.
void TestDocument::fileWithoutReadablePageIsRefused_data()
{
    QTest::addColumn<EngineMode>("mode");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // empty: the engine's own words

    FixtureOptions no_pages;
    no_pages.count_text = "0";
    FixtureOptions negative;
    negative.count_text = "-5";
    // Starts with a PDF header but has no objects behind it, so looking at the header alone is not
    // enough to refuse it.
    const QByteArray damaged = "%PDF-1.4\nnot a PDF body\n";
    for (const EngineMode mode : {EngineMode::Full, EngineMode::Basic}) {
        const char *engine = mode == EngineMode::Full ? "full engine" : "basic engine";
        QTest::addRow("%s, /Count 0", engine) << mode << makePdf(no_pages) << "The document has no pages";
        QTest::addRow("%s, /Count -5", engine) << mode << makePdf(negative) << "The document has no pages";
        QTest::addRow("%s, no PDF body", engine) << mode << damaged << QString();
    }
}

void TestDocument::fileWithoutReadablePageIsRefused()
{
    QFETCH(EngineMode, mode);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    if (!_engines)
        QSKIP("Engine modules are not built");
    useEngineMode(mode);
    PDFDocument document;
    // A good document is open first, so the refusal has something to preserve and is expected to
    // be silent.
    QVERIFY(document.load(writePdf(path(QStringLiteral("good.pdf")))));

    SignalLog log(document);
    QVERIFY(!document.load(writeBytes(path(QStringLiteral("bad.pdf")), content)));

    QCOMPARE(log.entries, QStringList());
    QVERIFY(!document.errorString().isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(document.errorString(), reason);
    QVERIFY(document.isLoaded());
    QCOMPARE(document.filePath(), path(QStringLiteral("good.pdf")));
}

void TestDocument::relativePathBecomesAbsolute()
{
    useEngineMode(EngineMode::Virtual);
    // The directory must exist because some file systems resolve "sub/.." step by step and would
    // otherwise fail to find the file.
    QVERIFY(QDir(_dir.path()).mkpath(QStringLiteral("sub")));
    writePdf(path(QStringLiteral("relative.pdf")));
    const QString saved = QDir::currentPath();
    QDir::setCurrent(_dir.path());

    PDFDocument document;
    const bool loaded = document.load(QStringLiteral("sub/../relative.pdf"));
    // Restored before the first check, since a failing QVERIFY returns at once and would leave
    // later tests in the wrong directory. It also means a stored relative path could no longer
    // pass as the right file.
    QDir::setCurrent(saved);

    QVERIFY(loaded);
    QCOMPARE(document.filePath(), QDir(_dir.path()).absoluteFilePath(QStringLiteral("relative.pdf")));
    QVERIFY(QFileInfo(document.filePath()).isAbsolute());
}

void TestDocument::metadataIsACopy()
{
    useEngineMode(EngineMode::Virtual);
    FixtureOptions options;
    options.title = QStringLiteral("Kept");
    PDFDocument document;
    QVERIFY(document.load(writePdf(path(QStringLiteral("copy.pdf")), options)));

    // Altering this map, by one insertion and one removal, must not reach the document, which is
    // asked again below.
    QVariantMap changed = document.metadata();
    changed.insert(QStringLiteral("title"), QStringLiteral("Changed"));
    changed.remove(QStringLiteral("file_path"));

    QCOMPARE(document.metadata().value(QStringLiteral("title")).toString(), QStringLiteral("Kept"));
    QVERIFY(document.metadata().contains(QStringLiteral("file_path")));
}

void TestDocument::loadLogLines_data()
{
    QTest::addColumn<EngineMode>("mode");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected"); // line prefixes, in order
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("engineHandle");

    FixtureOptions three;
    three.pages = 3;
    QTest::newRow("full engine opens the file")
        << EngineMode::Full << makePdf(three)
        << QStringList{"[INFO] PDF document opened with " + FULL_ENGINE_LABEL + ", pages: 3"} << 3 << true;
    QTest::newRow("basic engine logs nothing") << EngineMode::Basic << makePdf(three)
                                               << QStringList() << 3 << false;
    QTest::newRow("virtual mode logs nothing") << EngineMode::Virtual << makePdf(three)
                                               << QStringList() << 3 << false;
}

void TestDocument::loadLogLines()
{
    QFETCH(EngineMode, mode);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QFETCH(int, pages);
    QFETCH(bool, engineHandle);
    if (mode != EngineMode::Virtual && !_engines)
        QSKIP("Engine modules are not built");
    useEngineMode(mode);
    const QString file = writeBytes(path(QStringLiteral("logged.pdf")), content);

    PDFDocument document;
    QStringList lines;
    {
        // The capture lives only in this block, so the comparisons below run after it has been
        // destroyed; the lines are copied out first.
        StdoutCapture capture;
        QVERIFY(document.load(file));
        lines = capture.logLines();
    }

    // Checked before the loop because a mismatch returns here, which keeps lines[i] in range.
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(lines[i].startsWith(expected[i]), qPrintable(lines[i]));
    if (!expected.isEmpty() && expected.last().endsWith(QLatin1String(": ")))
        QVERIFY2(lines.last().size() > expected.last().size(), "the engine's message is missing");
    QCOMPARE(document.pageCount(), pages);
    QCOMPARE(document.engineDocument() != nullptr, engineHandle);
}

void TestDocument::pageCountHasAFloorOfOne_data()
{
    QTest::addColumn<EngineMode>("mode");
    QTest::addColumn<QByteArray>("countText");

    // Without an engine only the estimate is there; with one, such a file is
    // refused (fileWithoutReadablePageIsRefused).
    for (const QByteArray count : {QByteArray("0"), QByteArray("-5")})
        QTest::addRow("virtual mode, /Count %s", count.constData()) << EngineMode::Virtual << count;
}

void TestDocument::pageCountHasAFloorOfOne()
{
    QFETCH(EngineMode, mode);
    QFETCH(QByteArray, countText);
    if (mode != EngineMode::Virtual && !_engines)
        QSKIP("Engine modules are not built");
    useEngineMode(mode);
    FixtureOptions options;
    options.count_text = countText;
    const QString file = writePdf(path(QStringLiteral("count.pdf")), options);
    // Confirms the premise: the analysis passes on 0 or -5 unchanged, so the 1 expected below
    // comes from the document.
    QVERIFY(PDFAnalyzer::analyze_pdf(file).page_count <= 0); // what the file claims

    PDFDocument document;
    QVERIFY(document.load(file));
    QCOMPARE(document.pageCount(), 1);
}

void TestDocument::workerRegistry()
{
    useEngineMode(EngineMode::Virtual);
    PDFDocument document;
    auto first = std::make_shared<PDFRenderWorker>(&document, 1);
    auto second = std::make_shared<PDFRenderWorker>(&document, 2);
    auto stranger = std::make_shared<PDFRenderWorker>(&document, 3);

    document.add_worker(first);
    document.add_worker(second);
    document.remove_worker(stranger); // not registered: nothing happens
    QCOMPARE(document.workerCount(), 2);
    document.remove_worker(first);
    QCOMPARE(document.workerCount(), 1);

    // Cancels what is registered at this moment and empties the registry. Only the second worker
    // qualifies, as the first was removed and the stranger never added.
    document.cancel_all_workers();
    QCOMPARE(document.workerCount(), 0);
    QVERIFY(second->isCancelled());
    QVERIFY(!first->isCancelled());
    QVERIFY(!stranger->isCancelled());

    // The first worker is still uncancelled here, so the flag checked after close can only come
    // from close.
    document.add_worker(first);
    document.close(); // close cancels the registered tasks too
    QVERIFY(first->isCancelled());
    QCOMPARE(document.workerCount(), 0);
}

void TestDocument::closeWhileRendering()
{
    if (!_engines)
        QSKIP("Engine modules are not built");
    useEngineMode(EngineMode::Full);
    FixtureOptions heavy;
    heavy.busy_operations = 3000; // seconds of rasterising at zoom 4
    PDFDocument document;
    QVERIFY(document.load(writePdf(path(QStringLiteral("heavy.pdf")), heavy)));

    QThreadPool pool;
    pool.setMaxThreadCount(1);
    auto worker = std::make_shared<PDFRenderWorker>(&document, 1, 4.0);
    std::atomic<bool> delivered{false};
    // A direct connection runs the lambda in the thread that emits, without an event loop. The
    // flag is therefore atomic, as this thread polls it meanwhile.
    QObject::connect(worker->signals, &PDFRenderSignals::render_finished, worker->signals,
                     [&delivered] { delivered = true; }, Qt::DirectConnection);
    // Registered before it starts, so that close can find and cancel it however soon it runs.
    document.add_worker(worker);

    StdoutCapture capture;
    PDFRenderWorker::start_on(pool, worker);
    // Wait until the task holds the engine lock, i.e. it is rasterising.
    bool inside = false;
    // Ends when the lock is taken, the page was delivered or the pool has gone idle, so a render
    // that finishes early cannot hang the test.
    while (!inside && !delivered && pool.activeThreadCount() > 0) {
        inside = !document.engineLock().tryLock();
        // A successful tryLock means the task is not inside the engine yet; the lock must be given
        // back at once or the task could never enter.
        if (!inside)
            document.engineLock().unlock();
        QThread::yieldCurrentThread();
    }
    if (!inside)
        QSKIP("The page rendered before the test could close the document");

    document.close(); // waits for the engine step, then releases the handle
    QCOMPARE(document.engineDocument(), nullptr);
    QVERIFY(worker->isCancelled());
    QVERIFY(pool.waitForDone(-1));
    // Lets events queued for this thread arrive, so a late delivery would be noticed by the next
    // check.
    QCoreApplication::processEvents();

    QVERIFY(!delivered);
    QCOMPARE(capture.logLines(), QStringList());
}

void TestDocument::loadOpensTheFileOnce_data()
{
    QTest::addColumn<bool>("full_engine");
    QTest::newRow("full engine") << true;
    QTest::newRow("basic engine") << false;
}

// The analysis reads page count and metadata from the handle the document
// goes on with, so a file is opened once per load and both see one version.
void TestDocument::loadOpensTheFileOnce()
{
    QFETCH(bool, full_engine);
    ScriptedEngine engine;
    engine.script().pages = 4;
    // The facilities now point at a local object, in the slot of the engine under test. They must
    // be switched back before this function returns.
    settle_facilities(full_engine ? Facilities{&engine, nullptr, false, false}
                                  : Facilities{nullptr, &engine, false, false});
    PDFDocument document;
    const bool loaded = document.load(writeBytes(path(QStringLiteral("once.pdf")), ScriptedEngine::versionedFile(1)));
    // Results are collected before any check, because a failing check would return early and leave
    // the facilities pointing at a destroyed engine. The document is closed first, while its
    // engine is still in place.
    const int opens = engine.script().opens;
    const int pages = document.pageCount();
    const QVariantMap metadata = document.metadata();
    document.close();
    useEngineMode(EngineMode::Full);

    QVERIFY(loaded);
    QCOMPARE(opens, 1);
    QCOMPARE(pages, 4);
    // The value comes from the scripted engine, which shows that the metadata was read through the
    // handle opened once.
    QCOMPARE(metadata.value(QStringLiteral("format")).toString(), QStringLiteral("scripted"));
}

QTEST_MAIN(TestDocument)
#include "tst_document.moc"
