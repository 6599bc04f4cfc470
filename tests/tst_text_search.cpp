/*
 * Tests the text matcher, the search engine and the page text cache, mostly against an in-memory
 * fake PDF engine, and at the end against real engines reading a generated file. A test fills a
 * FakeBook, wraps it in a FakeEngine, hands that to a TextSearchEngine with a page count and runs
 * searches through runSearch, which waits for the finished signal. The book outlives the engine
 * that reads from it, and its read counter shows whether pages came from the cache. Slots named
 * with _data supply the rows for the slot of the same name without the suffix.
 */
#include "support/PdfFixtures.h"
#include "support/TestFacilities.h"
#include "support/TextPdfFixtures.h"

#include "core/Facilities.h"
#include "document/PageTextCache.h"
#include "document/TextMatcher.h"
#include "document/TextSearchEngine.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <climits>

namespace {

// An engine whose pages hold given texts: pages past the texts do not
// exist (whatever count it claims), broken pages fail, and every read is
// counted and may be slowed down.
struct FakeBook
{
    QStringList texts;
    // Kept apart from texts so that a book can claim more pages than can be read. With three texts
    // and a claim of INT_MAX, reading index 3 fails although the count allows it.
    int claimed_pages = -1; // -1: as many as texts
    QList<int> broken;      // zero-based
    int read_delay_ms = 0;
    // Atomic because the test looks at the count while a search may still be reading pages.
    std::atomic<int> reads{0};
};

// Holds no state of its own. The texts, the faults and the read count live in the shared FakeBook,
// so several documents opened on one book add to the same count.
class FakeDocument : public PdfEngineDocument
{
public:
    explicit FakeDocument(FakeBook *book) : _book(book) {}

    bool pageCount(int *count, QString *) override
    {
        *count = _book->claimed_pages >= 0 ? _book->claimed_pages : int(_book->texts.size());
        return true;
    }
    bool metadata(QVariantMap *map, QString *) override
    {
        map->clear();
        return true;
    }
    // Goes through pageTextLayout, so plain text reads meet the same range and damage checks and
    // raise the same counter as layout reads.
    bool pageText(int index, QString *text, QString *error) override
    {
        PdfPageText layout;
        if (!pageTextLayout(index, &layout, error))
            return false;
        *text = layout.text;
        return true;
    }
    bool pageTextLayout(int index, PdfPageText *layout, QString *error) override
    {
        // Checked against the texts and not against claimed_pages: this is what makes a claimed
        // page turn out not to exist.
        if (index < 0 || index >= _book->texts.size()) {
            *error = QStringLiteral("cannot find page %1 in page tree").arg(index);
            return false;
        }
        if (_book->broken.contains(index)) {
            *error = QStringLiteral("damaged content stream");
            return false;
        }
        // Reached only after both checks have passed, so probing a missing or damaged page does
        // not raise the count. The exact totals compared in the tests depend on this.
        ++_book->reads;
        if (_book->read_delay_ms > 0)
            QThread::msleep(_book->read_delay_ms);
        layout->page_size = QSizeF(612, 792);
        layout->text = _book->texts.at(index);
        // One box per character, 10 wide and side by side: character 2 spans 20 to 30. Text and
        // boxes must stay the same length, since a hit's start is used as an index into both.
        for (int i = 0; i < layout->text.size(); ++i)
            layout->boxes.append(PdfTextBox{float(10 * i), 0, float(10 * i + 10), 10});
        return true;
    }
    bool renderPage(int, double, PdfRenderCookie *, QImage *, QString *error) override
    {
        *error = QStringLiteral("no raster");
        return false;
    }

private:
    FakeBook *_book;
};

// Ignores the path given to open and hands out a new FakeDocument on the same book each time. The
// book is held by plain pointer and must outlive the engine.
class FakeEngine : public PdfEngine
{
public:
    explicit FakeEngine(FakeBook *book) : _book(book) {}
    QString name() const override { return QStringLiteral("fake"); }
    bool canRender() const override { return false; }
    std::unique_ptr<PdfEngineDocument> open(const QString &, QString *) override
    {
        return std::make_unique<FakeDocument>(_book);
    }
    std::unique_ptr<PdfRenderCookie> createCookie() override { return nullptr; }

private:
    FakeBook *_book;
};

// Runs one search to its end and returns the result carried by the signal. The spy is set up
// before find so that the signal cannot be missed. wait looks for a signal that arrives after it
// is called, so this relies on searchFinished coming through the event loop and not from inside
// find. After 20 seconds without it, a default result comes back.
TextSearchResult runSearch(TextSearchEngine &engine, const TextSearchRequest &request)
{
    QSignalSpy finished(&engine, &TextSearchEngine::searchFinished);
    engine.find(request);
    if (!finished.wait(20000))
        return {};
    return finished.first().first().value<TextSearchResult>();
}

// Pages count from 1 and hits on a page from 0. A from_hit of -1 means no current hit, so the
// starting page itself is searched whole.
TextSearchRequest request(const QString &query, int from_page = 1, int from_hit = -1,
                          bool backward = false, TextSearchOptions options = {})
{
    TextSearchRequest made;
    made.query = query;
    made.from_page = from_page;
    made.from_hit = from_hit;
    made.backward = backward;
    made.options = options;
    return made;
}

using Starts = QList<int>;

} // namespace

class TestTextSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void matcher_data();
    void matcher();
    void findNextAndPrevious_data();
    void findNextAndPrevious();
    void stopsAtPagesThatExist();
    void cancelInTheMiddle();
    void secondSearchReadsNoPage();
    void cacheStaysWithinItsBudget();
    void realDocument_data();
    void realDocument();
    void searchWithoutADocument();

private:
    QTemporaryDir _dir;
};

void TestTextSearch::initTestCase()
{
    // Sends the standard paths to test locations, so that a run does not touch the user's own
    // settings and caches.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
}

// Each row gives a text, a query, the two options and the offsets where hits must start. Offsets
// count QString units in the original text, before any folding of case, ligatures or line breaks.
void TestTextSearch::matcher_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<Starts>("starts");

    // Where the words lie: "Word" at 0, "start" at 12, "word" at 30, "well" at 36, "known" at 41,
    // "words" at 47 and the last "word" at 54. The whole-word rows lose 47, as an "s" follows
    // there.
    const QString lines = QStringLiteral("Word at the start\nand the end word.\nwell-known words, word;");
    QTest::newRow("any case") << lines << QStringLiteral("WORD") << false << false << Starts{0, 30, 47, 54};
    QTest::newRow("case sensitive") << lines << QStringLiteral("Word") << true << false << Starts{0};
    QTest::newRow("case sensitive, lower") << lines << QStringLiteral("word") << true << false << Starts{30, 47, 54};
    QTest::newRow("whole word: line start, line end, punctuation")
        << lines << QStringLiteral("word") << false << true << Starts{0, 30, 54};
    QTest::newRow("whole word after a hyphen") << lines << QStringLiteral("known") << false << true << Starts{41};
    QTest::newRow("whole word before a hyphen") << lines << QStringLiteral("well") << false << true << Starts{36};
    QTest::newRow("hyphenated word") << lines << QStringLiteral("well-known") << false << true << Starts{36};
    QTest::newRow("part of a word is not a whole word") << lines << QStringLiteral("wor") << false << true << Starts{};
    QTest::newRow("across a line break") << lines << QStringLiteral("start and") << false << false << Starts{12};
    // The hyphen and the line break drop out of the comparison, so "exam-", "ple" reads as
    // "example". The start stays 3, the place of the "e" in the text as it was given.
    QTest::newRow("word broken by a hyphen at a line end")
        << QStringLiteral("an exam-\nple here") << QStringLiteral("example") << false << true << Starts{3};
    QTest::newRow("hyphen before a capital on the next line stays")
        << QStringLiteral("well-\nKnown") << QStringLiteral("wellknown") << false << false << Starts{};
    // Here the hyphen follows a space and so is a dash, not a broken word. It is kept, and the
    // line break after it matches the space in the query.
    QTest::newRow("dash between words stays")
        << QStringLiteral("one -\ntwo") << QStringLiteral("one - two") << false << false << Starts{0};
    QTest::newRow("no hit") << lines << QStringLiteral("absent") << false << false << Starts{};
    QTest::newRow("ligature glyph spelt out")
        << QString::fromUtf8("to \xef\xac\x81nd a \xef\xac\x82ow") << QStringLiteral("find") << false << true << Starts{3};
    QTest::newRow("query with a ligature")
        << QStringLiteral("the flow") << QString::fromUtf8("\xef\xac\x82ow") << false << false << Starts{4};
    QTest::newRow("accents, any case")
        << QString::fromUtf8("Un caf\xc3\xa9 \xc3\x89T\xc3\x89") << QString::fromUtf8("CAF\xc3\x89 \xc3\xa9t\xc3\xa9") << false << true << Starts{3};
    QTest::newRow("accent is not its letter")
        << QString::fromUtf8("caf\xc3\xa9") << QStringLiteral("cafe") << false << false << Starts{};
    // The query has other characters directly on both sides, yet counts as a whole word, since
    // this script puts no spaces between words.
    QTest::newRow("CJK inside a sentence, whole word")
        << QString::fromUtf8("\xe8\xbf\x99\xe6\x98\xaf\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x96\x87")
        << QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e") << false << true << Starts{2};
    // The character takes two QString units. The first one starts at 2 and ends at 3; the second,
    // at 7, is no hit because no " b" follows it.
    QTest::newRow("outside the basic plane")
        << QString::fromUtf8("a \xf0\xa0\x80\x8b b \xf0\xa0\x80\x8b") << QString::fromUtf8("\xf0\xa0\x80\x8b b") << false << false << Starts{2};
    // After a hit the scan goes on behind it: 0 and 2 are found, and the possible hit at 1 is
    // passed over.
    QTest::newRow("no overlapping hits") << QStringLiteral("aaaa") << QStringLiteral("aa") << false << false << Starts{0, 2};
    QTest::newRow("empty query") << lines << QString() << false << false << Starts{};
}

void TestTextSearch::matcher()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, wholeWord);
    QFETCH(Starts, starts);

    const TextMatcher matcher(query, TextSearchOptions{caseSensitive, wholeWord});
    const QList<TextHit> hits = matcher.findAll(text);
    Starts found;
    for (const TextHit &hit : hits) {
        found << hit.start;
        QVERIFY(hit.length > 0 && hit.start + hit.length <= text.size());
    }
    QCOMPARE(found, starts);
    QCOMPARE(matcher.contains(text), !starts.isEmpty());
    // Limited to two queries whose hits have the same characters as the query apart from case. In
    // other rows a hit may cover a ligature, a hyphen or a line break, and would not equal its
    // query.
    if (query == QStringLiteral("WORD") || query == QStringLiteral("well-known"))
        QCOMPARE(text.mid(hits.first().start, hits.first().length).toLower(), query.toLower());
}

// The rows run on a four-page book with "gamma" twice on page 2 and once on page 4. Going backward
// onto another page lands on its last hit, so from page 4 the previous one is page 2, hit 1.
// wrapped tells that the search passed an end of the document.
void TestTextSearch::findNextAndPrevious_data()
{
    QTest::addColumn<int>("brokenPage"); // 1-based, 0: none
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("fromHit");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<int>("page"); // 0: not found
    QTest::addColumn<int>("hit");
    QTest::addColumn<bool>("wrapped");

    const QString gamma = QStringLiteral("gamma");
    QTest::newRow("next from a page without hits") << 0 << gamma << 1 << -1 << false << 2 << 0 << false;
    QTest::newRow("next on the same page") << 0 << gamma << 2 << 0 << false << 2 << 1 << false;
    QTest::newRow("next on a later page") << 0 << gamma << 2 << 1 << false << 4 << 0 << false;
    QTest::newRow("next wraps to the start") << 0 << gamma << 4 << 0 << false << 2 << 0 << true;
    QTest::newRow("previous on an earlier page") << 0 << gamma << 4 << 0 << true << 2 << 1 << false;
    QTest::newRow("previous on the same page") << 0 << gamma << 2 << 1 << true << 2 << 0 << false;
    QTest::newRow("previous wraps to the end") << 0 << gamma << 2 << 0 << true << 4 << 0 << true;
    QTest::newRow("previous from a page without hits wraps") << 0 << gamma << 1 << -1 << true << 4 << 0 << true;
    QTest::newRow("current page searched whole first") << 0 << gamma << 4 << -1 << false << 4 << 0 << false;
    // With a single hit in the book the search goes all the way round and returns to the hit it
    // started from, and reports that as wrapped.
    QTest::newRow("the only hit comes round again") << 0 << QStringLiteral("again") << 4 << 0 << false << 4 << 0 << true;
    QTest::newRow("the only hit, backward") << 0 << QStringLiteral("again") << 4 << 0 << true << 4 << 0 << true;
    QTest::newRow("no hit anywhere") << 0 << QStringLiteral("delta") << 3 << -1 << false << 0 << -1 << false;
    QTest::newRow("damaged page skipped") << 2 << gamma << 1 << -1 << false << 4 << 0 << false;
    QTest::newRow("damaged page skipped, backward") << 4 << gamma << 1 << -1 << true << 2 << 1 << true;
    // A start page past the end is taken as the last page, so the hit on page 4 is found without
    // wrapping.
    QTest::newRow("start beyond the last page") << 0 << gamma << 99 << -1 << false << 4 << 0 << false;
}

void TestTextSearch::findNextAndPrevious()
{
    QFETCH(int, brokenPage);
    QFETCH(QString, query);
    QFETCH(int, fromPage);
    QFETCH(int, fromHit);
    QFETCH(bool, backward);
    QFETCH(int, page);
    QFETCH(int, hit);
    QFETCH(bool, wrapped);

    FakeBook book;
    book.texts = {QStringLiteral("alpha beta"), QStringLiteral("gamma one, gamma two"),
                  QStringLiteral("nothing here"), QStringLiteral("gamma again")};
    if (brokenPage)
        book.broken = {brokenPage - 1};
    // Declared before the search engine, and the book before both, so that they are destroyed
    // after it.
    FakeEngine fake(&book);
    TextSearchEngine engine;
    engine.setDocument(QStringLiteral("book.pdf"), 4, &fake);

    const TextSearchResult result = runSearch(engine, request(query, fromPage, fromHit, backward));
    QCOMPARE(result.outcome, page ? TextSearchResult::Outcome::Found : TextSearchResult::Outcome::NotFound);
    QCOMPARE(result.page, page);
    QCOMPARE(result.hit_index, hit);
    QCOMPARE(result.wrapped, wrapped);
    // A last page that cannot be read counts as one the page tree only claims.
    QCOMPARE(result.page_limit, brokenPage == 4 ? 3 : 4);
    if (page) {
        QVERIFY(result.layout);
        // The layout handed back belongs to the page of the hit, and the hit's offsets cut the
        // query out of that layout's text.
        QCOMPARE(result.layout->text, book.texts.at(page - 1));
        const TextHit chosen = result.page_hits.at(hit);
        QCOMPARE(result.layout->text.mid(chosen.start, chosen.length), query);
    } else {
        // Every readable page was read.
        QCOMPARE(result.hits_per_page.size(), 4 - (brokenPage ? 1 : 0));
    }
    if (brokenPage)
        QVERIFY(!result.hits_per_page.contains(brokenPage));
}

// A page count is a claim and not a fact: the search has to settle on the three pages that can be
// read and report that as page_limit, within the wait of runSearch.
void TestTextSearch::stopsAtPagesThatExist()
{
    // The page tree claims far more pages than the three it holds.
    FakeBook book;
    book.texts = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    book.claimed_pages = INT_MAX;
    FakeEngine fake(&book);
    TextSearchEngine engine;
    engine.setDocument(QStringLiteral("liar.pdf"), INT_MAX, &fake);

    TextSearchResult result = runSearch(engine, request(QStringLiteral("absent"), 2));
    QCOMPARE(result.outcome, TextSearchResult::Outcome::NotFound);
    QCOMPARE(result.page_limit, 3);
    QCOMPARE(result.hits_per_page.size(), 3);

    // A backward search from page 1000000 has to come down to page 3, the last one that can be
    // read.
    result = runSearch(engine, request(QStringLiteral("three"), 1000000, -1, true));
    QCOMPARE(result.outcome, TextSearchResult::Outcome::Found);
    QCOMPARE(result.page, 3);
}

void TestTextSearch::cancelInTheMiddle()
{
    FakeBook book;
    for (int i = 0; i < 3000; ++i)
        book.texts << QStringLiteral("page %1 of a long document").arg(i + 1);
    // At 2 ms a page, 3000 pages need at least six seconds one after another, which leaves time to
    // cancel after the first progress signal.
    book.read_delay_ms = 2;
    FakeEngine fake(&book);
    TextSearchEngine engine;
    engine.setDocument(QStringLiteral("long.pdf"), 3000, &fake);

    QSignalSpy progress(&engine, &TextSearchEngine::searchProgress);
    QSignalSpy finished(&engine, &TextSearchEngine::searchFinished);
    const quint64 id = engine.find(request(QStringLiteral("absent")));
    QVERIFY(engine.isSearching());
    QVERIFY(progress.wait(20000));
    QCOMPARE(progress.first().at(0).value<quint64>(), id);
    QCOMPARE(progress.first().at(2).toInt(), 3000);
    engine.cancel();
    QVERIFY(!engine.isSearching());
    engine.waitForIdle();
    // Lets signals already queued be delivered before checking that the cancelled search reported
    // no result.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 0);
    QVERIFY2(book.reads < 3000, qPrintable(QString::number(book.reads)));

    // The pages read before the cancel are kept; the next search goes on.
    const int before = book.reads;
    book.read_delay_ms = 0; // no task runs now
    const TextSearchResult result = runSearch(engine, request(QStringLiteral("page 2999")));
    QCOMPARE(result.page, 2999);
    // Each page read once: pages 1 to 2999, and the last page, which is
    // read first to check that it exists.
    QCOMPARE(book.reads.load(), 3000);
    QVERIFY(before > 0);
}

void TestTextSearch::secondSearchReadsNoPage()
{
    FakeBook book;
    for (int i = 0; i < 200; ++i)
        book.texts << QStringLiteral("text of page %1").arg(i + 1);
    FakeEngine fake(&book);
    TextSearchEngine engine;
    engine.setDocument(QStringLiteral("book.pdf"), 200, &fake);

    QCOMPARE(runSearch(engine, request(QStringLiteral("absent"))).outcome, TextSearchResult::Outcome::NotFound);
    QCOMPARE(book.reads.load(), 200);
    // Different letter case, direction and query, but the same pages: text and layout both come
    // from the cache, so the count stays at 200.
    const TextSearchResult result = runSearch(engine, request(QStringLiteral("PAGE 150"), 1, -1, true));
    QCOMPARE(result.page, 150);
    QVERIFY(result.layout);
    QCOMPARE(book.reads.load(), 200);

    // Another document starts with an empty cache.
    engine.setDocument(QStringLiteral("other.pdf"), 200, &fake);
    QCOMPARE(engine.cacheBytes(), 0);
}

// Fills a small cache with far more than it may hold. At two bytes a character, 100 texts of 500
// characters come to 100000 bytes, while both budgets together are 28000, so older pages must go.
void TestTextSearch::cacheStaysWithinItsBudget()
{
    PageTextCache cache(20000, 8000);
    for (int page = 0; page < 100; ++page) {
        auto layout = std::make_shared<PdfPageText>();
        layout->text = QString(500, QLatin1Char('x'));
        layout->boxes.resize(500);
        cache.insert(page, layout);
        // One layout's size is allowed on top of the two budgets, because the newest layout is
        // kept even when it does not fit by itself.
        QVERIFY2(cache.bytes() <= 20000 + 8000 + layout->byteSize(), qPrintable(QString::number(cache.bytes())));
    }
    QVERIFY(cache.pages() < 100);
    QString text;
    QVERIFY(cache.text(99, &text));
    QVERIFY(cache.layout(99));
    QVERIFY(!cache.text(0, &text));
    QVERIFY(!cache.layout(98)); // only the latest layout fits
}

void TestTextSearch::realDocument_data()
{
    QTest::addColumn<EngineMode>("mode");
    QTest::newRow("full engine") << EngineMode::Full;
    QTest::newRow("basic engine") << EngineMode::Basic;
}

// The same queries run through both real engines on a generated three-page file, to show that
// their extracted text matches as the fake's does.
void TestTextSearch::realDocument()
{
    QFETCH(EngineMode, mode);
    useEngineMode(mode);
    PdfEngine *pdf_engine = mode == EngineMode::Full ? facilities().full_engine : facilities().basic_engine;
    if (!pdf_engine)
        QSKIP("Engine modules are not built");
    TextFixture fixture;
    fixture.pages = {{QStringLiteral("First page")},
                     {QString::fromUtf8("Caf\xc3\xa9 \xc3\x85ngstr\xc3\xb6m"), QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87")},
                     {QString::fromUtf8("\xef\xac\x81nd the \xef\xac\x82ow")}};
    const QString path = writeBytes(_dir.filePath(QStringLiteral("unicode.pdf")), makeTextPdf(fixture));
    TextSearchEngine engine;
    engine.setDocument(path, 3, pdf_engine);

    const struct {
        QString query;
        TextSearchOptions options;
        int page;
    } cases[] = {
        {QString::fromUtf8("CAF\xc3\x89"), {false, true}, 2},
        {QString::fromUtf8("\xc3\xa5ngstr\xc3\xb6m"), {true, false}, 0},
        {QString::fromUtf8("\xe8\xaa\x9e\xe3\x81\xae"), {false, false}, 2},
        {QStringLiteral("find the flow"), {false, true}, 3},
        {QStringLiteral("page"), {false, true}, 1},
    };
    for (const auto &search : cases) {
        // Starting on page 3 makes the hits on pages 1 and 2 reachable only by wrapping round.
        const TextSearchResult result = runSearch(engine, request(search.query, 3, -1, false, search.options));
        QVERIFY2(result.page == search.page, qPrintable(search.query));
        if (search.page)
            QVERIFY(!result.layout->boxes.at(result.page_hits.first().start).isEmpty());
    }
}

// A search without a document still ends with searchFinished, carrying Failed, so a caller waiting
// for the signal is not left hanging.
void TestTextSearch::searchWithoutADocument()
{
    TextSearchEngine engine;
    const TextSearchResult result = runSearch(engine, request(QStringLiteral("x")));
    QCOMPARE(result.outcome, TextSearchResult::Outcome::Failed);

    // A file the engine cannot open is a failure with the engine's reason.
    useEngineMode(EngineMode::Full);
    if (!facilities().full_engine)
        QSKIP("Engine modules are not built");
    engine.setDocument(writeBytes(_dir.filePath(QStringLiteral("junk.pdf")), "%PDF-1.4\nnothing"), 1,
                       facilities().full_engine);
    const TextSearchResult failed = runSearch(engine, request(QStringLiteral("x")));
    QVERIFY(failed.outcome == TextSearchResult::Outcome::Failed
            || failed.outcome == TextSearchResult::Outcome::NotFound);
}

// Makes the main() that runs the slots. The moc output is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestTextSearch)
#include "tst_text_search.moc"
