// Every input the fuzz targets once crashed on (fuzz/regressions/<target>/),
// replayed through the engines in the ordinary suite and checked against
// the limits the engines promise, and the faults behind them pinned down.
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "document/PageLabels.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

namespace Limits = PdfNavigationLimits;

// The bytes each target reads before the file: the engine mode (and, for
// page text, the search options); labels and annotations read none.
int prefixOf(const QString &target)
{
    if (target == QLatin1String("labels_dests") || target == QLatin1String("annotations"))
        return 0;
    return target == QLatin1String("page_text") ? 2 : 1;
}

PdfEngine *engineOf(char mode)
{
    return mode % 2 == 0 ? facilities().full_engine : facilities().basic_engine;
}

bool withinLimits(const QList<PdfOutlineEntry> &entries, int depth, int page_count, int *total)
{
    if (depth >= Limits::MAX_OUTLINE_DEPTH && !entries.isEmpty())
        return false;
    for (const PdfOutlineEntry &entry : entries) {
        if (++*total > Limits::MAX_OUTLINE_ENTRIES || entry.title.size() > Limits::MAX_TITLE_LENGTH + 1
            || entry.page < 0 || entry.page > page_count
            || !withinLimits(entry.children, depth + 1, page_count, total))
            return false;
    }
    return true;
}
} // namespace

class TestFuzzRegressions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keptInputs_data();
    void keptInputs();
    void titleLimit_data();
    void titleLimit();

private:
    QTemporaryDir _dir;
};

void TestFuzzRegressions::initTestCase()
{
    useEngineMode(EngineMode::Full);
    QVERIFY(facilities().full_engine && facilities().basic_engine);
}

void TestFuzzRegressions::keptInputs_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("file");
    // What each input once did, by name; every kept input must have a row.
    const QList<QPair<QString, QString>> kept = {
        // A blank and a letter together took a title two units past its limit.
        {QStringLiteral("outline_links"), QStringLiteral("title-blank-past-limit")},
        // A page past the Roman numerals (its label the prefix alone) could
        // not be found by its label.
        {QStringLiteral("labels_dests"), QStringLiteral("prefix-past-roman")},
        // An /Encrypt MuPDF did not read was written back and named another
        // object of the saved file, which then would not open.
        {QStringLiteral("annotations"), QStringLiteral("encrypt-unread-no-filter")},
        {QStringLiteral("annotations"), QStringLiteral("encrypt-unread-renumbered")},
        // A page with no object: MuPDF failed to add to it and then wrote
        // through a stray pointer into the caller's stack.
        {QStringLiteral("annotations"), QStringLiteral("page-without-object")},
        // An object MuPDF could not find, met first while saving, had it
        // rebuild the file's table and leave the new highlight out.
        {QStringLiteral("annotations"), QStringLiteral("repair-while-saving")},
        // A key that is the empty name, written whole without blanks, ran
        // into the name after it and the object no longer read back.
        {QStringLiteral("annotations"), QStringLiteral("empty-name-key")},
    };
    const QString root = QFINDTESTDATA("../fuzz/regressions");
    QVERIFY(!root.isEmpty());
    int files = 0;
    for (const QString &target : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        files += int(QDir(root + QLatin1Char('/') + target).entryList(QDir::Files).size());
    QCOMPARE(files, int(kept.size()));
    for (const auto &[target, name] : kept)
        QTest::newRow(qPrintable(target + QLatin1Char('/') + name))
            << target << QStringLiteral("%1/%2/%3").arg(root, target, name);
}

void TestFuzzRegressions::keptInputs()
{
    QFETCH(QString, target);
    QFETCH(QString, file);
    QFile input(file);
    QVERIFY2(input.open(QIODevice::ReadOnly), qPrintable(file));
    const QByteArray bytes = input.readAll();
    const int prefix = prefixOf(target);
    QVERIFY(bytes.size() > prefix);
    const QString path = _dir.filePath(QStringLiteral("input.pdf"));
    QFile copy(path);
    QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(bytes.mid(prefix)) == bytes.size() - prefix);
    copy.close();

    QString error;
    auto document = (prefix == 0 ? facilities().full_engine : engineOf(bytes[0]))->open(path, &error);
    if (!document)
        return; // refused is a fine answer to a broken file
    int pages = 0;
    if (!document->pageCount(&pages, &error))
        return;
    if (target == QLatin1String("outline_links")) {
        QList<PdfOutlineEntry> outline;
        document->outline(&outline, &error);
        int total = 0;
        QVERIFY(withinLimits(outline, 0, pages, &total));
        for (int page = 0; page < std::min(pages, 4); ++page) {
            PdfPageLinks links;
            if (!document->pageLinks(page, &links, &error))
                continue;
            QVERIFY(links.links.size() <= Limits::MAX_PAGE_LINKS);
            for (const PdfLink &link : links.links)
                QVERIFY(link.uri.size() <= Limits::MAX_URI_LENGTH && link.page >= 0 && link.page <= pages);
        }
    } else if (target == QLatin1String("labels_dests")) {
        QList<PdfPageLabelRange> ranges;
        QVERIFY(document->pageLabels(&ranges, &error));
        const PageLabels labels(ranges, pages);
        // Every label that can be typed finds a page labelled so.
        for (int page = 1; page <= std::min(pages, 2000); ++page) {
            const QString label = labels.label(page);
            if (label.trimmed().isEmpty() || label.trimmed() != label)
                continue;
            const int found = labels.pageFor(label);
            QVERIFY2(found >= 1 && found <= page && labels.label(found) == label, qPrintable(label));
        }
    } else if (target == QLatin1String("annotations")) {
        for (int page = 0; page < std::min(pages, 4); ++page) {
            QList<PdfAnnotation> annotations;
            if (!document->pageAnnotations(page, &annotations, &error))
                continue;
            QVERIFY(annotations.size() <= PdfAnnotationLimits::MAX_PAGE_ANNOTATIONS);
            for (const PdfAnnotation &annotation : annotations)
                QVERIFY(annotation.contents.size() <= PdfAnnotationLimits::MAX_CONTENTS
                        && annotation.quad_points.size() % 4 == 0);
        }
        // A highlight added and saved gives a file that opens and holds it.
        PdfNewAnnotation highlight;
        highlight.type = QStringLiteral("Highlight");
        highlight.quads = {QRectF(50, 50, 200, 20)};
        int id = 0;
        if (pages < 1 || !document->addAnnotation(0, highlight, &id, &error))
            return;
        QByteArray saved;
        if (!document->saveToMemory(PdfSaveOptions{}, &saved, &error))
            return;
        const auto reopened = facilities().full_engine->openData(saved, &error);
        QVERIFY2(reopened, qPrintable(error));
        QList<PdfAnnotation> after;
        QVERIFY(reopened->pageAnnotations(0, &after, &error));
        QVERIFY(std::any_of(after.begin(), after.end(), [](const PdfAnnotation &annotation) {
            return annotation.type == QLatin1String("Highlight") && annotation.quad_points.size() == 4;
        }));
    } else {
        for (int page = 0; page < std::min(pages, 3); ++page) {
            PdfPageText text;
            if (document->pageTextLayout(page, &text, &error))
                QCOMPARE(text.boxes.size(), text.text.size());
        }
    }
}

void TestFuzzRegressions::titleLimit_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    const int limit = Limits::MAX_TITLE_LENGTH;
    const QString letters(limit - 1, QLatin1Char('a'));
    QTest::newRow("blank and letter at the limit")
        << letters + QStringLiteral(" bcd") << letters + QChar(0x2026);
    QTest::newRow("blank and surrogate pair at the limit")
        << letters + QStringLiteral(" \U0001F600") << letters + QChar(0x2026);
    QTest::newRow("letter at the limit") << letters + QStringLiteral("bcd")
                                         << letters + QStringLiteral("b") + QChar(0x2026);
    QTest::newRow("exactly the limit") << letters + QStringLiteral("b ") << letters + QStringLiteral("b");
    QTest::newRow("one short") << letters << letters;
}

void TestFuzzRegressions::titleLimit()
{
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    const QString title = Limits::cleanTitle(raw);
    QCOMPARE(title, shown);
    QVERIFY(title.size() <= Limits::MAX_TITLE_LENGTH + 1);
}

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_fuzz_regressions.moc"
