// Page labels: the labels worked out from a document's label ranges, the
// page a typed label names, and the ranges the engine reads from the
// catalogue's number tree (also a hostile one), as the session offers them.

#include "support/NavigationPdfFixtures.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "document/PageLabels.h"
#include "session/DocumentSession.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Ranges = QList<PdfPageLabelRange>;
// Declaring the element type covers Ranges too, since Qt treats a QList of a declared type as a
// metatype; the data columns need that.
Q_DECLARE_METATYPE(PdfPageLabelRange)

namespace {

// Front matter in Roman numbers, the body from 1, an appendix "A-1" on.
Ranges book()
{
    // Each range holds its zero-based first page, number style, prefix and first number. With 12
    // pages, i to iv fall on pages 1 to 4, 1 to 6 on pages 5 to 10, and A-1 and A-2 on pages 11
    // and 12.
    return {{0, 'r', QString(), 1}, {4, 'D', QString(), 1}, {10, 'D', QStringLiteral("A-"), 1}};
}

} // namespace

class TestPageLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each data row, also a failed or skipped one, so the full engine
    // chosen in readFromTheFile() does not leak into later tests.
    void cleanup() { useEngineMode(EngineMode::Virtual); }

    void labelOfAPage_data()
    {
        QTest::addColumn<Ranges>("ranges");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("label");
        QTest::newRow("front matter") << book() << 12 << 3 << "iii";
        QTest::newRow("body") << book() << 12 << 8 << "4";
        QTest::newRow("appendix") << book() << 12 << 12 << "A-2";
        QTest::newRow("no ranges: the number") << Ranges{} << 5 << 4 << "4";
        QTest::newRow("before the first range") << Ranges{{2, 'D', {}, 1}} << 5 << 1 << "1";
        QTest::newRow("upper Roman from 4") << Ranges{{0, 'R', {}, 4}} << 5 << 2 << "V";
        // Past Z the letter is doubled: 26 is Z, 27 is AA and 28 is BB, not AB as in spreadsheet
        // columns.
        QTest::newRow("letters after Z") << Ranges{{0, 'A', {}, 1}} << 60 << 28 << "BB";
        QTest::newRow("lower letters") << Ranges{{0, 'a', {}, 3}} << 5 << 1 << "c";
        QTest::newRow("a prefix alone") << Ranges{{0, 0, QStringLiteral("Cover"), 1}} << 2 << 2 << "Cover";
        // Page 2 would be number 5000, which gets an empty label instead of falling back to
        // another style.
        QTest::newRow("Roman past its end") << Ranges{{0, 'r', {}, 4999}} << 3 << 2 << "";
        QTest::newRow("a start near the top") << Ranges{{0, 'D', {}, PdfPageLabelLimits::MAX_START}} << 3 << 3
                                              << QString::number(PdfPageLabelLimits::MAX_START + 2);
        // Page 5 has index 4, which two ranges claim. The one listed first wins, giving "1" where
        // the other would give "a". The starts at -3 and 99 lie outside the six pages and must
        // change nothing.
        QTest::newRow("unsorted, doubled and stray ranges")
            << Ranges{{4, 'D', {}, 1}, {0, 'r', {}, 1}, {4, 'a', {}, 1}, {-3, 'D', {}, 1}, {99, 'D', {}, 1}} << 6 << 5
            << "1";
        QTest::newRow("a page outside the document") << book() << 12 << 13 << "13";
    }
    void labelOfAPage()
    {
        QFETCH(Ranges, ranges);
        QFETCH(int, pages);
        QFETCH(int, page);
        QFETCH(QString, label);
        QCOMPARE(PageLabels(ranges, pages).label(page), label);
    }

    void pageOfALabel_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("page");
        QTest::newRow("Roman") << "iv" << 4;
        QTest::newRow("body number") << "3" << 7;
        QTest::newRow("appendix") << "A-1" << 11;
        QTest::newRow("blanks around") << "  ii " << 2;
        QTest::newRow("a Roman number past its range") << "v" << 0;
        QTest::newRow("Roman written the long way") << "iiii" << 0;
        QTest::newRow("upper case where the range is lower") << "IV" << 0;
        // Labels go before page numbers: "3" above finds page 7. The body ends at 6, so "12"
        // matches no label and counts as a page number.
        QTest::newRow("a body number past its range: taken as the page") << "12" << 12;
        QTest::newRow("nothing") << "" << 0;
        // Labels match as written, so "05" is not the body's "5" on page 9; it is read as the
        // number of page 5.
        QTest::newRow("a leading zero") << "05" << 5;
        QTest::newRow("not a label") << "chapter" << 0;
    }
    void pageOfALabel()
    {
        QFETCH(QString, typed);
        QFETCH(int, page);
        QCOMPARE(PageLabels(book(), 12).pageFor(typed), page);
    }

    void onlyMeaningfulLabelsCount()
    {
        QVERIFY(!PageLabels({}, 10).hasLabels());
        // Decimal numbers from 1 on the first page say no more than the page numbers do.
        QVERIFY(!PageLabels({{0, 'D', {}, 1}}, 10).hasLabels());
        QVERIFY(PageLabels({{0, 'D', {}, 2}}, 10).hasLabels());
        QVERIFY(PageLabels(book(), 12).hasLabels());
    }

    // The engine reads the number tree of the catalogue, also through kids,
    // and the session offers the labels once it has read them.
    void readFromTheFile_data()
    {
        QTest::addColumn<QByteArray>("catalog");
        QTest::addColumn<QList<QByteArray>>("objects");
        QTest::addColumn<QStringList>("labels"); // of pages 1 to 6; empty: none
        const QList<QByteArray> none;
        QTest::newRow("flat") << QByteArray("/PageLabels << /Nums [0 << /S /r >> 2 << /S /D /P (p.) >>] >>")
                              << none << QStringList{"i", "ii", "p.1", "p.2", "p.3", "p.4"};
        QTest::newRow("kids") << QByteArray("/PageLabels << /Kids [@X0 @X1] >>")
                              << QList<QByteArray>{"<< /Nums [0 << /S /A >>] >>",
                                                   "<< /Nums [3 << /S /D /St 10 >>] >>"}
                              << QStringList{"A", "B", "C", "10", "11", "12"};
        // X0 and X1 name each other as kids, so the reader must stop by itself and still keep the
        // range found on the way. Page 1 lies before that range and shows its number.
        QTest::newRow("a tree that loops")
            << QByteArray("/PageLabels @X0")
            << QList<QByteArray>{"<< /Nums [1 << /S /R >>] /Kids [@X1] >>", "<< /Kids [@X0] >>"}
            << QStringList{"1", "I", "II", "III", "IV", "V"};
        // Six empty labels differ from an empty list: hasLabels() must still be true here, because
        // a range was read although its style gives no number.
        QTest::newRow("broken entries")
            << QByteArray("/PageLabels << /Nums [0 << /S /Q /St -4 >> (x) << /S /D >> -1 << /S /r >> 3 7 5] >>")
            << none << QStringList{"", "", "", "", "", ""};
        // The test waits for pageLabelsChanged in this row as well, so the signal has to come even
        // when no labels were found.
        QTest::newRow("not a tree") << QByteArray("/PageLabels 42") << none << QStringList{};
    }
    void readFromTheFile()
    {
        QFETCH(QByteArray, catalog);
        QFETCH(QList<QByteArray>, objects);
        QFETCH(QStringList, labels);
        useEngineMode(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        QTemporaryDir dir;
        NavigationFixture fixture;
        fixture.pages = 6;
        fixture.catalog_extra = catalog;
        fixture.extra_objects = objects;
        const QString path = dir.filePath(QStringLiteral("labels.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(makeNavigationPdf(fixture));
        file.close();

        PDFDocument document;
        DocumentSession session(document);
        // The spy has to exist before load(). wait() counts only signals that arrive while it
        // runs, so the labels must come from the event loop after load() has returned.
        QSignalSpy changed(&session, &DocumentSession::pageLabelsChanged);
        QVERIFY(document.load(path));
        QVERIFY(changed.wait(10000));
        const PageLabels &read = session.pageLabels();
        QCOMPARE(read.hasLabels(), !labels.isEmpty());
        for (int page = 1; page <= labels.size(); ++page)
            QCOMPARE(read.label(page), labels.at(page - 1));

        // Gone with the document.
        document.close();
        QVERIFY(!session.pageLabels().hasLabels());
    }
};

// The wait in readFromTheFile() needs an event loop, hence a main function with an application
// object.
QTEST_MAIN(TestPageLabels)
#include "tst_page_labels.moc"
