/*
 * Builds small PDF files from fixture descriptions, opens them through the full and the basic
 * engine, and checks the outlines and page links that come back. A fixture is written into one
 * temporary directory shared by the whole run; the helpers outlineOf and linksOf then open the
 * file and hand back plain results. Outlines are flattened to text or counted, so a nested tree
 * can be compared in one step. Pages in results count from 1, with 0 for no page, while linksOf
 * takes an index from 0. The tests dereference both engines, so initTestCase has to find them
 * first.
 */
#include "support/NavigationPdfFixtures.h"
#include "support/PdfFixtures.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "core/PdfEngine.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs during static initialisation, before main creates the application object, because Qt picks
// its platform plugin at that point. A value already in the environment is overwritten.
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

enum class Engine { Full, Basic };

// Switches to Full mode on every call, also when the basic engine is wanted, so the two pointers
// come from the same set of facilities. The result can be null; initTestCase skips the run in that
// case, and the helpers below rely on it.
PdfEngine *engineFor(Engine engine)
{
    useEngineMode(EngineMode::Full);
    return engine == Engine::Full ? facilities().full_engine : facilities().basic_engine;
}

// The destination is raw PDF syntax, in which "@P2" stands for page 2 of the file being built.
// Leave it empty for an entry that gets its target from an action instead.
OutlineFixtureEntry entry(const QString &title, const QByteArray &dest,
                          const QList<OutlineFixtureEntry> &children = {}, bool open = false)
{
    OutlineFixtureEntry result;
    result.title = title;
    result.dest = dest;
    result.children = children;
    result.open = open;
    return result;
}

// Five Letter pages; chapter 1 open with two sections, chapter 2 closed
// with one whose target page is not in the file and one named by action.
NavigationFixture bookFixture(bool with_bad_targets = true)
{
    NavigationFixture fixture;
    OutlineFixtureEntry goto_action = entry(QStringLiteral("By action"), {});
    goto_action.action = "<< /S /GoTo /D [@P5 /XYZ 100 300 null] >>";
    // The order matters: outlineOfBook reads entries by index, and the removal below counts on
    // "Beyond the end" being the first child of chapter 2 and "Nowhere" being last.
    fixture.outline = {
        entry(QStringLiteral("Chapter 1"), "[@P1 /XYZ 0 700 null]",
              {entry(QStringLiteral("Section 1.1"), "[@P2 /XYZ 72 500 0]"),
               entry(QStringLiteral("Section 1.2"), "[@P3 /Fit]")},
              true),
        entry(QStringLiteral("Chapter 2"), "[@P4 /FitH 400]",
              {entry(QStringLiteral("Beyond the end"), "[40 /Fit]"), goto_action}),
        entry(QStringLiteral("Nowhere"), "[999 0 R /Fit]"),
    };
    // Leaves five entries, all with a page that exists: chapter 1, its two sections, chapter 2 and
    // "By action".
    if (!with_bad_targets) {
        fixture.outline[1].children.removeFirst();
        fixture.outline.removeLast();
    }
    return fixture;
}

// Title, page and open state of every entry, one line each, indented by depth.
QStringList describe(const QList<PdfOutlineEntry> &entries, int depth = 0)
{
    // Parents come before their children, in file order. Section 1.1 at depth 1 on page 2 gives "
    // Section 1.1|2"; an entry without a page shows 0, and a closed one has no third field.
    QStringList lines;
    for (const PdfOutlineEntry &e : entries) {
        lines << QString(depth * 2, QLatin1Char(' ')) + e.title + QLatin1Char('|')
                     + QString::number(e.page) + (e.is_open ? QStringLiteral("|open") : QString());
        lines << describe(e.children, depth + 1);
    }
    return lines;
}

// Counts entries at all levels. The optional depth is only ever raised, so the caller must set it
// to 0 first; it ends as the deepest level seen, with top-level entries at level 1. A parent with
// two children gives a count of 3 and a depth of 2.
int countEntries(const QList<PdfOutlineEntry> &entries, int *depth = nullptr, int level = 1)
{
    int count = 0;
    for (const PdfOutlineEntry &e : entries) {
        if (depth)
            *depth = std::max(*depth, level);
        count += 1 + countEntries(e.children, depth, level + 1);
    }
    return count;
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row, so
// renaming one means renaming both. Files are told apart by name alone: rows that use the same
// name overwrite each other's file, which works because each row writes its file before opening
// it.
class TestNavigationEngines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void outlineOfBook_data();
    void outlineOfBook();
    void outlineAgreesWithMutool();
    void hostileOutlines_data();
    void hostileOutlines();
    void titleCleaning_data();
    void titleCleaning();
    void pageLinks_data();
    void pageLinks();
    void linksOnRotatedPage();
    void pageWithManyLinks();
    void basicEngineHasNoLinks();

private:
    QString write(const QString &name, const NavigationFixture &fixture)
    {
        return writeBytes(_dir.filePath(name), makeNavigationPdf(fixture));
    }
    // A failure to open or read is only logged here, and the caller gets whatever was collected,
    // usually an empty list. Callers must therefore check the size or content before they index
    // into the result.
    QList<PdfOutlineEntry> outlineOf(Engine engine, const QString &file)
    {
        QString error;
        auto document = engineFor(engine)->open(file, &error);
        if (!document)
            qWarning() << "open failed:" << error;
        QList<PdfOutlineEntry> entries;
        if (document && !document->outline(&entries, &error))
            qWarning() << "outline failed:" << error;
        return entries;
    }
    // Always uses the full engine. On failure it logs and still returns a result, so a test has to
    // check the page size or the number of links to notice.
    PdfPageLinks linksOf(const QString &file, int page_index)
    {
        QString error;
        auto document = engineFor(Engine::Full)->open(file, &error);
        PdfPageLinks links;
        if (!document || !document->pageLinks(page_index, &links, &error))
            qWarning() << "links failed:" << error;
        return links;
    }
    // Deletes the directory and the files written to it when the test object is destroyed.
    QTemporaryDir _dir;
};

void TestNavigationEngines::initTestCase()
{
    // Points the writable standard locations at test directories, so it comes before the first use
    // of an engine below.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    // A skip in initTestCase skips all tests of the class, so the later calls through engineFor
    // need no null check.
    if (!engineFor(Engine::Full) || !engineFor(Engine::Basic))
        QSKIP("Engine modules are not built");
}

void TestNavigationEngines::outlineOfBook_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QStringList>("expected");
    // Pages outside the file (page 40, a missing object) stay as entries
    // without a page; poppler-cpp gives no targets at all.
    QTest::newRow("full") << Engine::Full
                          << QStringList{"Chapter 1|1|open", "  Section 1.1|2", "  Section 1.2|3",
                                         "Chapter 2|4",      "  Beyond the end|0", "  By action|5",
                                         "Nowhere|0"};
    // The basic engine must still match in titles, nesting and open state; only the page numbers
    // fall to 0.
    QTest::newRow("basic") << Engine::Basic
                           << QStringList{"Chapter 1|0|open", "  Section 1.1|0", "  Section 1.2|0",
                                          "Chapter 2|0",      "  Beyond the end|0", "  By action|0",
                                          "Nowhere|0"};
}

void TestNavigationEngines::outlineOfBook()
{
    QFETCH(Engine, engine);
    QFETCH(QStringList, expected);
    const QList<PdfOutlineEntry> entries = outlineOf(engine, write(QStringLiteral("book.pdf"), bookFixture()));
    // Has to come before the indexing below: a mismatch returns here, so the entries and children
    // used afterwards are known to exist.
    QCOMPARE(describe(entries), expected);
    // This is "Nowhere", whose target object is missing; it stays in the list but cannot be
    // chosen, with either engine.
    QVERIFY(!entries[2].isEnabled());
    if (engine != Engine::Full)
        return;
    // Positions in points from the top-left of the page: /XYZ 0 700 on a
    // 792-point page is 92 points down.
    QVERIFY(entries[0].has_position);
    QCOMPARE(entries[0].position, QPointF(0, 92));
    // 792 - 500 = 292, with x taken over as it is.
    QCOMPARE(entries[0].children[0].position, QPointF(72, 292));
    // "By action" is the second child of chapter 2, so this also shows that a point inside an
    // action's destination is read: 792 - 300 = 492.
    QCOMPARE(entries[1].children[1].position, QPointF(100, 492));
    QVERIFY(!entries[0].children[1].has_position); // /Fit names no point
}

// MuPDF's own tool lists the same titles and pages.
void TestNavigationEngines::outlineAgreesWithMutool()
{
    const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    if (mutool.isEmpty())
        QSKIP("mutool is not installed");
    // MuPDF's own outline reader gives up on the whole outline at a page
    // that is not there, so the tool sees a file without one.
    const QString file = write(QStringLiteral("book-mutool.pdf"), bookFixture(false));
    QProcess process;
    process.start(mutool, {QStringLiteral("show"), file, QStringLiteral("outline")});
    // Also false when the tool could not be started, not only after the 30 seconds.
    QVERIFY(process.waitForFinished(30000));
    // Lines like "+\t\"Chapter 1\"\t#page=1&..." with one tab of indent per level.
    QStringList from_tool;
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const int quote = line.indexOf(QLatin1Char('"'));
        // Takes the next quote as the end of the title, which holds as long as no title in the
        // fixture contains a quote.
        const int end = line.indexOf(QLatin1Char('"'), quote + 1);
        QVERIFY2(quote >= 0 && end > quote, qPrintable(line));
        // One tab always stands between the sign and the title, so it is taken off: a chapter has
        // one tab and depth 0, a section two tabs and depth 1.
        const int depth = int(line.left(quote).count(QLatin1Char('\t'))) - 1;
        const QString title = line.mid(quote + 1, end - quote - 1);
        const QString target = line.mid(end + 1).trimmed();
        // Stays 0 for a target of another form, the same number describe prints for an entry
        // without a page.
        int page = 0;
        if (target.startsWith(QLatin1String("#page="))) {
            // Drops the six characters "#page=" and reads up to the first "&", so "#page=4&..."
            // gives 4.
            page = target.mid(6).section(QLatin1Char('&'), 0, 0).toInt();
        }
        from_tool << QString(depth * 2, QLatin1Char(' ')) + title + QLatin1Char('|') + QString::number(page);
    }
    QStringList ours;
    // Loops over copies because remove changes the string. The open mark is taken off since the
    // lines built from the tool carry only title and page.
    for (QString line : describe(outlineOf(Engine::Full, file)))
        ours << line.remove(QStringLiteral("|open"));
    // Pins the number of entries first, so that two empty lists cannot pass as agreement.
    QCOMPARE(from_tool.size(), 5);
    QCOMPARE(ours, from_tool);
}

void TestNavigationEngines::hostileOutlines_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<NavigationFixture>("fixture");
    // Bounds on the total number of entries over all levels, both inclusive.
    QTest::addColumn<int>("at_least");
    QTest::addColumn<int>("at_most");

    NavigationFixture loop;
    OutlineFixtureEntry looping = entry(QStringLiteral("Loop"), "[@P2 /Fit]");
    // Makes the outline circular. The row using it accepts 2 to 2000 entries: both real ones must
    // appear, and reading has to stop by itself however often an engine goes round.
    looping.loops_to_start = true;
    loop.outline = {entry(QStringLiteral("Start"), "[@P1 /Fit]"), looping};

    NavigationFixture many;
    many.pages = 3;
    // Targets cycle through the three pages: entry 0 goes to page 1, entry 2 to page 3, entry 3 to
    // page 1 again.
    for (int i = 0; i < 10000; ++i)
        many.outline << entry(QStringLiteral("Entry %1").arg(i), "[@P" + QByteArray::number(i % 3 + 1) + " /Fit]");

    NavigationFixture deep;
    OutlineFixtureEntry node = entry(QStringLiteral("Leaf"), "[@P1 /Fit]");
    // Builds from the inside out: each round wraps the tree so far in a new parent, so "Level 199"
    // ends on top and "Leaf" lies 201 levels down. With one entry per level, the count equals the
    // depth, which is why the depth limit serves as the upper bound for this row.
    for (int level = 0; level < 200; ++level)
        node = entry(QStringLiteral("Level %1").arg(level), "[@P1 /Fit]", {node}, true);
    deep.outline = {node};

    // A page tree claiming far more pages than the file has objects.
    NavigationFixture lying = many;
    // Keeps the three real pages but only 100 entries, all of which must survive the claimed
    // count, the largest 32-bit signed integer.
    lying.outline = many.outline.mid(0, 100);
    lying.claimed_pages = 2147483647;

    QTest::addRow("full: page count that lies") << Engine::Full << lying << 100 << 100;
    for (Engine engine : {Engine::Full, Engine::Basic}) {
        const char *name = engine == Engine::Full ? "full" : "basic";
        QTest::addRow("%s: entry that is its own descendant", name) << engine << loop << 2 << 2000;
        QTest::addRow("%s: 10,000 entries", name) << engine << many << 10000 << 10000;
        QTest::addRow("%s: 200 levels deep", name) << engine << deep << 1 << PdfNavigationLimits::MAX_OUTLINE_DEPTH;
    }
}

void TestNavigationEngines::hostileOutlines()
{
    QFETCH(Engine, engine);
    QFETCH(NavigationFixture, fixture);
    QFETCH(int, at_least);
    QFETCH(int, at_most);
    const QList<PdfOutlineEntry> entries = outlineOf(engine, write(QStringLiteral("hostile.pdf"), fixture));
    // Must start at 0, as countEntries only raises it.
    int depth = 0;
    const int count = countEntries(entries, &depth);
    QVERIFY2(count >= at_least && count <= at_most, qPrintable(QString::number(count)));
    // Checked apart from the count, because a wide outline can have many entries and still be
    // shallow.
    QVERIFY(depth <= PdfNavigationLimits::MAX_OUTLINE_DEPTH);
}

void TestNavigationEngines::titleCleaning_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    const QString hebrew = QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    // A run of control characters and blanks becomes one blank: the two control characters and the
    // blank before "bell" give one, and so does the line break before "next".
    QTest::newRow("control characters") << QStringLiteral("Tab\there\x01\x1f bell\r\nnext")
                                        << QStringLiteral("Tab here bell next");
    QTest::newRow("blanks at the ends") << QStringLiteral("  \t Title \n") << QStringLiteral("Title");
    QTest::newRow("right to left") << hebrew + QStringLiteral(" 12") << hebrew + QStringLiteral(" 12");
    // The cut title is one character longer than the limit, since the ellipsis is added after
    // MAX_TITLE_LENGTH characters of text.
    QTest::newRow("5,000 characters")
        << QString(5000, QChar(0x05d0))
        << QString(PdfNavigationLimits::MAX_TITLE_LENGTH, QChar(0x05d0)) + QChar(0x2026);
}

void TestNavigationEngines::titleCleaning()
{
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    NavigationFixture fixture;
    fixture.outline = {entry(raw, "[@P1 /Fit]")};
    const QString file = write(QStringLiteral("titles.pdf"), fixture);
    // Both engines read the same file and must show the same title, so cleaning may not depend on
    // the engine.
    for (Engine engine : {Engine::Full, Engine::Basic}) {
        const QList<PdfOutlineEntry> entries = outlineOf(engine, file);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].title, shown);
    }
}

void TestNavigationEngines::pageLinks_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<int>("page");
    QTest::addColumn<QPointF>("position"); // (-1, -1): none
    QTest::addColumn<QString>("uri");

    // A marker for "no position expected"; pageLinks compares against the same point, so the two
    // must change together.
    const QPointF none(-1, -1);
    // The y value is 792 - 600 = 192, counted from the top of the page.
    QTest::newRow("go to a page and point") << QByteArray("/Dest [@P3 /XYZ 72 600 null]") << 3 << QPointF(72, 192) << QString();
    QTest::newRow("go-to action") << QByteArray("/A << /S /GoTo /D [@P2 /Fit] >>") << 2 << none << QString();
    QTest::newRow("page not in the file") << QByteArray("/Dest [40 /Fit]") << 0 << none << QString();
    QTest::newRow("object that is not there") << QByteArray("/Dest [999 0 R /Fit]") << 0 << none << QString();
    QTest::newRow("web address") << QByteArray("/A << /S /URI /URI (http://example.com/a?b=1) >>") << 0 << none
                                 << QStringLiteral("http://example.com/a?b=1");
    QTest::newRow("mail") << QByteArray("/A << /S /URI /URI (mailto:someone@example.com) >>") << 0 << none
                          << QStringLiteral("mailto:someone@example.com");
    // The address is expected back as written, whatever its scheme. The doubled backslashes leave
    // "\(" and "\)" in the PDF string, where they stand for plain brackets.
    QTest::newRow("script address") << QByteArray("/A << /S /URI /URI (javascript:alert\\(1\\)) >>") << 0 << none
                                    << QStringLiteral("javascript:alert(1)");
    QTest::newRow("file address") << QByteArray("/A << /S /URI /URI (file:///etc/passwd) >>") << 0 << none
                                  << QStringLiteral("file:///etc/passwd");
    // Escaped twice: four backslashes here become two in the file, and the PDF string turns those
    // into one.
    QTest::newRow("windows path") << QByteArray("/A << /S /URI /URI (C:\\\\Windows\\\\calc.exe) >>") << 0 << none
                                  << QStringLiteral("C:\\Windows\\calc.exe");
}

void TestNavigationEngines::pageLinks()
{
    QFETCH(QByteArray, action);
    QFETCH(int, page);
    QFETCH(QPointF, position);
    QFETCH(QString, uri);
    NavigationFixture fixture;
    // The outer list is by page and the inner one holds that page's links, so this puts a single
    // link on the first page.
    fixture.page_links = {{LinkFixture{"[100 600 300 620]", action}}};
    const PdfPageLinks links = linksOf(write(QStringLiteral("link.pdf"), fixture), 0);
    QCOMPARE(links.page_size, QSizeF(612, 792));
    // MuPDF leaves out a link whose page it cannot find; kept, it goes nowhere.
    if (links.links.isEmpty() && page == 0 && uri.isEmpty())
        return;
    QCOMPARE(links.links.size(), 1);
    const PdfLink &link = links.links[0];
    // PDF y grows upwards; the page as shown counts from its top.
    QCOMPARE(link.rect, QRectF(100, 172, 200, 20));
    QCOMPARE(link.page, page);
    QCOMPARE(link.has_position, position != QPointF(-1, -1));
    if (link.has_position)
        QCOMPARE(link.position, position);
    QCOMPARE(link.uri, uri);
    // Without an address a link counts as internal, even when its page was not found and is 0.
    QCOMPARE(link.isInternal(), uri.isEmpty());
}

void TestNavigationEngines::linksOnRotatedPage()
{
    NavigationFixture fixture;
    fixture.rotate = 90;
    // Four boxes in a fixed order: a normal one, one without area, one far larger than the page,
    // and a launch action. The checks below rely on this order once the empty one is gone.
    fixture.page_links = {{LinkFixture{"[100 600 300 620]", "/Dest [@P2 /XYZ 72 600 null]"},
                           LinkFixture{"[10 10 10 10]", "/Dest [@P2 /Fit]"},
                           LinkFixture{"[-1000000000 -1000000000 1000000000 1000000000]", "/Dest [@P3 /Fit]"},
                           LinkFixture{"[0 0 10 10]", "/A << /S /Launch /F (calc.exe) >>"}}};
    const PdfPageLinks links = linksOf(write(QStringLiteral("rotated.pdf"), fixture), 0);
    // Turned a quarter clockwise, the page is 792 wide and 612 high; the
    // link's box turns with it: PDF (x, y) is shown at (y, x).
    QCOMPARE(links.page_size, QSizeF(792, 612));
    // At least two, not exactly two, because the launch link may or may not be reported. The check
    // also guards the indexing that follows.
    QVERIFY(links.links.size() >= 2);
    // The box spans x 100 to 300 and y 600 to 620 in the file, so it is shown from (600, 100), 20
    // wide and 200 high.
    QCOMPARE(links.links[0].rect, QRectF(600, 100, 20, 200));
    QCOMPARE(links.links[0].page, 2);
    // The empty box is dropped, the huge one is cut to the page.
    QCOMPARE(links.links[1].rect, QRectF(0, 0, 792, 612));
    QCOMPARE(links.links[1].page, 3);
    // A launch action is never internal: it comes as an address, or not at all.
    for (const PdfLink &link : links.links.mid(2))
        QVERIFY(!link.isInternal());
}

void TestNavigationEngines::pageWithManyLinks()
{
    NavigationFixture fixture;
    fixture.pages = 2;
    fixture.page_links = {manyLinks(20000)};
    const PdfPageLinks links = linksOf(write(QStringLiteral("many-links.pdf"), fixture), 0);
    // No link may be dropped or merged, so a limit on links per page below 20,000 would fail here.
    QCOMPARE(links.links.size(), 20000);
    QCOMPARE(links.links.last().page, 2);
}

void TestNavigationEngines::basicEngineHasNoLinks()
{
    NavigationFixture fixture;
    fixture.page_links = {{LinkFixture{"[100 600 300 620]", "/Dest [@P2 /Fit]"}}};
    QString error;
    // Opens the file directly because linksOf always goes through the full engine.
    auto document = engineFor(Engine::Basic)->open(write(QStringLiteral("basic.pdf"), fixture), &error);
    QVERIFY(document);
    PdfPageLinks links;
    // Having no links to give is a success with an empty list, not an error.
    QVERIFY(document->pageLinks(0, &links, &error));
    QVERIFY(links.links.isEmpty());
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after it
// for the meta-object code to be built.
QTEST_MAIN(TestNavigationEngines)
#include "tst_navigation_engines.moc"
