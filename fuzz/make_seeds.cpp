// Writes the seed corpus of every fuzz target, one folder each under the
// folder given: small fixture PDFs from the test suite's own generators,
// plain and hostile. Targets that read leading bytes before the file (the
// engine mode, the zoom, the search options) get one copy per engine mode.
#include "support/NavigationPdfFixtures.h"
#include "support/PdfFixtures.h"
#include "support/TextPdfFixtures.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>

#include <cstdio>

namespace {
using Seeds = QList<QPair<QString, QByteArray>>;

// Builds the whole-file seeds that main adds to each target's folder. The damaged ones are copies
// of one described three-page document with a single field changed, so that each differs from
// "described" in one respect.
Seeds documentFixtures()
{
    FixtureOptions plain;
    FixtureOptions described;
    described.pages = 3;
    described.title = QStringLiteral("Seed (title)");
    described.author = QStringLiteral("Merolin");
    described.subject = QStringLiteral("Ünïcode subject");
    described.info_on_own_lines = false;
    // Copied only once `described` is complete: a field set on it after this point would be
    // missing from the locked, looping and counted seeds.
    FixtureOptions locked = described;
    locked.user_password = QStringLiteral("secret");
    FixtureOptions looping = described;
    looping.kids_loop = true;
    FixtureOptions counted = described;
    counted.count_text = "12>>";
    FixtureOptions busy;
    busy.busy_operations = 20;
    FixtureOptions odd;
    // A page with no width but a large height has no area, so scaling or dividing by its width
    // meets zero.
    odd.width = 0;
    odd.height = 14400;

    // The last two are damaged after generation rather than through the options: truncatedPdf gets
    // 40 along with the described document, and 60 spaces put the header at byte 60 instead of
    // byte 0.
    return {
        {QStringLiteral("plain"), makePdf(plain)},
        {QStringLiteral("described"), makePdf(described)},
        {QStringLiteral("locked"), makePdf(locked)},
        {QStringLiteral("looping"), makePdf(looping)},
        {QStringLiteral("counted"), makePdf(counted)},
        {QStringLiteral("busy"), makePdf(busy)},
        {QStringLiteral("odd-box"), makePdf(odd)},
        {QStringLiteral("truncated"), truncatedPdf(described, 40)},
        {QStringLiteral("late-header"), QByteArray(60, ' ') + makePdf(plain)},
    };
}

// An outline entry with a direct destination; `dest` is the destination array alone, without its
// /Dest key. Tokens such as @P1 are not PDF syntax and go to makeNavigationPdf as they stand.
OutlineFixtureEntry entry(const QString &title, const QByteArray &dest, const QList<OutlineFixtureEntry> &children = {},
                          bool open = false)
{
    OutlineFixtureEntry result;
    result.title = title;
    result.dest = dest;
    result.children = children;
    result.open = open;
    return result;
}

// The counterpart of entry() for a target given as an action: `action` is the dictionary alone,
// without its /A key, and `dest` keeps its default.
OutlineFixtureEntry byAction(const QString &title, const QByteArray &action)
{
    OutlineFixtureEntry result;
    result.title = title;
    result.action = action;
    return result;
}

// A chain of entries each the only child of the one before.
OutlineFixtureEntry chain(int depth)
{
    // Built from the innermost entry outwards, since an entry holds its children by value. For a
    // depth of 3, "Level 3" is made first, then "Level 2" around it, then "Level 1", which is
    // returned. A depth of 1 gives the single leaf.
    OutlineFixtureEntry top = entry(QStringLiteral("Level %1").arg(depth), "[@P1 /Fit]");
    for (int level = depth - 1; level >= 1; --level)
        top = entry(QStringLiteral("Level %1").arg(level), "[@P2 /XYZ 0 700 null]", {top}, true);
    return top;
}

// Every kind of target a link or an outline entry can have.
QList<QByteArray> linkTargets()
{
    // Each string must start with "/Dest " or "/A ": the outline seed in navigationFixtures cuts
    // off exactly six or three characters to get the bare value, while the link seed uses the
    // string whole. Backslashes are doubled for C++, so that one remains to escape the bracket
    // inside the PDF string.
    return {
        "/Dest [@P3 /XYZ 72 600 null]",
        "/Dest [@P2 /Fit]",
        "/Dest [@P2 /FitH 400]",
        "/Dest [@P2 /FitR 0 0 100 100]",
        "/Dest [@P1 /XYZ -1e30 1e30 0]",
        "/Dest [40 /Fit]",
        "/Dest [999 0 R /Fit]",
        "/Dest (chapter.1)",
        "/Dest /Named",
        "/A << /S /GoTo /D [@P2 /Fit] >>",
        "/A << /S /GoTo /D (missing) >>",
        "/A << /S /URI /URI (http://example.com/a?b=1) >>",
        "/A << /S /URI /URI (https://example.com/) >>",
        "/A << /S /URI /URI (mailto:someone@example.com) >>",
        "/A << /S /URI /URI (javascript:alert\\(1\\)) >>",
        "/A << /S /URI /URI (file:///etc/passwd) >>",
        "/A << /S /URI /URI (C:\\\\Windows\\\\calc.exe) >>",
        "/A << /S /Launch /F (calc.exe) >>",
        "/A << /S /GoToR /F (other.pdf) /D [0 /Fit] >>",
        "/A << /S /Named /N /NextPage >>",
        "/A << /S /JavaScript /JS (app.alert\\(1\\)) >>",
        "/A << /S /GoTo /D [@P2 /Fit] /Next << /S /URI /URI (http://x) >> >>",
    };
}

// Outline and link seeds. Several start as a copy of an earlier fixture and change one thing, so
// the order matters: the source must be filled before it is copied. The copies are independent,
// and changing one leaves the seed it came from as it was.
Seeds navigationFixtures()
{
    Seeds seeds;
    // makeNavigationPdf runs at the moment of the call, so a fixture must be complete when it is
    // added; later changes to it do not reach the seed.
    const auto add = [&](const QString &name, const NavigationFixture &fixture) {
        seeds.append({name, makeNavigationPdf(fixture)});
    };

    NavigationFixture book;
    book.outline = {
        entry(QStringLiteral("Chapter 1"), "[@P1 /XYZ 0 700 null]",
              {entry(QStringLiteral("Section 1.1"), "[@P2 /XYZ 72 500 0]"),
               entry(QStringLiteral("Section 1.2"), "[@P3 /Fit]")},
              true),
        entry(QStringLiteral("Chapter 2"), "[@P4 /FitH 400]",
              {entry(QStringLiteral("Beyond the end"), "[40 /Fit]"),
               byAction(QStringLiteral("By action"), "<< /S /GoTo /D [@P5 /XYZ 100 300 null] >>")}),
        entry(QStringLiteral("Nowhere"), "[999 0 R /Fit]"),
    };
    add(QStringLiteral("book"), book);

    NavigationFixture looping = book;
    // The indexes pick "Beyond the end", the first child of "Chapter 2" in `book`. Reordering that
    // outline would move the loop to another entry or run past the list.
    looping.outline[1].children[0].loops_to_start = true;
    add(QStringLiteral("outline-loop"), looping);

    NavigationFixture deep;
    // Eighty levels in a single branch, against the depth limit that checkEntries and walkModel
    // enforce in the outline target.
    deep.outline = {chain(80)};
    add(QStringLiteral("outline-deep"), deep);

    NavigationFixture wide;
    // Destinations cycle through pages 1 to 5: entry 7 goes to page 1 + 7 % 5 = 3. The breadth
    // comes from siblings alone, with no nesting.
    for (int i = 0; i < 300; ++i)
        wide.outline.append(entry(QStringLiteral("Entry %1").arg(i), "[@P" + QByteArray::number(1 + i % 5) + " /Fit]"));
    add(QStringLiteral("outline-wide"), wide);

    NavigationFixture titles;
    // Titles that strain cleaning and cutting: a very long one, one with control characters and a
    // line separator, one with characters outside Latin-1, and an empty one. walkModel still wants
    // a non-empty tooltip for each.
    titles.outline = {
        entry(QString(2000, QLatin1Char('x')), "[@P1 /Fit]"),
        entry(QStringLiteral("Tab\tand\nnew\u2028line \u0007bell"), "[@P2 /Fit]"),
        entry(QStringLiteral("Ünïcode · 目次 · \U0001F4D6"), "[@P3 /Fit]"),
        entry(QString(), "[@P4 /Fit]"),
    };
    add(QStringLiteral("outline-titles"), titles);

    NavigationFixture outline_targets;
    for (const QByteArray &target : linkTargets()) {
        // The key is taken off because the fixture keeps destination and action in separate
        // fields: six characters for "/Dest ", three for "/A ". The full string serves as the
        // title, which shows in the sidebar which target an entry has.
        if (target.startsWith("/Dest "))
            outline_targets.outline.append(entry(QString::fromLatin1(target), target.mid(6)));
        else
            outline_targets.outline.append(byAction(QString::fromLatin1(target), target.mid(3)));
    }
    add(QStringLiteral("outline-targets"), outline_targets);

    NavigationFixture links;
    QList<LinkFixture> page_one;
    int x = 20;
    for (const QByteArray &target : linkTargets()) {
        // Boxes 20 wide at a step of 25, so neighbours never overlap. The first spans 20 to 40;
        // with the 22 targets of the list the last spans 545 to 565. A longer list moves further
        // right and may leave the page.
        page_one.append(LinkFixture{"[" + QByteArray::number(x) + " 600 " + QByteArray::number(x + 20) + " 620]", target});
        x += 25;
    }
    // Three boxes that test what checkLinks asks of each link returned, a non-empty rectangle on
    // the page: one without area, one reaching far beyond the page on all sides, and one with its
    // corners in reverse order, which PDF allows.
    page_one.append(LinkFixture{"[10 10 10 10]", "/Dest [@P2 /Fit]"});
    page_one.append(LinkFixture{"[-1000000000 -1000000000 1000000000 1000000000]", "/Dest [@P3 /Fit]"});
    page_one.append(LinkFixture{"[300 300 100 100]", "/Dest [@P4 /Fit]"});
    links.page_links = {page_one, {LinkFixture{"[100 600 300 620]", "/Dest [@P1 /XYZ 72 600 null]"}}};
    add(QStringLiteral("links-every-kind"), links);

    // Taken after page_links is set, so the same boxes are read on turned pages, where their
    // coordinates must be mapped before they can be compared with the page size.
    NavigationFixture rotated = links;
    rotated.rotate = 90;
    add(QStringLiteral("links-rotated"), rotated);

    NavigationFixture crowded;
    crowded.page_links = {manyLinks(100)};
    add(QStringLiteral("links-many"), crowded);

    NavigationFixture claimed = book;
    // The count claimed is far above the pages that exist. The outline target bounds its own page
    // loops with LINK_PAGES and SECTION_PAGES, so even an engine that believes the claim does not
    // make them run a million times.
    claimed.claimed_pages = 1000000;
    claimed.page_links = {{LinkFixture{"[100 600 300 620]", "/Dest [@P5 /Fit]"}}};
    add(QStringLiteral("claimed-pages"), claimed);
    return seeds;
}

// Seeds for text extraction, search and selection. A fixture's pages are lists of lines, and the
// first page matters most: the page text target takes its query from the first word found there.
Seeds textFixtures()
{
    Seeds seeds;
    const auto add = [&](const QString &name, const TextFixture &fixture) {
        seeds.append({name, makeTextPdf(fixture)});
    };
    TextFixture lines;
    // Three pages, as many as TEXT_PAGES lets the target read, with "fox" on each in different
    // surroundings: a plain word, "fox-trot" and "foxes". That separates whole-word matches from
    // partial ones.
    lines.pages = {{QStringLiteral("The quick brown fox"), QStringLiteral("jumps over the lazy dog.")},
                   {QStringLiteral("Second page, the fox again")},
                   {QStringLiteral("Third page: fox-trot and foxes")}};
    add(QStringLiteral("text-pages"), lines);

    TextFixture ligatures;
    // One ligature character stands for two or three letters, and a soft hyphen is normally not
    // drawn, so characters and visible glyphs do not correspond one to one. checkLayout still
    // wants one box for every UTF-16 unit.
    ligatures.pages = {{QStringLiteral("e\uFB03cient \uFB01rst \uFB02ow"), QStringLiteral("soft\u00ADhyphen")}};
    add(QStringLiteral("text-ligatures"), ligatures);

    TextFixture scripts;
    // The last line holds two characters beyond U+FFFF. Each takes two UTF-16 units and therefore
    // needs two boxes in checkLayout, and a cut between the halves would leave a broken character.
    scripts.pages = {{QStringLiteral("Ünïcödé ÀÉÎ straße"), QStringLiteral("中文文本 日本語のテキスト"),
                      QStringLiteral("emoji \U0001F600 and \U0001D400")}};
    add(QStringLiteral("text-scripts"), scripts);

    TextFixture rotated = lines;
    rotated.rotate = 90;
    add(QStringLiteral("text-rotated"), rotated);

    TextFixture dense;
    QStringList many;
    // Ten lines of 46 characters and thirty of 47 make 1870, or 3740 bytes in UTF-16. That is more
    // than SMALL_TEXT_BUDGET's 2048, so this one page is over the text budget when the options
    // byte asks for the small cache.
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("line %1 word word word word word word word word").arg(i);
    dense.pages = {many};
    add(QStringLiteral("text-dense"), dense);

    TextFixture empty;
    // A page without lines and one with a single blank. With no letter or digit on the first page
    // wordOf falls back to "fi", and selectOn returns early when the text is empty, as its
    // remainders would divide by zero.
    empty.pages = {{}, {QStringLiteral(" ")}};
    add(QStringLiteral("text-empty"), empty);

    TextFixture odd_page = lines;
    odd_page.width = 0;
    odd_page.height = 1e6;
    add(QStringLiteral("text-odd-box"), odd_page);
    return seeds;
}

// A document whose catalog gets `extra` and whose file gets `objects`. The seeds refer to those
// objects as @X0, @X1 and so on, in list order. The default of ten pages gives the label seeds
// page indexes 0 to 9.
NavigationFixture withCatalog(const QByteArray &extra, const QList<QByteArray> &objects = {}, int pages = 10)
{
    NavigationFixture fixture;
    fixture.pages = pages;
    fixture.catalog_extra = extra;
    fixture.extra_objects = objects;
    return fixture;
}

// Seeds for page labels and named destinations. Keys in /Nums are page indexes from 0, and a range
// holds until the next key, so key 3 starts at page 4.
Seeds labelFixtures()
{
    Seeds seeds;
    const auto add = [&](const QString &name, const NavigationFixture &fixture) {
        seeds.append({name, makeNavigationPdf(fixture)});
    };
    // Gives i to iii on pages 1 to 3, 1 to 4 on pages 4 to 7, and App-A to App-C on pages 8 to 10.
    // Typing "1" is thus ambiguous: it is the label of page 4 and the number of page 1.
    add(QStringLiteral("labels-book"),
        withCatalog("/PageLabels << /Nums [0 << /S /r >> 3 << /S /D >> 7 << /S /A /P (App-) >>] >>"));
    // The last range puts the prefix "1" before the numbers 1 and 2, so pages 9 and 10 are
    // labelled "11" and "12". When checkLabels looks up 11, the number just past the end, it can
    // rightly land on page 9.
    add(QStringLiteral("labels-styles"),
        withCatalog("/PageLabels << /Nums [0 << /P (Cover) >> 1 << /S /R /St 4 >> 3 << /S /a /St 25 >>"
                    " 5 << /S /D /P <FEFF00DC006E00EF002D> /St 99 >> 8 << /S /D /P (1) >>] >>"));
    // The ranges are split over two leaves below a root that has none: pages 1 and 2 get i and ii,
    // pages 3 to 6 get 5 to 8, and pages 7 to 10 get A to D. Reading only the root would find no
    // labels.
    add(QStringLiteral("labels-kids"),
        withCatalog("/PageLabels @X0", {"<< /Kids [@X1 @X2] >>", "<< /Limits [0 1] /Nums [0 << /S /r >>] >>",
                                        "<< /Limits [2 9] /Nums [2 << /S /D /St 5 >> 6 << /S /A >>] >>"}));
    // Each node lists the root or itself among its kids, so a walk without a depth limit or a
    // record of visited nodes would not end.
    add(QStringLiteral("labels-loop"),
        withCatalog("/PageLabels @X0", {"<< /Kids [@X1 @X0] >>", "<< /Kids [@X0 @X1] /Nums [0 << /S /R >>] >>"}));
    QList<QByteArray> deep;
    // Every level carries a range as well as a kid, and the keys repeat every ten levels, so index
    // 0 turns up at levels 0, 10, 20 and on, with different starts. checkRanges demands strictly
    // rising first pages, so repeated keys must not come through as separate ranges.
    for (int level = 0; level < 80; ++level)
        deep.append("<< /Kids [@X" + QByteArray::number(level + 1) + "] /Nums [" + QByteArray::number(level % 10)
                    + " << /S /D /St " + QByteArray::number(level + 1) + " >>] >>");
    deep.append("<< /Nums [0 << /S /a >>] >>");
    add(QStringLiteral("labels-deep"), withCatalog("/PageLabels @X0", deep));
    // Numbers past what Roman numerals and letters write: the prefix alone.
    add(QStringLiteral("labels-unwritable"),
        withCatalog("/PageLabels << /Nums [0 << /S /r /St 4998 /P (p-) >> 5 << /S /A /St 25999 /P (Q) >>] >>"));
    // Faults in keys and values together: indexes before the start and past the end, a string as
    // key, a value that is no dictionary, key 4 twice, keys out of order, an unknown style, and a
    // last key without a value. The start 2147483647 is the largest int, so counting on to the
    // next page would overflow.
    add(QStringLiteral("labels-odd-values"),
        withCatalog("/PageLabels << /Nums [-1 << /S /D >> 40 << /S /r >> (x) << /S /D >> 2 /NotADict"
                    " 4 << /S /D /St 0 >> 4 << /S /R >> 3 << /S /X /St -5 >> 6 << /S /D /St 1e12 >>"
                    " 7 << /S /D /St 2147483647 >> 1 << /S /a /St 1000000000 >> 9] >>"));
    // A prefix with outer blanks gives a label that pageFor cannot match as typed, which
    // checkLookup allows for. The one ending in D800 is half a surrogate pair, which checkRanges
    // forbids at a prefix's end. The last has no style, so pages 7 to 10 all read "7" and a
    // look-up must settle on the first.
    add(QStringLiteral("labels-prefixes"),
        withCatalog("/PageLabels << /Nums [0 << /P (" + QByteArray(300, 'x') + ") /S /D >> 2 << /P ( spaced ) >>"
                    " 3 << /P ( x) /S /D >> 4 << /P <FEFFD800> >> 5 << /P () /S /r >> 6 << /P (7) >>] >>"));
    // Pages 1 to 3 precede the first range and have only their numbers, while pages 4 to 6 are
    // labelled 1 to 3. Looking up page 1's "1" may therefore lead to page 4, the case for which
    // checkLookup compares with first_labelled.
    add(QStringLiteral("labels-late-start"), withCatalog("/PageLabels << /Nums [3 << /S /D >> 6 << /S /D /P (A-) >>] >>"));
    NavigationFixture claimed = withCatalog("/PageLabels << /Nums [0 << /S /D /St 3 >>] >>");
    claimed.claimed_pages = 1000000;
    add(QStringLiteral("labels-claimed-pages"), claimed);

    // chapter.1 and Named are among the names namesOf asks for whatever the input holds, so these
    // two are looked up for certain. One is a bare array and the other a dictionary with the array
    // under /D.
    add(QStringLiteral("dests-dictionary"),
        withCatalog("/Dests << /chapter.1 [@P2 /XYZ 72 600 null] /Named << /D [@P3 /Fit] >> /Far [@P9 /FitH 1e30]"
                    " /Off [999 0 R /Fit] /Num [4 /Fit] /Bad 12 >>"));
    // The same kind of names in a name tree with two leaves. The second leaf also has an empty
    // array as a destination and a last name with no value, so reading it strictly in pairs would
    // run past the end.
    add(QStringLiteral("dests-tree"),
        withCatalog("/Names << /Dests @X0 >>",
                    {"<< /Kids [@X1 @X2] >>",
                     "<< /Limits [(a) (m)] /Names [(chapter.1) [@P2 /Fit] (section.2.1) [@P4 /FitH 500]] >>",
                     "<< /Limits [(n) (z)] /Names [(zeta) << /D [@P5 /XYZ -10 1e30 null] >>"
                     " <FEFF00DC006E00EF0063006F00640065> [@P6 /FitR 0 0 -5 -5] (odd) [] (tail)] >>"}));
    add(QStringLiteral("dests-loop"),
        withCatalog("/Names << /Dests @X0 >>", {"<< /Kids [@X1] >>", "<< /Kids [@X0 @X1] /Names [(x) [@P1 /Fit]] >>"}));
    QList<QByteArray> deep_names;
    // Eighty nodes with nothing but a kid, and the one name in the node below them. Whether the
    // engine gets that far or gives up, checkDestination accepts the answer, provided a failure
    // comes with page 0, no position and an error text.
    for (int level = 0; level < 80; ++level)
        deep_names.append("<< /Kids [@X" + QByteArray::number(level + 1) + "] >>");
    deep_names.append("<< /Names [(chapter.1) [@P3 /Fit]] >>");
    add(QStringLiteral("dests-deep"), withCatalog("/Names << /Dests @X0 >>", deep_names));
    // The targets are real objects but not pages of the document: a page that no page tree lists,
    // and a page tree node. Resolving them must not yield a page number outside the document.
    add(QStringLiteral("dests-off-tree"),
        withCatalog("/Dests << /chapter.1 [@X0 /Fit] /Named [@X1 /XYZ 10 10 0] >>",
                    {"<< /Type /Page /MediaBox [0 0 10 10] >>", "<< /Type /Pages /Kids [] /Count 0 >>"}));
    return seeds;
}

// Annotation seeds. Entries in a page's list are either dictionaries written in place or
// references such as @X0 to the extra objects, so both ways of storing an annotation are read.
Seeds annotationFixtures()
{
    Seeds seeds;
    const auto add = [&](const QString &name, const NavigationFixture &fixture) {
        seeds.append({name, makeNavigationPdf(fixture)});
    };
    // Puts the annotations on the first of three pages; the outer list has one element, so the
    // other two pages are given none.
    const auto annotated = [](const QList<QByteArray> &annotations, const QList<QByteArray> &objects = {}) {
        NavigationFixture fixture;
        fixture.pages = 3;
        fixture.page_annotations = {annotations};
        fixture.extra_objects = objects;
        return fixture;
    };
    // Common kinds side by side, with a link and a form field among the markup. The note and its
    // popup are extra objects because they point at each other, which dictionaries written in
    // place cannot do.
    NavigationFixture kinds = annotated(
        {"<< /Type /Annot /Subtype /Highlight /Rect [72 600 300 620] /QuadPoints [72 620 300 620 72 600 300 600]"
         " /C [1 1 0] /CA 0.5 /T (Reader) /Contents (Marked) /F 4 >>",
         "@X0",
         "<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /C [0 0 1] /F 4 /M (D:20240101000000Z) >>",
         "<< /Type /Annot /Subtype /Ink /Rect [10 10 90 90] /InkList [[10 10 50 50 90 10]] /C [1 0 0 0] >>",
         "<< /Type /Annot /Subtype /FreeText /Rect [300 300 500 340] /DA (/Helv 12 Tf 0 g) /Contents <FEFF00DC> >>",
         "<< /Type /Annot /Subtype /Underline /Rect [72 500 300 520] /QuadPoints [72 520 300 520 72 500 300 500] >>",
         "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [@P2 /Fit] >>",
         "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [0 20 10 30] >>", "@X1"},
        {"<< /Type /Annot /Subtype /Text /Rect [400 700 420 720] /Contents (Note) /Open true /Popup @X1 /F 4 >>",
         "<< /Type /Annot /Subtype /Popup /Rect [420 600 560 700] /Parent @X0 >>"});
    add(QStringLiteral("annots-kinds"), kinds);
    NavigationFixture rotated = kinds;
    rotated.rotate = 90;
    add(QStringLiteral("annots-rotated"), rotated);
    // Rectangles with too few numbers, names for numbers, values close to the largest float,
    // reversed corners, none at all, or no array. The last three entries lack a subtype or are not
    // dictionaries, so the reader must check an entry before using it.
    add(QStringLiteral("annots-damaged-rect"),
        annotated({"<< /Subtype /Square /Rect [1 2 3] >>", "<< /Subtype /Square /Rect [a b c d] >>",
                   "<< /Subtype /Square /Rect [1e38 -1e38 3.4e38 0] >>", "<< /Subtype /Circle /Rect [300 300 100 100] >>",
                   "<< /Subtype /Text >>", "<< /Subtype /Square /Rect 5 >>", "<< /Rect [0 0 1 1] >>", "12", "null"}));
    // Ten thousand numbers make 5000 corners, or 1250 quadrilaterals of eight numbers each. The
    // array is left open here and closed where it is used below.
    QByteArray many_corners = "[";
    for (int i = 0; i < 2 * 5000; ++i)
        many_corners += QByteArray::number(i % 600) + " ";
    // A quadrilateral takes eight numbers, so 7 falls one short and 9 leaves one over; the others
    // are empty, of mixed types, not an array, or extreme in value.
    add(QStringLiteral("annots-odd-quads"),
        annotated({"<< /Subtype /Highlight /Rect [0 0 100 100] /QuadPoints [1 2 3 4 5 6 7] >>",
                   "<< /Subtype /Highlight /Rect [0 0 100 100] /QuadPoints [1 2 3 4 5 6 7 8 9] >>",
                   "<< /Subtype /Highlight /Rect [0 0 100 100] /QuadPoints [] >>",
                   "<< /Subtype /Highlight /Rect [0 0 100 100] /QuadPoints [(a) /b null [1] 5 6 7 8] >>",
                   "<< /Subtype /Highlight /Rect [0 0 100 100] /QuadPoints 8 >>",
                   "<< /Subtype /StrikeOut /Rect [0 0 100 100] /QuadPoints [1e38 -1e38 0 0 0 0 0 0] >>",
                   "<< /Subtype /Highlight /Rect [0 0 600 600] /QuadPoints " + many_corners + "] >>"}));
    // The links run in circles: a note and its popup name each other, the popup is its own parent,
    // and the last note is both its own popup and a reply to itself. Following any of them needs a
    // stop.
    add(QStringLiteral("annots-popup-loops"),
        annotated({"@X0", "@X1", "@X2"},
                  {"<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Popup @X1 /IRT @X2 >>",
                   "<< /Type /Annot /Subtype /Popup /Rect [30 30 90 90] /Parent @X1 /Popup @X0 >>",
                   "<< /Type /Annot /Subtype /Text /Rect [50 50 70 70] /IRT @X2 /Popup @X2 /Parent @X0 >>"}));
    // Text that ends in half a surrogate pair, overlong strings, a colour of two components, which
    // matches no PDF colour space, opacities outside 0 to 1, and flags with all bits or all but
    // the sign bit set.
    add(QStringLiteral("annots-strings-colours"),
        annotated({"<< /Subtype /Text /Rect [0 0 20 20] /Contents <FEFFD800> /T <FEFF0041D83D> /C [2 -1] /CA 7 >>",
                   "<< /Subtype /Text /Rect [0 0 20 20] /Contents <EFBBBFC3A9> /T (" + QByteArray(700, 'a')
                       + ") /C [0.5] /CA -1 /F -1 >>",
                   "<< /Subtype /Text /Rect [0 0 20 20] /Contents (" + QByteArray(3000, 'n') + ") /C [] /F 2147483647 >>"}));
    // One annotation listed twice on its page and once on the next.
    NavigationFixture shared = kinds;
    shared.page_annotations = {{"@X0", "@X0"}, {"@X0", "@X1"}};
    add(QStringLiteral("annots-shared-array"), shared);
    QList<QByteArray> crowd;
    // Each square is 2 wide and starts 1 after the last, so neighbours overlap and a point inside
    // the row can belong to more than one annotation.
    for (int i = 0; i < 300; ++i)
        crowd.append("<< /Subtype /Square /Rect [" + QByteArray::number(i) + " 10 " + QByteArray::number(i + 2)
                     + " 12] >>");
    add(QStringLiteral("annots-many"), annotated(crowd));
    NavigationFixture odd_box = kinds;
    odd_box.width = 0;
    odd_box.height = 1e6;
    add(QStringLiteral("annots-odd-box"), odd_box);
    return seeds;
}

// Replaces a file of that name, so the program can be run again over an old corpus. A failed open
// or a short write gives false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes `seeds` into `folder`, each with every prefix of `prefixes`
// (none: as they are).
bool writeSeeds(const QDir &root, const QString &folder, const Seeds &seeds, const QList<QByteArray> &prefixes)
{
    if (!root.mkpath(folder))
        return false;
    const QDir dir(root.filePath(folder));
    // A failure is remembered but does not stop the loop, so one file that cannot be written does
    // not cost the rest. Names must be unique within the list given, as a second seed of the same
    // name would overwrite the first.
    bool written = true;
    for (const auto &[name, bytes] : seeds) {
        if (prefixes.isEmpty()) {
            written &= writeFile(dir.filePath(name + QStringLiteral(".pdf")), bytes);
            continue;
        }
        // The prefix's position becomes part of the name, as in plain-mode0.pdf and
        // plain-mode1.pdf, and its bytes go before the PDF, where the target strips them again.
        // The number tells the position in the list, not the byte's value.
        for (int i = 0; i < prefixes.size(); ++i)
            written &= writeFile(dir.filePath(QStringLiteral("%1-mode%2.pdf").arg(name).arg(i)), prefixes[i] + bytes);
    }
    return written;
}
} // namespace

// Builds the shared seed lists once and writes them out per target. The exit code is 2 for wrong
// arguments, 1 when a folder or file could not be written and 0 otherwise.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: merolin-fuzz-seeds SEEDS_DIR\n"
                             "writes SEEDS_DIR/<target>/ for every fuzz target\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(root.path()))
        return 1;
    const Seeds documents = documentFixtures();
    const Seeds navigation = navigationFixtures();
    const Seeds text = textFixtures();
    // Mode bytes: load_render takes full, basic or virtual and a zoom; the
    // others full or basic; page_text then the search options. Labels and
    // annotations read the full engine's calls alone: the file as it is.
    const QList<QByteArray> render_modes = {QByteArray("\x00\x09", 2), QByteArray("\x01\x09", 2),
                                            QByteArray("\x02\x09", 2)};
    // Made from a count and a character because a zero byte ends a C string: QByteArray("\x00")
    // would be empty and the target would take the PDF's first byte as its mode. The two-byte
    // prefixes pass their length for the same reason.
    const QList<QByteArray> engine_modes = {QByteArray(1, '\x00'), QByteArray(1, '\x01')};
    // The second byte is read by requestFor. 0x1b sets case, whole word and a start from hit 0, on
    // page 1 + 1 % 3 = 2. 0xa6 sets whole word and backward, on page 1 + 2 % 3 = 3, and its top
    // bit turns on the small cache.
    const QList<QByteArray> text_modes = {QByteArray("\x00\x00", 2), QByteArray("\x01\x00", 2),
                                          QByteArray("\x00\x1b", 2), QByteArray("\x01\xa6", 2)};
    // The raw scan takes its whole input as the file, hence no prefixes. The results are joined
    // with &= rather than &&, which would skip the remaining folders after the first failure.
    bool written = writeSeeds(root, QStringLiteral("raw_scan"), documents + navigation + text, {});
    written &= writeSeeds(root, QStringLiteral("load_render"), documents, render_modes);
    written &= writeSeeds(root, QStringLiteral("outline_links"), navigation + documents, engine_modes);
    written &= writeSeeds(root, QStringLiteral("page_text"), text + documents, text_modes);
    written &= writeSeeds(root, QStringLiteral("labels_dests"), labelFixtures() + documents, {});
    written &= writeSeeds(root, QStringLiteral("annotations"), annotationFixtures() + documents, {});
    return written ? 0 : 1;
}
