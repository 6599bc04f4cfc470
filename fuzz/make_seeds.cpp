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

Seeds documentFixtures()
{
    FixtureOptions plain;
    FixtureOptions described;
    described.pages = 3;
    described.title = QStringLiteral("Seed (title)");
    described.author = QStringLiteral("Merolin");
    described.subject = QStringLiteral("Ünïcode subject");
    described.info_on_own_lines = false;
    FixtureOptions locked = described;
    locked.user_password = QStringLiteral("secret");
    FixtureOptions looping = described;
    looping.kids_loop = true;
    FixtureOptions counted = described;
    counted.count_text = "12>>";
    FixtureOptions busy;
    busy.busy_operations = 20;
    FixtureOptions odd;
    odd.width = 0;
    odd.height = 14400;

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
    OutlineFixtureEntry top = entry(QStringLiteral("Level %1").arg(depth), "[@P1 /Fit]");
    for (int level = depth - 1; level >= 1; --level)
        top = entry(QStringLiteral("Level %1").arg(level), "[@P2 /XYZ 0 700 null]", {top}, true);
    return top;
}

// Every kind of target a link or an outline entry can have.
QList<QByteArray> linkTargets()
{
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

Seeds navigationFixtures()
{
    Seeds seeds;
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
    looping.outline[1].children[0].loops_to_start = true;
    add(QStringLiteral("outline-loop"), looping);

    NavigationFixture deep;
    deep.outline = {chain(80)};
    add(QStringLiteral("outline-deep"), deep);

    NavigationFixture wide;
    for (int i = 0; i < 300; ++i)
        wide.outline.append(entry(QStringLiteral("Entry %1").arg(i), "[@P" + QByteArray::number(1 + i % 5) + " /Fit]"));
    add(QStringLiteral("outline-wide"), wide);

    NavigationFixture titles;
    titles.outline = {
        entry(QString(2000, QLatin1Char('x')), "[@P1 /Fit]"),
        entry(QStringLiteral("Tab\tand\nnew\u2028line \u0007bell"), "[@P2 /Fit]"),
        entry(QStringLiteral("Ünïcode · 目次 · \U0001F4D6"), "[@P3 /Fit]"),
        entry(QString(), "[@P4 /Fit]"),
    };
    add(QStringLiteral("outline-titles"), titles);

    NavigationFixture outline_targets;
    for (const QByteArray &target : linkTargets()) {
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
        page_one.append(LinkFixture{"[" + QByteArray::number(x) + " 600 " + QByteArray::number(x + 20) + " 620]", target});
        x += 25;
    }
    page_one.append(LinkFixture{"[10 10 10 10]", "/Dest [@P2 /Fit]"});
    page_one.append(LinkFixture{"[-1000000000 -1000000000 1000000000 1000000000]", "/Dest [@P3 /Fit]"});
    page_one.append(LinkFixture{"[300 300 100 100]", "/Dest [@P4 /Fit]"});
    links.page_links = {page_one, {LinkFixture{"[100 600 300 620]", "/Dest [@P1 /XYZ 72 600 null]"}}};
    add(QStringLiteral("links-every-kind"), links);

    NavigationFixture rotated = links;
    rotated.rotate = 90;
    add(QStringLiteral("links-rotated"), rotated);

    NavigationFixture crowded;
    crowded.page_links = {manyLinks(100)};
    add(QStringLiteral("links-many"), crowded);

    NavigationFixture claimed = book;
    claimed.claimed_pages = 1000000;
    claimed.page_links = {{LinkFixture{"[100 600 300 620]", "/Dest [@P5 /Fit]"}}};
    add(QStringLiteral("claimed-pages"), claimed);
    return seeds;
}

Seeds textFixtures()
{
    Seeds seeds;
    const auto add = [&](const QString &name, const TextFixture &fixture) {
        seeds.append({name, makeTextPdf(fixture)});
    };
    TextFixture lines;
    lines.pages = {{QStringLiteral("The quick brown fox"), QStringLiteral("jumps over the lazy dog.")},
                   {QStringLiteral("Second page, the fox again")},
                   {QStringLiteral("Third page: fox-trot and foxes")}};
    add(QStringLiteral("text-pages"), lines);

    TextFixture ligatures;
    ligatures.pages = {{QStringLiteral("e\uFB03cient \uFB01rst \uFB02ow"), QStringLiteral("soft\u00ADhyphen")}};
    add(QStringLiteral("text-ligatures"), ligatures);

    TextFixture scripts;
    scripts.pages = {{QStringLiteral("Ünïcödé ÀÉÎ straße"), QStringLiteral("中文文本 日本語のテキスト"),
                      QStringLiteral("emoji \U0001F600 and \U0001D400")}};
    add(QStringLiteral("text-scripts"), scripts);

    TextFixture rotated = lines;
    rotated.rotate = 90;
    add(QStringLiteral("text-rotated"), rotated);

    TextFixture dense;
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("line %1 word word word word word word word word").arg(i);
    dense.pages = {many};
    add(QStringLiteral("text-dense"), dense);

    TextFixture empty;
    empty.pages = {{}, {QStringLiteral(" ")}};
    add(QStringLiteral("text-empty"), empty);

    TextFixture odd_page = lines;
    odd_page.width = 0;
    odd_page.height = 1e6;
    add(QStringLiteral("text-odd-box"), odd_page);
    return seeds;
}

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
    bool written = true;
    for (const auto &[name, bytes] : seeds) {
        if (prefixes.isEmpty()) {
            written &= writeFile(dir.filePath(name + QStringLiteral(".pdf")), bytes);
            continue;
        }
        for (int i = 0; i < prefixes.size(); ++i)
            written &= writeFile(dir.filePath(QStringLiteral("%1-mode%2.pdf").arg(name).arg(i)), prefixes[i] + bytes);
    }
    return written;
}
} // namespace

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
    // others full or basic; page_text then the search options.
    const QList<QByteArray> render_modes = {QByteArray("\x00\x09", 2), QByteArray("\x01\x09", 2),
                                            QByteArray("\x02\x09", 2)};
    const QList<QByteArray> engine_modes = {QByteArray(1, '\x00'), QByteArray(1, '\x01')};
    const QList<QByteArray> text_modes = {QByteArray("\x00\x00", 2), QByteArray("\x01\x00", 2),
                                          QByteArray("\x00\x1b", 2), QByteArray("\x01\xa6", 2)};
    bool written = writeSeeds(root, QStringLiteral("raw_scan"), documents + navigation + text, {});
    written &= writeSeeds(root, QStringLiteral("load_render"), documents, render_modes);
    written &= writeSeeds(root, QStringLiteral("outline_links"), navigation + documents, engine_modes);
    written &= writeSeeds(root, QStringLiteral("page_text"), text + documents, text_modes);
    return written ? 0 : 1;
}
