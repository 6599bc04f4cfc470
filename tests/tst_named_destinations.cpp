// Named destinations: "file.pdf#nameddest=NAME" and "--dest NAME" on the
// command line, the engine's lookup in /Dests and in the /Names tree
// (hostile trees included), and the window opening at the place.
#include "support/ObjectPdf.h"
#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"

#include "app/CommandLine.h"
#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "session/DocumentSession.h"
#include "view/PDFView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The helpers below build small PDFs as text, object by object, and the tests check a named
// destination at three stages: parsed from the command line, looked up by the engine, and shown by
// the window. initTestCase() writes the shared five-page file, whose path the engine and window
// tests then read from _destinations. The hostile-tree test writes its own file. Tests that open a
// PDF skip themselves when the full engine is not built, while command-line parsing is checked
// regardless.
const int LONG_NAME_LENGTH = 64 * 1024;

// Relies on the page objects having consecutive numbers. With first_page_object 4 and count 3 the
// kids are "4 0 R 5 0 R 6 0 R" and /Count is 3.
QByteArray pagesObject(int first_page_object, int count)
{
    QByteArray kids;
    for (int i = 0; i < count; ++i)
        kids += QByteArray::number(first_page_object + i) + " 0 R ";
    return "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>";
}

// Pages 3.. objects, each with its number drawn, after objects 1
// (catalogue) and 2 (pages). Returns the object number of page 1.
int addPages(ObjectPdf &pdf, int count)
{
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The number the next add() will get. With the catalogue, the pages node and the font already
    // in place the size is 3, so page 1 becomes object 4.
    const int first = int(pdf.objects.size()) + 1;
    for (int i = 0; i < count; ++i) {
        // Page objects first, then their contents, so page i is object first + i.
        pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 "
                + QByteArray::number(font) + " 0 R >> >> /Contents " + QByteArray::number(first + count + i)
                + " 0 R >>");
    }
    // Same order as the pages, because their /Contents numbers were fixed in advance. With five
    // pages from object 4, the pages are 4 to 8 and their contents 9 to 13.
    for (int i = 0; i < count; ++i)
        pdf.add(ObjectPdf::stream("", "BT /F1 24 Tf 72 720 Td (Page " + QByteArray::number(i + 1) + ") Tj ET"));
    // Object n sits at index n - 1, so this fills object 2, which the pages name as /Parent. The
    // caller must have added two placeholders before calling, or another object would be
    // overwritten.
    pdf.objects[1] = pagesObject(first, count);
    return first;
}

// Counts pages from 1 and leans on their consecutive numbers: with page 1 in object 4, page 3 is
// "6 0 R".
QByteArray pageRef(int first_page, int page)
{
    return QByteArray::number(first_page + page - 1) + " 0 R";
}

// Five pages; destinations in /Dests and in a two-leaf /Names tree.
QByteArray destinationsPdf()
{
    ObjectPdf pdf;
    pdf.add(""); // catalogue, below
    pdf.add(""); // pages
    const int p = addPages(pdf, 5);
    const int dests = pdf.add("<< /old [" + pageRef(p, 2) + " /Fit] >>");
    // Three ways to spell a key: plain text, an octal escape (the doubled backslash leaves \001
    // for the PDF parser to undo), and a hex string whose leading FEFF byte order mark makes it
    // UTF-16. Each leads to a different page, so a mix-up shows in the result.
    const int leaf1 = pdf.add("<< /Limits [(chapter2) (zz)] /Names [(chapter2) [" + pageRef(p, 3)
                              + " /XYZ 72 700 0] (ctl\\001name) [" + pageRef(p, 4) + " /Fit] <FEFF00FC006E0069> ["
                              + pageRef(p, 5) + " /Fit]] >>");
    const QByteArray long_name(LONG_NAME_LENGTH, 'n');
    // The other value forms: a dictionary holding the array under /D, and a page reference to
    // object 999, which this file does not contain. The long key is exactly LONG_NAME_LENGTH
    // bytes, so a name one character longer matches nothing here.
    const int leaf2 = pdf.add("<< /Names [(viaD) << /D [" + pageRef(p, 4) + " /FitH 500] >> (outside) [999 0 R /Fit] ("
                              + long_name + ") [" + pageRef(p, 5) + " /Fit]] >>");
    const int tree = pdf.add("<< /Kids [" + QByteArray::number(leaf1) + " 0 R " + QByteArray::number(leaf2)
                             + " 0 R] >>");
    // Filled in last because it needs the numbers of dests and tree. The empty object added at the
    // start kept number 1 free for it.
    pdf.objects[0] = "<< /Type /Catalog /Pages 2 0 R /Dests " + QByteArray::number(dests) + " 0 R /Names << /Dests "
                     + QByteArray::number(tree) + " 0 R >> >>";
    return pdf.bytes();
}

// A /Names tree whose inner node lists itself and its parent among its
// kids, and under them a chain deeper than any reader follows.
QByteArray hostileTreePdf()
{
    ObjectPdf pdf;
    pdf.add("");
    pdf.add("");
    const int p = addPages(pdf, 3);
    // Page 1 links to a name the tree does not have, and to one it has.
    const int link_missing = pdf.add("<< /Type /Annot /Subtype /Link /Rect [0 0 100 100] /Dest (missing) >>");
    const int link_present = pdf.add("<< /Type /Annot /Subtype /Link /Rect [0 200 100 300] /Dest (present) >>");
    // Cuts off the closing ">>" of page 1's dictionary so that /Annots can be appended inside it.
    // The page string must therefore go on ending in exactly those two characters.
    pdf.objects[p - 1].chop(2);
    pdf.objects[p - 1] += " /Annots [" + QByteArray::number(link_missing) + " 0 R " + QByteArray::number(link_present)
                          + " 0 R] >>";
    // Numbers worked out ahead, since the nodes refer to one another before they exist. The add()
    // calls below must keep the order root, inner, leaf, chain, with nothing added in between.
    const int root = int(pdf.objects.size()) + 1;
    const int inner = root + 1;
    const int leaf = root + 2;
    pdf.add("<< /Kids [" + QByteArray::number(inner) + " 0 R] >>");
    // The two loops stand before the leaf, so a reader has to get past them to reach "present".
    // The last kid, leaf + 1, is the head of the chain.
    pdf.add("<< /Kids [" + QByteArray::number(inner) + " 0 R " + QByteArray::number(root) + " 0 R "
            + QByteArray::number(leaf) + " 0 R " + QByteArray::number(leaf + 1) + " 0 R] >>");
    pdf.add("<< /Names [(present) [" + pageRef(p, 2) + " /Fit]] >>");
    // The chain: 200 nodes, the name at its far end.
    for (int depth = 0; depth < 200; ++depth)
        pdf.add("<< /Kids [" + QByteArray::number(leaf + 2 + depth) + " 0 R] >>");
    // The last chain node, at depth 199, points to leaf + 201, which is the number this object
    // gets.
    pdf.add("<< /Names [(deep) [" + pageRef(p, 3) + " /Fit]] >>");
    pdf.objects[0] = "<< /Type /Catalog /Pages 2 0 R /Names << /Dests " + QByteArray::number(root) + " 0 R >> >>";
    return pdf.bytes();
}

} // namespace

class TestNamedDestinations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void engineLookup_data();
    void engineLookup();
    void hostileTreesEnd();
    void windowOpensAtTheDestination_data();
    void windowOpensAtTheDestination();

private:
    QString path(const QString &name) const { return _dir.filePath(name); }
    QTemporaryDir _dir;
    // Path of the shared PDF, empty until initTestCase() has run.
    QString _destinations;
};

void TestNamedDestinations::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    useEngineMode(EngineMode::Full);
    _destinations = writeBytes(path(QStringLiteral("dests.pdf")), destinationsPdf());
}

void TestNamedDestinations::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("destination"); // null: none
    QTest::addColumn<int>("page");            // 0: none
    // A relative file argument is expected back as an absolute path under the current directory.
    const QString dir = QDir::current().absolutePath() + QLatin1Char('/');
    QTest::newRow("path#nameddest") << QStringList{"x.pdf#nameddest=sec:intro"} << dir + "x.pdf" << "sec:intro" << 0;
    // %26 is "&", which also separates the parts of a fragment. Decoded before the split, the name
    // would end at "a".
    QTest::newRow("escapes undone after the split")
        << QStringList{"x.pdf#nameddest=a%26b%3Ac"} << dir + "x.pdf" << "a&b:c" << 0;
    QTest::newRow("with a page") << QStringList{"x.pdf#page=3&nameddest=n"} << dir + "x.pdf" << "n" << 3;
    // In a URL the path is percent-decoded as well as the name, whose two escaped bytes are one
    // UTF-8 character.
    QTest::newRow("URL") << QStringList{"file:///tmp/a%20b.pdf#nameddest=caf%C3%A9"} << "/tmp/a b.pdf"
                         << QString::fromUtf8("caf\xc3\xa9") << 0;
    QTest::newRow("option") << QStringList{"--dest", "chapter 2", "x.pdf"} << dir + "x.pdf" << "chapter 2" << 0;
    // The option decides by its kind and not by its position: here it comes first and the fragment
    // still loses.
    QTest::newRow("option wins") << QStringList{"--dest=b", "x.pdf#nameddest=a"} << dir + "x.pdf" << "b" << 0;
    // With no name after the "=", the fragment is not split off, and the whole argument remains
    // the file name.
    QTest::newRow("empty name is none") << QStringList{"x.pdf#nameddest="} << dir + "x.pdf#nameddest=" << QString()
                                        << 0;
}

void TestNamedDestinations::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QString, destination);
    QFETCH(int, page);
    const CommandLine::Request request = CommandLine::parse(QStringList{PROGRAM_NAME} + arguments);
    QCOMPARE(request.action, CommandLine::Action::Start);
    QCOMPARE(request.file, file);
    // Compares presence first; the value is read below only if there is one.
    QCOMPARE(request.destination.has_value(), !destination.isNull());
    if (request.destination)
        QCOMPARE(*request.destination, destination);
    QCOMPARE(request.page.value_or(0), page);
}

void TestNamedDestinations::engineLookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page"); // 0: not found
    QTest::newRow("old /Dests dictionary") << "old" << 2;
    QTest::newRow("name tree") << "chapter2" << 3;
    // The \x01 escape ends at the "n", which is not a hex digit, so this is one control character
    // followed by "name".
    QTest::newRow("control character") << QStringLiteral("ctl\x01name") << 4;
    QTest::newRow("UTF-16 key") << QString::fromUtf8("\xc3\xbcni") << 5;
    QTest::newRow("dictionary with /D") << "viaD" << 4;
    QTest::newRow("64 KB name") << QString(LONG_NAME_LENGTH, QLatin1Char('n')) << 5;
    QTest::newRow("page not in the file") << "outside" << 0;
    QTest::newRow("missing") << "nope" << 0;
    QTest::newRow("case matters") << "Chapter2" << 0;
    QTest::newRow("longer than any name looked up") << QString(LONG_NAME_LENGTH + 1, QLatin1Char('n')) << 0;
}

void TestNamedDestinations::engineLookup()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    if (!facilities().full_engine)
        QSKIP("Engine modules are not built");
    QString error;
    const std::unique_ptr<PdfEngineDocument> document = facilities().full_engine->open(_destinations, &error);
    QVERIFY2(document, qPrintable(error));
    // Starts at a value no row expects, so a lookup that reports success without setting the page
    // fails the comparison. For a failed lookup the value is ignored and 0 is compared.
    int found = -1;
    QPointF position;
    bool has_position = false;
    const bool known = document->namedDestination(name, &found, &position, &has_position, &error);
    QCOMPARE(known ? found : 0, page);
    if (name == QLatin1String("chapter2")) {
        // /XYZ 72 700 on a 792-point page: 92 points from the top.
        QVERIFY(has_position);
        QCOMPARE(position, QPointF(72, 92));
    }
}

void TestNamedDestinations::hostileTreesEnd()
{
    if (!facilities().full_engine)
        QSKIP("Engine modules are not built");
    const QString file = writeBytes(path(QStringLiteral("hostile.pdf")), hostileTreePdf());
    QString error;
    const std::unique_ptr<PdfEngineDocument> document = facilities().full_engine->open(file, &error);
    QVERIFY2(document, qPrintable(error));
    int page = 0;
    QPointF position;
    bool has_position = false;
    // Past the loop the rest of the tree is still read.
    QVERIFY(document->namedDestination(QStringLiteral("present"), &page, &position, &has_position, &error));
    QCOMPARE(page, 2);
    QVERIFY(!document->namedDestination(QStringLiteral("missing"), &page, &position, &has_position, &error));
    // A name that is absent forces the search through the tree, so it meets the loops and the
    // error has to mention them.
    QVERIFY2(error.contains(QStringLiteral("loops")), qPrintable(error));
    // Below the depth kept to, nothing is found.
    QVERIFY(!document->namedDestination(QStringLiteral("deep"), &page, &position, &has_position, &error));
    // Links into the same tree resolve, or not, and come back.
    PdfPageLinks links;
    // The page asked for counts from 0, while the page in each link counts from 1, with 0 for a
    // target that was not found.
    QVERIFY2(document->pageLinks(0, &links, &error), qPrintable(error));
    QCOMPARE(links.links.size(), 2);
    QCOMPARE(links.links.at(0).page, 0);
    QCOMPARE(links.links.at(1).page, 2);
}

void TestNamedDestinations::windowOpensAtTheDestination_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("status"); // empty: the status is not about the destination
    QTest::newRow("found") << "chapter2" << 3 << QString();
    // The control character in the name is shown as a space in the status bar.
    QTest::newRow("missing") << QStringLiteral("no\x01pe") << 1
                             << QStringLiteral("Named destination \"no pe\" not found; showing page 1");
    // A long name is cut for display to 79 characters and an ellipsis, 80 in total.
    QTest::newRow("long and missing") << QString(LONG_NAME_LENGTH, QLatin1Char('m')) << 1
                                      << QStringLiteral("Named destination \"%1\" not found; showing page 1")
                                             .arg(QString(79, QLatin1Char('m')) + QChar(0x2026));
}

void TestNamedDestinations::windowOpensAtTheDestination()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(QString, status);
    if (!facilities().full_engine)
        QSKIP("Engine modules are not built");
    // Settings left by an earlier run could change how the window opens.
    QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")).clear();
    PromptRecorder prompts;
    TarvikPDFReader window;
    window.open_file_when_shown(_destinations, std::nullopt, name);
    window.show();
    QTRY_VERIFY(window.is_pdf_loaded);
    if (status.isEmpty()) {
        QTRY_COMPARE(window.pdf_view->currentPage(), page);
    } else {
        // The status is waited for first; once it has appeared, the page must already be the right
        // one.
        QTRY_COMPARE(window.status_label->text(), status);
        QCOMPARE(window.pdf_view->currentPage(), page);
    }
    QTRY_VERIFY(!window.pdf_view->currentPixmap().isNull());
    // A destination that is not found is reported in the status bar, without a message box.
    QCOMPARE(prompts.records.size(), 0);
}

QTEST_MAIN(TestNamedDestinations)
#include "tst_named_destinations.moc"
