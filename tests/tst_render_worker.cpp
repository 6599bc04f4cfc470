/*
 * Runs PDFRenderWorker through its outcomes: a placeholder page, a rasterised page, an error page,
 * or nothing at all once cancelled. A typical test selects an engine mode or settles a scripted
 * engine, then loads a fixture and builds a worker. runNow runs it on the test's own thread, and
 * the image is compared with one drawn by hand while StdoutCapture checks the log. The later tests
 * start workers on a QThreadPool instead, to check delivery across threads, cancelling and
 * release. The chosen facilities are shared between tests, so a test that depends on them sets
 * them before it creates its document.
 */
#include "support/PdfFixtures.h"
#include "support/ScriptedEngine.h"
#include "support/StdoutCapture.h"
#include "support/TestFacilities.h"

#include "core/AppConstants.h"
#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"
#include "core/PdfEngine.h"

#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace {
// Set during static initialisation, before main() builds the application object, because Qt picks
// its platform plugin at that moment.
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// The placeholder page as drawn by hand from its description.
QImage referencePlaceholder(int page, const QString &text)
{
    // QImage's comparison takes the format into account, so the tests convert the delivered image
    // to RGB32 before comparing it with this one.
    QImage image(800, 1000, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(240, 240, 240), 1));
    // The last lines are at y = 980 and x = 780; the next step, 1000 or 800, would fall outside
    // the image. The grid goes first so that the text lies over it.
    for (int y = 0; y <= 980; y += 20)
        painter.drawLine(0, y, 800, y);
    for (int x = 0; x <= 780; x += 20)
        painter.drawLine(x, 0, x, 1000);
    painter.setPen(QColor(100, 100, 100));
    painter.setFont(QFont(QStringLiteral("Arial"), 20, QFont::Bold));
    painter.drawText(QRect(0, 100, 800, 100), Qt::AlignCenter, QStringLiteral("Page %1").arg(page));
    painter.setFont(QFont(QStringLiteral("Arial"), 14));
    painter.drawText(QRect(100, 250, 600, 300), Qt::AlignCenter, text);
    return image;
}

// The error page with the given lines, as drawn by hand.
QImage referenceErrorPage(const QStringList &lines)
{
    QImage image(800, 1000, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter painter(&image);
    painter.setPen(QColor(255, 0, 0));
    painter.setFont(QFont(QStringLiteral("Arial"), 16));
    // The index alone sets the baseline, so an empty line still takes up its 30 pixels: for {"",
    // token} nothing shows at 200 and the token stands at 230.
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(50, 200 + 30 * i, lines[i]);
    return image;
}

// Looks for text of the error page on one baseline. The band runs from 20 rows above to 5 below,
// so neighbouring lines don't mix: baseline 200 covers rows 180 to 205, baseline 230 rows 210 to
// 235. The band must lie within the image.
bool hasRedInBand(const QImage &image, int baseline)
{
    for (int y = baseline - 20; y <= baseline + 5; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Antialiasing blends the red pen with the white page, so pure red can't be demanded;
            // a pixel counts once the pen covers more than about half of it.
            if (c.red() > 200 && c.green() < 120 && c.blue() < 120)
                return true;
        }
    return false;
}

// The limit of 128 separates text from the placeholder's grid: the text pen has grey 100 and
// counts, the grid has grey 240 and doesn't. QRect's bottom() and right() are the last row and
// column inside the area, hence the <= in both loops.
bool hasDarkPixel(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

// An engine whose pages always fail to render with a chosen message.
class FailingDocument : public PdfEngineDocument
{
public:
    explicit FailingDocument(QString message)
        : _message(std::move(message))
    {
    }
    bool pageCount(int *count, QString *) override
    {
        *count = 1;
        return true;
    }
    bool metadata(QVariantMap *map, QString *) override
    {
        map->insert(QStringLiteral("format"), QStringLiteral("scripted"));
        return true;
    }
    bool pageText(int, QString *, QString *error) override
    {
        *error = _message;
        return false;
    }
    // Leaves the image untouched and reports only through the error text, which the worker then
    // logs and draws.
    bool renderPage(int, double, PdfRenderCookie *, QImage *, QString *error) override
    {
        *error = _message;
        return false;
    }
    // The page is there (the file opens); only drawing it fails.
    bool pageSize(int, QSizeF *points, QString *) override
    {
        *points = QSizeF(612, 792);
        return true;
    }

private:
    QString _message;
};

// Hands each document it opens its own copy of the message, so the message must be set before
// PDFDocument::load; a later change doesn't reach a document already open.
class FailingEngine : public PdfEngine
{
public:
    QString message;
    QString name() const override { return QStringLiteral("failing"); }
    bool canRender() const override { return true; }
    std::unique_ptr<PdfEngineDocument> open(const QString &, QString *) override
    {
        return std::make_unique<FailingDocument>(message);
    }
    // FailingDocument::renderPage ignores its cookie, so there is none to create.
    std::unique_ptr<PdfRenderCookie> createCookie() override { return nullptr; }
};

// What a worker emitted: the count tells no delivery from one or several, while image and page
// hold the latest.
struct Delivery
{
    int count = 0;
    QImage image;
    int page = 0;
};

// Runs the task on this thread and collects what it emits.
Delivery runNow(PDFRenderWorker &worker)
{
    Delivery delivery;
    // The signals object is its own context and belongs to this thread, so the call is direct and
    // the delivery is filled in before run() returns, without an event loop.
    QObject::connect(worker.signals, &PDFRenderSignals::render_finished, worker.signals,
                     [&delivery](const QImage &image, int page) {
                         ++delivery.count;
                         delivery.image = image;
                         delivery.page = page;
                     });
    worker.run();
    return delivery;
}
} // namespace

class TestRenderWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cancelledBeforeStart_data();
    void cancelledBeforeStart();
    void placeholder_data();
    void placeholder();
    void rasterisedPage_data();
    void rasterisedPage();
    void enginePageFailures_data();
    void enginePageFailures();
    void errorPageLayout_data();
    void errorPageLayout();
    void wrapText_data();
    void wrapText();
    void poolDeliversEachPageOnce();
    void cancelWhileRasterising();
    void cancelAbortsTheRasterisationInProgress();
    void signalsObjectIsReleased();

private:
    QString path(const QString &name) const { return _dir.filePath(name); }
    // Holds the fixtures for the whole run and is removed along with the test object.
    QTemporaryDir _dir;
    // True only if both real engines are present; tests that need them skip otherwise. Set once in
    // initTestCase.
    bool _engines = false;
};

void TestRenderWorker::initTestCase()
{
    // Sends QStandardPaths to separate test locations, so a run doesn't touch the user's own
    // files.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    // Full mode has to be chosen before the next line, which reads the engines that this choice
    // made available.
    useEngineMode(EngineMode::Full);
    _engines = facilities().full_engine && facilities().basic_engine;
}

void TestRenderWorker::cancelledBeforeStart_data()
{
    QTest::addColumn<EngineMode>("mode");
    QTest::newRow("full engine") << EngineMode::Full;
    QTest::newRow("basic engine") << EngineMode::Basic;
    QTest::newRow("virtual mode") << EngineMode::Virtual;
}

void TestRenderWorker::cancelledBeforeStart()
{
    QFETCH(EngineMode, mode);
    // Virtual mode needs no engine, so its row runs even where the modules are not built.
    if (mode != EngineMode::Virtual && !_engines)
        QSKIP("Engine modules are not built");
    useEngineMode(mode);
    PDFDocument document;
    QVERIFY(document.load(writePdf(path(QStringLiteral("cancel.pdf")))));
    // Page 9 does not exist: a task that ran anyway would log an error.
    PDFRenderWorker worker(&document, 9);
    worker.cancel();

    // Capturing starts after the load, so only what the worker itself prints is checked.
    StdoutCapture capture;
    const Delivery delivery = runNow(worker);

    QCOMPARE(delivery.count, 0);
    QCOMPARE(capture.logLines(), QStringList());
}

void TestRenderWorker::placeholder_data()
{
    QTest::addColumn<EngineMode>("mode");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text");

    QTest::newRow("virtual mode, page 7")
        << EngineMode::Virtual << 7
        << "PDF rendering engine not available\n\nPlease install PDF rendering module:\n"
               + FULL_ENGINE_INSTALL_HINT + "\n\nOr use the 'Install PDF Module' function in the menu";
    QTest::newRow("basic engine, page 3")
        << EngineMode::Basic << 3
        << "Using basic PDF mode\n\nIt is recommended to install " + FULL_ENGINE_LABEL
               + " for\nbetter rendering:\n" + FULL_ENGINE_INSTALL_HINT;
    // With an empty text the page has the grid and the "Page 2" heading but nothing in the body
    // area.
    QTest::newRow("full engine without a handle, page 2") << EngineMode::Full << 2 << QString();
}

void TestRenderWorker::placeholder()
{
    QFETCH(EngineMode, mode);
    QFETCH(int, page);
    QFETCH(QString, text);
    if (mode != EngineMode::Virtual && !_engines)
        QSKIP("Engine modules are not built");
    useEngineMode(mode);
    PDFDocument document; // never loaded: no engine handle in any mode
    PDFRenderWorker worker(&document, page);

    StdoutCapture capture;
    const Delivery delivery = runNow(worker);

    QCOMPARE(delivery.count, 1);
    QCOMPARE(delivery.page, page);
    QCOMPARE(delivery.image.size(), QSize(800, 1000));
    // Row 20 is a grid line and column 5 is not, so this pixel proves a horizontal line. The next
    // one, at (10, 10), lies in the middle of a grid cell and must be white.
    QCOMPARE(delivery.image.pixelColor(5, 20), QColor(240, 240, 240)); // grid line
    QCOMPARE(delivery.image.pixelColor(10, 10), QColor(255, 255, 255));
    QVERIFY(hasDarkPixel(delivery.image, QRect(0, 100, 800, 100))); // "Page N"
    // Checked in both directions: the body must have dark pixels when a text is expected and none
    // when it is empty.
    QCOMPARE(hasDarkPixel(delivery.image, QRect(100, 250, 600, 300)), !text.isEmpty());
    QCOMPARE(delivery.image.convertToFormat(QImage::Format_RGB32), referencePlaceholder(page, text));
    QCOMPARE(capture.logLines(), QStringList());
}

void TestRenderWorker::rasterisedPage_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSize>("size");
    // The fixture page measures 612 x 792 points and the scale is zoom times 1.5, so zoom 1.0
    // gives 612 * 1.5 = 918 by 792 * 1.5 = 1188 pixels.
    QTest::newRow("zoom 1.0: scale 1.5") << 1.0 << QSize(918, 1188);
    QTest::newRow("zoom 2.0: scale 3.0") << 2.0 << QSize(1836, 2376);
    QTest::newRow("zoom 0.5: scale 0.75") << 0.5 << QSize(459, 594);
}

void TestRenderWorker::rasterisedPage()
{
    QFETCH(double, zoom);
    QFETCH(QSize, size);
    if (!_engines)
        QSKIP("Engine modules are not built");
    useEngineMode(EngineMode::Full);
    FixtureOptions options;
    options.pages = 2;
    PDFDocument document;
    QVERIFY(document.load(writePdf(path(QStringLiteral("letter.pdf")), options)));
    PDFRenderWorker worker(&document, 2, zoom);

    const Delivery delivery = runNow(worker);

    QCOMPARE(delivery.count, 1);
    QCOMPARE(delivery.page, 2);
    QCOMPARE(delivery.image.size(), size);
    QCOMPARE(delivery.image.format(), QImage::Format_RGB888);
    // "Page 2" is set 100 pt below the top edge, 72 pt from the left.
    const double scale = zoom * 1.5;
    // The box ends at the text's baseline: at zoom 1.0 it starts at (108, 120) and is 90 x 30
    // pixels, down to the baseline at 150.
    QVERIFY(hasDarkPixel(delivery.image, QRect(int(72 * scale), int(80 * scale), int(60 * scale), int(20 * scale))));
    QCOMPARE(delivery.image.pixelColor(size.width() - 2, size.height() - 2), QColor(Qt::white));
}

void TestRenderWorker::enginePageFailures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("message");

    FixtureOptions three;
    three.pages = 3;
    FixtureOptions huge;
    // 100000 points at the default zoom make 100000 * 1.5 = 150000 pixels a side, the figure the
    // message must name.
    huge.width = huge.height = 100000;
    QTest::newRow("page beyond the last") << makePdf(three) << 5 << "Page 5 does not exist (page count: 3)";
    QTest::newRow("page zero") << makePdf(three) << 0 << "Page 0 does not exist (page count: 3)";
    QTest::newRow("page too large") << makePdf(huge) << 1 << "Page too large to render (150000 x 150000 pixels)";
}

void TestRenderWorker::enginePageFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(int, page);
    QFETCH(QString, message);
    if (!_engines)
        QSKIP("Engine modules are not built");
    useEngineMode(EngineMode::Full);
    PDFDocument document;
    QVERIFY(document.load(writeBytes(path(QStringLiteral("failing.pdf")), content)));
    // Without an engine handle the worker would deliver the placeholder instead, and the test
    // would miss the error path.
    QVERIFY(document.engineDocument());
    PDFRenderWorker worker(&document, page);

    StdoutCapture capture;
    const Delivery delivery = runNow(worker);

    QCOMPARE(delivery.count, 1);
    QCOMPARE(delivery.page, page);
    QCOMPARE(delivery.image.size(), QSize(800, 1000));
    // The messages expected here fit on the first line, at baseline 200. The longest, for the page
    // too large, has 49 characters, exactly what that line can hold.
    QVERIFY(hasRedInBand(delivery.image, 200));
    const QStringList lines = capture.logLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QLatin1String("[ERROR] PDF render failed: ")), qPrintable(lines.first()));
    const QString logged = lines.first().mid(QStringLiteral("[ERROR] PDF render failed: ").size());
    QVERIFY(!logged.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(logged, message);
    // The page shows the message alone, without the log prefix.
    QCOMPARE(delivery.image.convertToFormat(QImage::Format_RGB32),
             referenceErrorPage(PDFRenderWorker::wrap_text(logged, 50)));
}

void TestRenderWorker::errorPageLayout_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("lines"); // the lines drawn

    // Longer than the limit of 50 and without a space to break at, so it moves whole to the second
    // line and leaves the first one empty.
    const QString token(60, QLatin1Char('x'));
    QTest::newRow("one long token on the second line") << token << QStringList{QString(), token};
    QStringList twelve;
    QString message;
    for (int i = 0; i < 12; ++i) {
        // Each line has 7 + 40 = 47 characters, which fits even the shorter first line. The next
        // word would make it 47 + 1 + 6 = 54, so the text wraps exactly at these lines.
        const QString line = QStringLiteral("line%1 ").arg(i, 2, 10, QLatin1Char('0')) + QString(40, QLatin1Char('y'));
        twelve << line;
        message += line + QLatin1Char(' ');
    }
    QTest::newRow("twelve lines, ten drawn") << message << twelve.mid(0, 10);
    QTest::newRow("empty message, white page") << QString() << QStringList();
}

void TestRenderWorker::errorPageLayout()
{
    QFETCH(QString, message);
    QFETCH(QStringList, lines);
    // Declared before the document, so it is destroyed after it: the document's engine handle
    // comes from this object.
    FailingEngine engine;
    engine.message = message;
    settle_facilities(Facilities{&engine, nullptr, false, false});
    PDFDocument document;
    QVERIFY(document.load(writePdf(path(QStringLiteral("scripted.pdf")))));
    PDFRenderWorker worker(&document, 1);

    StdoutCapture capture;
    const Delivery delivery = runNow(worker);

    QCOMPARE(delivery.count, 1);
    // The log gets the whole message, unwrapped, including the two lines that the page has no room
    // for.
    QCOMPARE(capture.logLines(), QStringList{"[ERROR] PDF render failed: " + message});
    QCOMPARE(delivery.image.convertToFormat(QImage::Format_RGB32), referenceErrorPage(lines));
    // Goes two places past the ten lines that can be drawn, so baselines 500 and 530 are also
    // checked to be empty.
    for (int i = 0; i < 12; ++i) {
        const bool drawn = i < lines.size() && !lines[i].isEmpty();
        QVERIFY2(hasRedInBand(delivery.image, 200 + 30 * i) == drawn, qPrintable(QString::number(i)));
    }
}

// The rows pin down a rule that is easy to break: the first line holds one character fewer than
// the limit, later lines the full limit, and a word is never split.
void TestRenderWorker::wrapText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QStringList>("lines");

    const QString w49(49, QLatin1Char('a'));
    const QString w50(50, QLatin1Char('b'));
    const QString w10(10, QLatin1Char('c'));
    QTest::newRow("no words") << "  \t\n " << 50 << QStringList();
    QTest::newRow("empty") << "" << 50 << QStringList();
    QTest::newRow("white space collapses") << "  one \t two\n\nthree  " << 50 << QStringList{"one two three"};
    QTest::newRow("first line holds 49 characters") << w49 + " x" << 50 << QStringList{w49, "x"};
    // 50 characters exceed the 49 of the first line, so that line is closed empty and the word
    // fills the second.
    QTest::newRow("first word of 50 gets an empty first line") << w50 << 50 << QStringList{QString(), w50};
    const QString fourTens = w10 + " " + w10 + " " + w10 + " " + w10; // 43 characters
    // 43 + 1 + 6 = 50 characters, just within the limit; the next row has one more and wraps.
    QTest::newRow("later lines hold 50 characters")
        << w50 + " " + fourTens + " " + w10.left(6) << 50
        << QStringList{QString(), w50, fourTens + " " + w10.left(6)};
    QTest::newRow("a later line overflows at 51")
        << w50 + " " + fourTens + " " + w10.left(7) << 50
        << QStringList{QString(), w50, fourTens, w10.left(7)};
    QTest::newRow("long word stands alone") << "ab " + QString(70, 'z') + " cd" << 50
                                            << QStringList{"ab", QString(70, 'z'), "cd"};
    // "a bb" has 4 characters, but the first line holds only 3, so "bb" moves down; "bb ccc" would
    // be 6.
    QTest::newRow("small limit") << "a bb ccc" << 4 << QStringList{"a", "bb", "ccc"};
    // The word is two characters but four UTF-16 units. Counted as units it would exceed the 3
    // places of the first line and leave that line empty.
    QTest::newRow("characters, not UTF-16 units")
        << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80 x") << 4
        << QStringList{QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), "x"};
}

void TestRenderWorker::wrapText()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QStringList, lines);
    QCOMPARE(PDFRenderWorker::wrap_text(text, maxLength), lines);
}

void TestRenderWorker::poolDeliversEachPageOnce()
{
    if (!_engines)
        QSKIP("Engine modules are not built");
    useEngineMode(EngineMode::Full);
    FixtureOptions options;
    options.pages = 6;
    PDFDocument document;
    QVERIFY(document.load(writePdf(path(QStringLiteral("pool.pdf")), options)));

    QThreadPool pool;
    pool.setMaxThreadCount(2);
    // Needs no lock: the slot that appends to it runs on the receiver's thread, which is this one.
    QList<int> pages;
    QObject receiver;
    for (int page = 1; page <= 6; ++page) {
        auto worker = std::make_shared<PDFRenderWorker>(&document, page, 0.5);
        // The receiver as context makes the call queued, since the signal is emitted on a pool
        // thread; the slot then runs here once events are processed.
        QObject::connect(worker->signals, &PDFRenderSignals::render_finished, &receiver,
                         [&pages, &receiver](const QImage &image, int page) {
                             QCOMPARE(QThread::currentThread(), receiver.thread());
                             QCOMPARE(image.size(), QSize(459, 594));
                             pages << page;
                         });
        PDFRenderWorker::start_on(pool, worker);
        // Only the pool keeps the task alive from here on.
    }
    // Waits for the tasks only. Their queued deliveries arrive when the following QTRY_COMPARE
    // runs the event loop.
    QVERIFY(pool.waitForDone(-1));
    QTRY_COMPARE(pages.size(), 6);
    // Two threads finish in no fixed order, so only the set of pages is compared; a page missing
    // or delivered twice still shows.
    std::sort(pages.begin(), pages.end());
    QCOMPARE(pages, (QList<int>{1, 2, 3, 4, 5, 6}));
}

void TestRenderWorker::cancelWhileRasterising()
{
    if (!_engines)
        QSKIP("Engine modules are not built");
    useEngineMode(EngineMode::Full);
    FixtureOptions heavy;
    heavy.busy_operations = 3000; // seconds of rasterising at zoom 4
    PDFDocument document;
    QVERIFY(document.load(writePdf(path(QStringLiteral("heavy.pdf")), heavy)));

    QThreadPool pool;
    auto worker = std::make_shared<PDFRenderWorker>(&document, 1, 4.0);
    std::atomic<int> delivered{0};
    // A direct connection counts on the pool thread at the moment of emission, so no delivery can
    // hide in an event queue; this is why the counter is atomic.
    QObject::connect(worker->signals, &PDFRenderSignals::render_finished, worker->signals,
                     [&delivered] { ++delivered; }, Qt::DirectConnection);

    StdoutCapture capture;
    PDFRenderWorker::start_on(pool, worker);
    bool inside = false;
    // Polls until the engine lock is taken, the sign that the worker is inside the engine. A
    // delivery or an idle pool also ends the loop, so a page that renders too quickly leads to the
    // skip below and not to an endless wait.
    while (!inside && delivered == 0 && pool.activeThreadCount() > 0) {
        inside = !document.engineLock().tryLock();
        // The probe got the lock itself and must give it back, or the worker could never enter the
        // engine.
        if (!inside)
            document.engineLock().unlock();
        QThread::yieldCurrentThread();
    }
    if (!inside)
        QSKIP("The page rendered before the test could cancel it");

    worker->cancel();
    QVERIFY(pool.waitForDone(-1));
    QCoreApplication::processEvents();

    QCOMPARE(delivered.load(), 0);
    // Cancelling is not a failure: no error line may appear for it.
    QCOMPARE(capture.logLines(), QStringList());
    QVERIFY(document.engineDocument()); // the document itself stays usable
}

// A cancel must stop the engine step itself, not only the delivery: the
// scripted page returns only once its cookie is aborted.
void TestRenderWorker::cancelAbortsTheRasterisationInProgress()
{
    ScriptedEngine engine;
    engine.script().pages = 1;
    engine.script().held_pages = {1};
    settle_facilities(Facilities{&engine, nullptr, false, false});
    PDFDocument document;
    QVERIFY(document.load(writePdf(path(QStringLiteral("held.pdf")))));

    QThreadPool pool;
    auto worker = std::make_shared<PDFRenderWorker>(&document, 1);
    std::atomic<int> delivered{0};
    QObject::connect(worker->signals, &PDFRenderSignals::render_finished, worker->signals,
                     [&delivered] { ++delivered; }, Qt::DirectConnection);
    StdoutCapture capture;
    PDFRenderWorker::start_on(pool, worker);
    // The argument counts held renders and is not a page number. Cancelling before this point
    // could stop the task before it reaches the engine, which cancelledBeforeStart already covers.
    QVERIFY(engine.waitForHeld(1));

    worker->cancel();
    QVERIFY(pool.waitForDone(-1));
    QCoreApplication::processEvents();

    QCOMPARE(engine.script().aborted_renders, 1);
    // Shows that the abort ended the render, not the script's own time limit.
    QCOMPARE(engine.script().timed_out_renders, 0);
    QCOMPARE(delivered.load(), 0);
    QCOMPARE(capture.logLines(), QStringList());
    // The document is closed and the test's reference to the worker dropped before the count, so
    // that neither can still keep a cookie alive.
    document.close();
    worker.reset();
    QCOMPARE(engine.script().live_cookies.load(), 0);
}

void TestRenderWorker::signalsObjectIsReleased()
{
    useEngineMode(EngineMode::Virtual);
    PDFDocument document;
    auto worker = std::make_shared<PDFRenderWorker>(&document, 1);
    // A QPointer turns null when its object is deleted, so it can be checked after the worker is
    // gone.
    QPointer<PDFRenderSignals> signalsObject = worker->signals;
    worker.reset();
    // A deletion requested with deleteLater() waits for the event loop, and none is running here,
    // so it is carried out explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(signalsObject.isNull());
}

QTEST_MAIN(TestRenderWorker)
#include "tst_render_worker.moc"
