/*
 * Exercises the two PDF engines, MuPDF (full) and poppler (basic), first directly and then through
 * PDFDocument and its render workers, on sound and on damaged files. Tests write generated PDF
 * bytes into one temporary directory, open them, and compare page counts, text, pixels and error
 * messages. The damaged content comes from damaged(), whose kind names are repeated in several
 * tables and must match it. The engine mode is shared by the whole process, so engineFor sets it
 * anew before handing out an engine. If either engine is missing, initTestCase skips the entire
 * run.
 */
#include "support/ObjectPdf.h"
#include "support/PdfFixtures.h"
#include "support/TextPdfFixtures.h"
#include "support/StdoutCapture.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"
#include "core/PdfEngine.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <climits>
#include <thread>

namespace {
// Set while statics are initialised, before QTEST_MAIN creates the application, because Qt picks
// its platform plugin at that moment. The tests then need no display. The variable exists just to
// run the lambda.
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

enum class Engine { Full, Basic };

// Returns the engine, or null if it is not available, which initTestCase checks once for all
// tests.
PdfEngine *engineFor(Engine engine)
{
    // Full mode is set on every call because damagedFilesInEveryMode changes the mode and leaves
    // it changed. Both engines are then looked up under the same mode.
    useEngineMode(EngineMode::Full);
    return engine == Engine::Full ? facilities().full_engine : facilities().basic_engine;
}

// Spelled as UTF-8 bytes, so the encoding of the source file does not matter. It holds two-byte
// and three-byte sequences, so a title read with a single-byte encoding would not compare equal.
const QString NON_ASCII_TITLE = QString::fromUtf8("Caf\xc3\xa9 \xe2\x80\x93 \xe6\x97\xa5\xe6\x9c\xac");

// Builds the file content for a named kind of damage. The first kinds cut or alter the bytes of a
// sound three-page file or replace them outright; the later ones write a two-page file with one
// unusual setting. A name that matches nothing falls through to a sound two-page file, so a
// misspelt kind would test no damage at all.
QByteArray damaged(const char *kind)
{
    FixtureOptions options;
    options.pages = 3;
    const QByteArray good = makePdf(options);
    const QByteArray name(kind);
    if (name == "truncated to half")
        return good.left(good.size() / 2);
    if (name == "trailer cut off")
        return truncatedPdf(options, 60);
    if (name == "header only")
        return "%PDF-1.4\n";
    if (name == "cross-reference table defaced") {
        QByteArray bytes = good;
        // The replacements have the same length as the keywords, so the objects stay at their
        // offsets and just the way to the table is lost.
        return bytes.replace("xref", "xxxx").replace("startxref", "startxxxx");
    }
    if (name == "noise after the header") {
        QByteArray bytes = "%PDF-1.7\n";
        // A fixed seed gives the same noise on every run, so a failure can be repeated. The
        // unsigned 32-bit state wraps around by definition.
        quint32 state = 12345;
        for (int i = 0; i < 20000; ++i) {
            state = state * 1103515245u + 12345u;
            // Takes the top byte of the state, since the low bits of such a generator repeat after
            // short cycles.
            bytes.append(char(state >> 24));
        }
        return bytes;
    }
    FixtureOptions hostile;
    hostile.pages = 2;
    if (name == "lying count")
        hostile.count_text = "1000000";
    else if (name == "largest count")
        hostile.count_text = "2147483647";
    else if (name == "negative count")
        hostile.count_text = "-5";
    else if (name == "count is not a number")
        hostile.count_text = "(many)";
    else if (name == "page tree loop")
        hostile.kids_loop = true;
    else if (name == "encrypted")
        hostile.user_password = QStringLiteral("secret");
    else if (name == "no pages")
        hostile.pages = 0;
    else if (name == "enormous page")
        hostile.width = hostile.height = 14400000;
    return makePdf(hostile);
}

// Names understood by damaged(), for the console test. hostileFiles_data keeps its own list with
// the expected counts, so a new kind has to be added in both places.
const char *const DAMAGED_KINDS[] = {
    "truncated to half", "trailer cut off",   "header only",   "cross-reference table defaced",
    "noise after the header", "lying count",  "largest count", "negative count",
    "count is not a number", "page tree loop", "encrypted",    "no pages",
    "enormous page",
};
} // namespace

class TestEngines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void mupdfReadsDocument();
    void pageReadAheadDrawsTheSamePage();
    void largeRastersAreWholeImages();
    void popplerReadsDocument();
    void hostileFiles_data();
    void hostileFiles();
    void engineChatterStaysOffTheConsole_data();
    void engineChatterStaysOffTheConsole();
    void abortedCookieStopsRendering();
    void documentMovesBetweenThreads();
    void documentsRenderInParallel();
    void damagedFilesInEveryMode_data();
    void damagedFilesInEveryMode();
    void pageTextLayout_data();
    void pageTextLayout();
    void pageLayoutOfTheCatalogue_data();
    void pageLayoutOfTheCatalogue();

private:
    QString path(const QString &name) const { return _dir.filePath(name); }
    // Created with the test object and removed with it. Data rows reuse file names, so each row
    // overwrites the file of the row before.
    QTemporaryDir _dir;
};

void TestEngines::initTestCase()
{
    // Sends Qt's standard locations to test directories, away from the user's own settings and
    // data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    // A skip in initTestCase skips all the tests, so the others can use the engines without
    // checking for null.
    if (!engineFor(Engine::Full) || !engineFor(Engine::Basic))
        QSKIP("Engine modules are not built");
}

void TestEngines::mupdfReadsDocument()
{
    FixtureOptions options;
    options.pages = 3;
    options.title = NON_ASCII_TITLE;
    // Parentheses delimit strings in PDF syntax, so this name shows that they survive being
    // written and read.
    options.author = QStringLiteral("Jane (J.) Roe");
    options.producer = QStringLiteral("Fixture writer");
    // Two texts for three pages: the third page falls back to the writer's own text, "Page 3",
    // which is checked below.
    options.page_texts = {QStringLiteral("First"), QStringLiteral("Second page text")};
    QString error;
    auto document = engineFor(Engine::Full)->open(writePdf(path(QStringLiteral("m.pdf")), options), &error);
    QVERIFY2(document, qPrintable(error));

    int pages = 0;
    QVERIFY(document->pageCount(&pages, &error));
    QCOMPARE(pages, 3);
    QVariantMap metadata;
    QVERIFY(document->metadata(&metadata, &error));
    QCOMPARE(metadata.value(QStringLiteral("title")).toString(), NON_ASCII_TITLE);
    QCOMPARE(metadata.value(QStringLiteral("author")).toString(), QStringLiteral("Jane (J.) Roe"));
    QCOMPARE(metadata.value(QStringLiteral("producer")).toString(), QStringLiteral("Fixture writer"));
    QCOMPARE(metadata.value(QStringLiteral("format")).toString(), QStringLiteral("PDF 1.4"));
    // No subject was set, so its key must be absent, not present with an empty value.
    QVERIFY(!metadata.contains(QStringLiteral("subject")));

    QString text;
    QVERIFY(document->pageText(1, &text, &error));
    QCOMPARE(text.simplified(), QStringLiteral("Second page text"));
    QVERIFY(document->pageText(2, &text, &error));
    QCOMPARE(text.simplified(), QStringLiteral("Page 3"));
    // Indexes start at 0 and messages count from 1: index 3 is just past the end and is reported
    // as page 4.
    QVERIFY(!document->pageText(3, &text, &error));
    QCOMPARE(error, QStringLiteral("Page 4 does not exist (page count: 3)"));

    QImage image;
    QVERIFY(document->renderPage(0, 1.0, nullptr, &image, &error));
    // At scale 1.0 a point becomes a pixel, so the raster has the page's size of 612 by 792.
    QCOMPARE(image.size(), QSize(612, 792));
    QCOMPARE(image.format(), QImage::Format_RGB888);
    QVERIFY(!document->renderPage(-1, 1.0, nullptr, &image, &error));
    QVERIFY(!document->renderPage(0, 0.0, nullptr, &image, &error));
}

// A page read ahead of its render is drawn as it would have been without;
// reading one page ahead changes nothing for the others.
void TestEngines::pageReadAheadDrawsTheSamePage()
{
    FixtureOptions options;
    options.pages = 3;
    options.page_texts = {QStringLiteral("First page"), QStringLiteral("Second page")};
    const QString file = writePdf(path(QStringLiteral("ahead.pdf")), options);
    QString error;
    // The same file is opened twice, so that one document can read ahead while the other serves as
    // the reference.
    auto plain = engineFor(Engine::Full)->open(file, &error);
    auto ahead = engineFor(Engine::Full)->open(file, &error);
    QVERIFY2(plain && ahead, qPrintable(error));
    // Gives a null image when rendering fails and leaves the message in the shared `error`, which
    // the last check of this test reads.
    const auto render = [&error](PdfEngineDocument &document, int index) {
        QImage image;
        if (!document.renderPage(index, 1.37, nullptr, &image, &error))
            return QImage();
        return image;
    };

    ahead->readPageAhead(0);
    const QImage first = render(*ahead, 0);
    // Needed before the comparison: two failed renders would both be null images and compare
    // equal.
    QVERIFY(!first.isNull());
    QCOMPARE(first, render(*plain, 0));
    // Read ahead, then another page rendered first.
    ahead->readPageAhead(0);
    QCOMPARE(render(*ahead, 1), render(*plain, 1));
    QCOMPARE(render(*ahead, 0), first);
    // A page that does not exist is refused as before.
    ahead->readPageAhead(7);
    QVERIFY(render(*ahead, 7).isNull());
    QCOMPARE(error, QStringLiteral("Page 8 does not exist (page count: 3)"));
}

// Rasters of several megabytes get memory of their own: each is a whole,
// independent image that outlives the document, and it shows the same page
// as a small raster does.
void TestEngines::largeRastersAreWholeImages()
{
    FixtureOptions options;
    options.page_texts = {QStringLiteral("Large raster, WWW MMM ### ===")};
    // An odd width, so that the large raster's rows are padded.
    options.width = 613;
    QString error;
    auto document = engineFor(Engine::Full)->open(writePdf(path(QStringLiteral("large.pdf")), options), &error);
    QVERIFY2(document, qPrintable(error));
    QImage small;
    QImage large;
    QVERIFY(document->renderPage(0, 1.0, nullptr, &small, &error));
    QVERIFY(document->renderPage(0, 2.0, nullptr, &large, &error));
    // Closing the document first means that every check below reads pixels which must not depend
    // on it any more.
    document.reset();

    QCOMPARE(large.format(), QImage::Format_RGB888);
    QCOMPARE(large.size(), small.size() * 2);
    // 613 points at scale 2 make 1226 pixels, which leaves 2 when divided by 4. A row has 3678
    // bytes of colour and is padded to 3680, as the stride check expects.
    QVERIFY(large.width() % 4 != 0);
    // Makes sure that the image really counts as large: 1226 by 1584 pixels of 3 bytes are 5825952
    // bytes, above the 4194304 compared with here.
    QVERIFY(qsizetype(large.width()) * large.height() * 3 > 4 * 1024 * 1024);
    QCOMPARE(large.bytesPerLine(), (qsizetype(large.width()) * 3 + 3) / 4 * 4);
    // Its last pixel is white page, readable after the document is gone.
    QCOMPARE(large.pixelColor(large.width() - 1, large.height() - 1), QColor(Qt::white));
    // A copy that is changed leaves the image alone.
    QImage copy = large;
    // QImage copies share their pixels until one is written to. This write has to detach the copy,
    // also when the pixels lie in memory that the engine supplied.
    copy.setPixelColor(large.width() - 1, large.height() - 1, Qt::black);
    QCOMPARE(large.pixelColor(large.width() - 1, large.height() - 1), QColor(Qt::white));

    // Each 2 x 2 block of the large raster averages to the small raster's
    // pixel, give or take the smoothing of the glyphs' edges. (Read byte by
    // byte: Qt converts large images on threads of its own.)
    const auto level = [](const QImage &image, int x, int y) {
        // Three bytes per pixel holds for Format_RGB888. The result is the plain mean of the three
        // channels, from 0 to 255.
        const uchar *pixel = image.constScanLine(y) + 3 * x;
        return (pixel[0] + pixel[1] + pixel[2]) / 3;
    };
    qint64 difference = 0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            // Pixel (x, y) of the small raster covers columns 2x and 2x + 1 and rows 2y and 2y + 1
            // of the large one. Levels 255, 255, 0 and 0 add up to 510, which makes 127 after the
            // division; against a small pixel of 128 that counts as a difference of 1.
            const int block = level(large, 2 * x, 2 * y) + level(large, 2 * x + 1, 2 * y)
                              + level(large, 2 * x, 2 * y + 1) + level(large, 2 * x + 1, 2 * y + 1);
            difference += std::abs(block / 4 - level(small, x, y));
        }
    }
    const double mean = double(difference) / (qint64(small.width()) * small.height());
    // The limit is on the mean over the whole page, so smoothed edges may differ a good deal while
    // a shifted or garbled raster would exceed it.
    QVERIFY2(mean < 2.0, qPrintable(QStringLiteral("mean difference %1").arg(mean)));
}

void TestEngines::popplerReadsDocument()
{
    FixtureOptions options;
    options.pages = 2;
    options.title = NON_ASCII_TITLE;
    options.subject = QStringLiteral("Budget");
    options.page_texts = {QStringLiteral("Alpha beta")};
    QString error;
    auto document = engineFor(Engine::Basic)->open(writePdf(path(QStringLiteral("p.pdf")), options), &error);
    QVERIFY2(document, qPrintable(error));

    int pages = 0;
    QVERIFY(document->pageCount(&pages, &error));
    QCOMPARE(pages, 2);
    QVariantMap metadata;
    QVERIFY(document->metadata(&metadata, &error));
    // The whole map is compared, so an extra entry would fail as well. The keys are capitalised
    // here, unlike the lower-case ones that the full engine gives.
    QCOMPARE(metadata, (QVariantMap{{"Title", NON_ASCII_TITLE}, {"Subject", "Budget"}}));

    QString text;
    QVERIFY(document->pageText(0, &text, &error));
    QCOMPARE(text.simplified(), QStringLiteral("Alpha beta"));
    QVERIFY(!document->pageText(2, &text, &error));

    QImage image;
    // The basic engine is for text and metadata. A render must fail with a message, and canRender
    // must say so beforehand.
    QVERIFY(!document->renderPage(0, 1.5, nullptr, &image, &error));
    QCOMPARE(error, QStringLiteral("Rendering not supported by the basic engine"));
    QVERIFY(!engineFor(Engine::Basic)->canRender());
}

void TestEngines::hostileFiles_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("pages"); // -1: does not open; -2: opens, any count

    // The engines recover from damage differently, so every kind has a count for each. The file
    // cut in half still gives MuPDF its 3 pages, while poppler refuses it. A claimed count of
    // 1000000 is passed on by MuPDF although the file has two pages, so a count is no proof that a
    // page can be read.
    const QList<std::tuple<const char *, int, int>> expected = {
        // kind, MuPDF's count, poppler's count
        {"truncated to half", 3, -1},
        {"trailer cut off", 3, 3},
        {"header only", -1, -1},
        {"cross-reference table defaced", 3, -2},
        {"noise after the header", -1, -1},
        {"lying count", 1000000, -2},
        {"largest count", INT_MAX, -2},
        {"negative count", 0, 0},
        {"count is not a number", 0, -2},
        {"page tree loop", 2, -2},
        {"encrypted", 2, -1},
        {"no pages", 0, 0},
        {"enormous page", 2, 2},
    };
    // Each kind makes two rows, one per engine, with the same bytes and its own expected count.
    for (const auto &[kind, full, basic] : expected) {
        QTest::addRow("MuPDF, %s", kind) << Engine::Full << damaged(kind) << full;
        QTest::addRow("poppler, %s", kind) << Engine::Basic << damaged(kind) << basic;
    }
}

void TestEngines::hostileFiles()
{
    QFETCH(Engine, engine);
    QFETCH(QByteArray, content);
    QFETCH(int, pages);

    QString error;
    auto document = engineFor(engine)->open(writeBytes(path(QStringLiteral("hostile.pdf")), content), &error);
    // -1 allows two outcomes: no document at all, or one that opens locked. The locked case is
    // tested first because it does return a document, which the next branch would reject.
    if (pages == -1 && document && document->isLocked()) {
        // Opened locked: nothing is read from it until it is unlocked.
        int count = 0;
        QVERIFY(!document->pageCount(&count, &error));
        QCOMPARE(error, QStringLiteral("The document is password protected"));
        QVERIFY(!document->unlock(QStringLiteral("wrong")));
        return;
    }
    if (pages == -1) {
        QVERIFY(!document);
        QVERIFY(!error.isEmpty());
        return;
    }
    QVERIFY2(document, qPrintable(error));
    int count = -1;
    QVERIFY(document->pageCount(&count, &error));
    QVERIFY(count >= 0);
    // With -2 any count passes that is not negative, as checked just before.
    if (pages >= 0)
        QCOMPARE(count, pages);
    QVariantMap metadata;
    QVERIFY(document->metadata(&metadata, &error));

    // Every page operation either works or reports why; none may crash or
    // allocate per counted page.
    for (int index : {0, 1, count - 1, count, INT_MAX}) {
        QString text;
        // Cleared before each operation, so that a message found afterwards comes from this call
        // and not from an earlier one.
        error.clear();
        if (!document->pageText(index, &text, &error))
            QVERIFY(!error.isEmpty());
        QImage image;
        error.clear();
        // Reading ahead reports nothing itself. Called with the same index, valid or not, it must
        // leave the following render able to succeed or to explain its failure.
        document->readPageAhead(index);
        if (document->renderPage(index, 1.5, nullptr, &image, &error))
            QVERIFY(!image.isNull());
        else
            QVERIFY(!error.isEmpty());
        PdfPageText layout;
        error.clear();
        // Text and boxes run in parallel: the box at a position belongs to the character at that
        // position, so their sizes must agree.
        if (document->pageTextLayout(index, &layout, &error))
            QCOMPARE(layout.boxes.size(), layout.text.size());
        else
            QVERIFY(!error.isEmpty());
    }
}

void TestEngines::pageTextLayout_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("rotate");
    QTest::newRow("full engine") << Engine::Full << 0;
    QTest::newRow("full engine, page turned 90") << Engine::Full << 90;
    QTest::newRow("basic engine") << Engine::Basic << 0;
}

void TestEngines::pageTextLayout()
{
    QFETCH(Engine, engine);
    QFETCH(int, rotate);
    const QString accented = QString::fromUtf8("Caf\xc3\xa9 na\xc3\xafve \xc3\x85ngstr\xc3\xb6m");
    const QString cjk = QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87");
    TextFixture fixture;
    // The third line is written with ligature characters, while the expected text spells them out
    // as separate letters. The layout thus has more characters than the line drawn on the page.
    fixture.pages = {{accented, cjk, QString::fromUtf8("\xef\xac\x81nd the \xef\xac\x82ow")}};
    fixture.rotate = rotate;
    QString error;
    auto document = engineFor(engine)->open(
        writeBytes(path(QStringLiteral("layout.pdf")), makeTextPdf(fixture)), &error);
    QVERIFY2(document, qPrintable(error));

    PdfPageText layout;
    QVERIFY2(document->pageTextLayout(0, &layout, &error), qPrintable(error));
    QCOMPARE(layout.boxes.size(), layout.text.size());
    // Lines are separated by newlines; skipping empty parts drops the piece after a final one.
    const QStringList lines = layout.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines, QStringList({accented, cjk, QStringLiteral("find the flow")}));
    // A quarter turn swaps width and height: the layout describes the page as it is displayed.
    QCOMPARE(layout.page_size, rotate == 90 ? QSizeF(792, 612) : QSizeF(612, 792));

    // The first character of each line sits at the left margin, on its
    // baseline; turned a quarter clockwise, the left margin is the top edge
    // and the lines run down the page, right to left.
    int index = 0;
    for (int line = 0; line < 3; ++line) {
        const QRectF box = layout.boxes.at(index).rect();
        const double baseline = TEXT_TOP + TEXT_LINE_STEP * line;
        if (rotate == 90) {
            // Turning clockwise moves a point x from the left and y from the top to 792 - y from
            // the left and x from the top. The margin is therefore compared with the top of the
            // box, and the baseline becomes 792 - baseline.
            QVERIFY2(qAbs(box.top() - TEXT_LEFT) < 2, qPrintable(QString::number(box.top())));
            QVERIFY(box.left() < 792 - baseline && box.right() > 792 - baseline - TEXT_SIZE);
        } else {
            QVERIFY2(qAbs(box.left() - TEXT_LEFT) < 2, qPrintable(QString::number(box.left())));
            // A ligature's glyph is shared by its letters.
            const double advance = line == 2 ? TEXT_ADVANCE / 2 : TEXT_ADVANCE;
            // On the ligature line the lower bound is half an advance, so a letter may have either
            // its share of the glyph or the whole of it.
            QVERIFY2(box.width() > advance - 1 && box.width() < TEXT_ADVANCE + 1,
                     qPrintable(QString::number(box.width())));
            // The box must reach down to the baseline, with one point of tolerance, and rise more
            // than half the text size above it.
            QVERIFY(box.bottom() > baseline - 1 && box.top() < baseline - TEXT_SIZE / 2);
        }
        // Moves to the first character of the next line. The newline has a box too, so a line of 5
        // characters advances the index by 6.
        index += int(lines[line].size()) + 1;
    }
}

void TestEngines::engineChatterStaysOffTheConsole_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::newRow("MuPDF") << Engine::Full;
    QTest::newRow("poppler") << Engine::Basic;
}

void TestEngines::engineChatterStaysOffTheConsole()
{
    QFETCH(Engine, engine);
    PdfEngine *pdfEngine = engineFor(engine);
    // Both streams are captured, as a library may complain on either one.
    StdoutCapture errors(stderr);
    StdoutCapture output(stdout);
    for (const char *kind : DAMAGED_KINDS) {
        QString error;
        // Whether the file opens, reads or renders does not matter here, so the results are
        // ignored. The calls are there to provoke messages.
        if (auto document = pdfEngine->open(writeBytes(path(QStringLiteral("noisy.pdf")), damaged(kind)), &error)) {
            QString text;
            document->pageText(0, &text, &error);
            QImage image;
            document->renderPage(0, 0.5, nullptr, &image, &error);
        }
    }
    const QString printed = output.text() + errors.text();
    QCOMPARE(printed, QString());
}

void TestEngines::abortedCookieStopsRendering()
{
    PdfEngine *engine = engineFor(Engine::Full);
    QString error;
    auto document = engine->open(writePdf(path(QStringLiteral("abort.pdf"))), &error);
    QVERIFY(document);
    auto cookie = engine->createCookie();
    QVERIFY(cookie);
    // Aborting before the render begins makes the outcome independent of timing: the render finds
    // the request already there.
    cookie->abort();
    cookie->abort(); // any number of times

    QImage image;
    QVERIFY(!document->renderPage(0, 1.0, cookie.get(), &image, &error));
    QCOMPARE(error, QStringLiteral("Rendering cancelled"));
    QVERIFY(image.isNull());
    // The basic engine does not render, so it has no cookie to offer.
    QVERIFY(!engineFor(Engine::Basic)->createCookie());
}

void TestEngines::documentMovesBetweenThreads()
{
    // Opened here, used on two other threads one after the other, closed here.
    FixtureOptions options;
    options.pages = 2;
    QString error;
    auto document = engineFor(Engine::Full)->open(writePdf(path(QStringLiteral("moving.pdf")), options), &error);
    QVERIFY(document);
    QSize sizes[2];
    QString texts[2];
    for (int i = 0; i < 2; ++i) {
        // Joined before the next one starts, so the document is used by one thread at a time. The
        // index is captured by value; the rest can be referred to because the thread ends within
        // this loop round.
        std::thread worker([&, i] {
            QImage image;
            QString message;
            // A failed render leaves the size invalid, which the comparisons after the loop report
            // on the main thread.
            if (document->renderPage(i, 0.5, nullptr, &image, &message))
                sizes[i] = image.size();
            document->pageText(i, &texts[i], &message);
        });
        worker.join();
    }
    // Half of 612 by 792, the page size in points, at scale 0.5.
    QCOMPARE(sizes[0], QSize(306, 396));
    QCOMPARE(sizes[1], QSize(306, 396));
    QCOMPARE(texts[1].simplified(), QStringLiteral("Page 2"));
    document.reset();
}

void TestEngines::documentsRenderInParallel()
{
    // Two documents may be used at the same time, each on its own thread.
    PdfEngine *engine = engineFor(Engine::Full);
    FixtureOptions options;
    options.pages = 4;
    options.busy_operations = 50;
    const QString file = writePdf(path(QStringLiteral("parallel.pdf")), options);
    // Both threads add to this counter, so it has to be atomic.
    std::atomic<int> rendered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            QString message;
            // Each thread opens a document of its own and shares just the engine and the file
            // name. One document must not be used by two threads at once.
            auto document = engine->open(file, &message);
            // If opening fails, the loop is skipped and the total falls short, so the failure
            // shows in the final count.
            for (int round = 0; document && round < 3; ++round)
                for (int page = 0; page < 4; ++page) {
                    QImage image;
                    if (document->renderPage(page, 0.5, nullptr, &image, &message))
                        ++rendered;
                }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // 2 threads times 3 rounds times 4 pages; a single failed render makes the total smaller.
    QCOMPARE(rendered.load(), 24);
}

void TestEngines::damagedFilesInEveryMode_data()
{
    QTest::addColumn<EngineMode>("mode");
    QTest::addColumn<QByteArray>("content");

    // Seven kinds in three modes make 21 rows. This list is shorter than DAMAGED_KINDS because the
    // engines themselves are tested on every kind elsewhere.
    for (const char *kind : {"truncated to half", "lying count", "page tree loop", "encrypted",
                             "no pages", "header only", "enormous page"}) {
        QTest::addRow("full engine, %s", kind) << EngineMode::Full << damaged(kind);
        QTest::addRow("basic engine, %s", kind) << EngineMode::Basic << damaged(kind);
        QTest::addRow("virtual mode, %s", kind) << EngineMode::Virtual << damaged(kind);
    }
}

void TestEngines::damagedFilesInEveryMode()
{
    QFETCH(EngineMode, mode);
    QFETCH(QByteArray, content);
    // Must come before the document is loaded, since the mode decides which engine, if any, reads
    // it.
    useEngineMode(mode);

    StdoutCapture capture;
    PDFDocument document;
    // Virtual mode has to load whatever it is given, so a refusal is accepted from the two engine
    // modes alone. A refusal must also leave a reason: a cancelled password prompt or an error
    // text.
    if (!document.load(writeBytes(path(QStringLiteral("damaged.pdf")), content))) {
        // An engine refuses a file with no readable first page; a locked one
        // waits for a password nobody gives here.
        QVERIFY(mode != EngineMode::Virtual);
        QVERIFY(document.loadCancelled() || !document.errorString().isEmpty());
        QVERIFY(!document.isLoaded());
        return;
    }
    // A loaded document has a first page to show, even when the file itself has none, so page 1
    // can be requested below in every row.
    QVERIFY(document.pageCount() >= 1);

    // The first and the last page each come back exactly once, as a page,
    // a placeholder or an error page.
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    // Lives on the main thread, so signals sent from the pool's threads are queued to it. That way
    // `delivered` is changed on the main thread alone and needs no lock.
    QObject receiver;
    QList<int> delivered;
    // In a one-page document both entries are page 1, and two deliveries are still expected.
    for (int page : {1, document.pageCount()}) {
        auto worker = std::make_shared<PDFRenderWorker>(&document, page);
        // The document learns of the worker before it starts, so it is on the document's list for
        // as long as it runs.
        document.add_worker(worker);
        QObject::connect(worker->signals, &PDFRenderSignals::render_finished, &receiver,
                         [&delivered](const QImage &image, int page) {
                             QVERIFY(!image.isNull());
                             delivered << page;
                         });
        PDFRenderWorker::start_on(pool, worker);
    }
    // Waits without a time limit for the pool to finish. The results are then still queued, and
    // the next line processes the events that deliver them.
    QVERIFY(pool.waitForDone(-1));
    QTRY_COMPARE(delivered.size(), 2);
    document.close();
    // Closing must leave no worker registered with the document.
    QCOMPARE(document.workerCount(), 0);
}

// Needed by the "layout" column below, and placed before its first use because a meta-type has to
// be declared ahead of that.
Q_DECLARE_METATYPE(PdfPageLayout)

void TestEngines::pageLayoutOfTheCatalogue_data()
{
    QTest::addColumn<QByteArray>("entry"); // in the catalogue
    QTest::addColumn<PdfPageLayout>("layout");
    // Each entry goes into the catalogue as it stands. Whatever is not one of the six known names
    // ends as Unknown: a missing entry, a name that does not exist, a string instead of a name, or
    // a reference to an object that is not there.
    QTest::newRow("none") << QByteArray() << PdfPageLayout::Unknown;
    QTest::newRow("SinglePage") << QByteArray("/PageLayout /SinglePage") << PdfPageLayout::SinglePage;
    QTest::newRow("OneColumn") << QByteArray("/PageLayout /OneColumn") << PdfPageLayout::OneColumn;
    QTest::newRow("TwoColumnLeft") << QByteArray("/PageLayout /TwoColumnLeft") << PdfPageLayout::TwoColumnLeft;
    QTest::newRow("TwoColumnRight") << QByteArray("/PageLayout /TwoColumnRight") << PdfPageLayout::TwoColumnRight;
    QTest::newRow("TwoPageLeft") << QByteArray("/PageLayout /TwoPageLeft") << PdfPageLayout::TwoPageLeft;
    QTest::newRow("TwoPageRight") << QByteArray("/PageLayout /TwoPageRight") << PdfPageLayout::TwoPageRight;
    // Object 4 is the bare name /TwoPageLeft, added last by the test, so the engine has to follow
    // the reference to find it.
    QTest::newRow("indirect") << QByteArray("/PageLayout 4 0 R") << PdfPageLayout::TwoPageLeft;
    QTest::newRow("unknown name") << QByteArray("/PageLayout /ThreeUp") << PdfPageLayout::Unknown;
    QTest::newRow("a string") << QByteArray("/PageLayout (TwoPageLeft)") << PdfPageLayout::Unknown;
    QTest::newRow("missing object") << QByteArray("/PageLayout 99 0 R") << PdfPageLayout::Unknown;
}

void TestEngines::pageLayoutOfTheCatalogue()
{
    QFETCH(QByteArray, entry);
    QFETCH(PdfPageLayout, layout);
    ObjectPdf pdf;
    // Objects are numbered in the order they are added: 1 the catalogue, 2 the page tree, 3 the
    // page, 4 the name. The references in these strings depend on that order, so a new object
    // belongs at the end.
    pdf.add("<< /Type /Catalog /Pages 2 0 R " + entry + " >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
    pdf.add("/TwoPageLeft");
    QFile file(path(QStringLiteral("layout.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pdf.bytes());
    // Closed before the engines open it, so that all bytes have reached the disk.
    file.close();
    QString error;
    auto document = engineFor(Engine::Full)->open(file.fileName(), &error);
    QVERIFY2(document, qPrintable(error));
    QCOMPARE(document->pageLayout(), layout);
    // The basic engine cannot tell.
    auto basic = engineFor(Engine::Basic)->open(file.fileName(), &error);
    QVERIFY2(basic, qPrintable(error));
    // Unknown is expected in every row, including those where the full engine reads a layout.
    QCOMPARE(basic->pageLayout(), PdfPageLayout::Unknown);
}

QTEST_MAIN(TestEngines)
#include "tst_engines.moc"
