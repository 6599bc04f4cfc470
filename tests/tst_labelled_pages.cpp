// The labels a document gives its pages, where the reader shows them: the
// page field (shown and typed), the bar under the page, the status bar and
// the thumbnails.
#include "support/ObjectPdf.h"
#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/ShownPageView.h"
#include "support/TestFacilities.h"

#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "navigation/NavigationSidebar.h"
#include "navigation/ReaderNavigation.h"
#include "view/PageNumberField.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

namespace {
// Builds small PDFs in memory with a chosen label tree, opens them, and compares the text on
// screen with the label expected for each page. One test is driven by a table and uses a page view
// alone: each row gives a start page, the text typed, and the page, texts and notice that must
// follow. The other opens two files in turn in a whole window, to show that labels from the first
// do not linger. Labels arrive after loading, so both wait for them before checking anything.
const bool offscreen = [] {
    // Runs during static initialisation, before QTEST_MAIN creates the application, which picks
    // its platform from this variable. Set inside a test it would come too late.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// `pages` Letter pages; `nums` is the /Nums array of the catalogue's
// /PageLabels, none when empty.
QByteArray labelledPdf(int pages, const QByteArray &nums)
{
    ObjectPdf pdf;
    pdf.add(nums.isEmpty() ? "<< /Type /Catalog /Pages 2 0 R >>"
                           : "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [" + nums + "] >> >>");
    // Holds object number 2 for the page tree. The pages name it as their parent, but its /Kids
    // can't be written until they have numbers of their own.
    pdf.add("");
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>")) + " 0 R ";
    // Index 1 is object 2, as numbers start at 1. With two pages the kids are "3 0 R 4 0 R ".
    pdf.objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    return pdf.bytes();
}

// i ii iii, then 1 2 3.
const QByteArray FRONT_MATTER = "0 << /S /r >> 3 << /S /D >>";

struct Fixture : ShownPageView
{
    // False when the file does not load or its labels have not arrived within 10 seconds. With
    // empty `nums` there are no labels to wait for, so it returns once the view has settled.
    bool open(int pages, const QByteArray &nums)
    {
        const QString path = writeBytes(dir.filePath(QStringLiteral("labelled.pdf")), labelledPdf(pages, nums));
        if (!doc.load(path))
            return false;
        settle(view);
        // The labels are read in the background.
        return nums.isEmpty() || QTest::qWaitFor([this] { return session.pageLabels().hasLabels(); }, 10000);
    }

    // Types `text` into the page field and presses Enter.
    void type(const QString &text)
    {
        view.focusPageNumber();
        // Selects the label already in the field so that the typed text replaces it instead of
        // being added to it.
        QTest::keyClick(view.page_input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(view.page_input, text);
        QTest::keyClick(view.page_input, Qt::Key_Return);
    }
};
} // namespace

class TestLabelledPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useEngineMode(EngineMode::Full); }

    void pageFieldShowsAndTakesLabels_data();
    void pageFieldShowsAndTakesLabels();
    void windowAndThumbnailsShowLabels();
};

void TestLabelledPages::pageFieldShowsAndTakesLabels_data()
{
    QTest::addColumn<QByteArray>("nums");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("typed"); // empty: Enter on what the field shows
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("notice");

    QTest::newRow("no labels") << QByteArray() << 1 << "4" << 4 << "4" << "Page 4 of 6" << "";
    QTest::newRow("no labels, past the end")
        << QByteArray() << 1 << "60" << 6 << "6" << "Page 6 of 6" << "There is no page 60: showing the last page, 6";
    QTest::newRow("roman label") << FRONT_MATTER << 1 << "ii" << 2 << "ii" << "ii (2 of 6)" << "";
    // A label wins over a page number. The second range starts at index 3, which is page 4, so the
    // labels run i ii iii 1 2 3 and "2" is page 5, not page 2.
    QTest::newRow("a number is the page so labelled") << FRONT_MATTER << 1 << "2" << 5 << "2" << "2 (5 of 6)" << "";
    // The labels stop at 3, so "6" falls back to the page number, and the field then shows that
    // page's own label, "3".
    QTest::newRow("a number no page is labelled") << FRONT_MATTER << 1 << "6" << 6 << "3" << "3 (6 of 6)" << "";
    QTest::newRow("prefixed") << QByteArray("0 << /P (A-) /S /D >>") << 1 << "A-3" << 3 << "A-3" << "A-3 (3 of 6)"
                              << "";
    // Starts on page 2 so that staying put can be told from a jump to the first page.
    QTest::newRow("no such label") << FRONT_MATTER << 2 << "zz" << 2 << "ii" << "ii (2 of 6)"
                                   << "There is no page zz";
    // The labels run 1 2 3 1 2 3. From page 6 the nearest "2" is page 5, so landing on page 2
    // shows that the first match is taken.
    QTest::newRow("shared label goes to the first") << QByteArray("0 << /S /D >> 3 << /S /D >>") << 6 << "2" << 2
                                                    << "2" << "2 (2 of 6)" << "";
    // Pages 2 and 5 are both "2": Enter on page 5's label stays there.
    QTest::newRow("shared label stays on its page") << QByteArray("0 << /S /D >> 3 << /S /D >>") << 5 << "" << 5
                                                    << "2" << "2 (5 of 6)" << "";
}

void TestLabelledPages::pageFieldShowsAndTakesLabels()
{
    QFETCH(QByteArray, nums);
    QFETCH(int, start);
    QFETCH(QString, typed);
    QFETCH(int, page);
    QFETCH(QString, field);
    QFETCH(QString, bar);
    QFETCH(QString, notice);
    if (!FULL_ENGINE_AVAILABLE())
        QSKIP("needs the full engine, which reads the labels");

    Fixture f;
    QVERIFY(f.open(6, nums));
    QVERIFY(f.view.setCurrentPage(start));
    // Attached after opening and moving to the start page, so only notices caused by the entry are
    // counted.
    QSignalSpy notices(&f.view, &PDFView::notice);
    if (typed.isEmpty()) {
        f.view.focusPageNumber();
        QTest::keyClick(f.view.page_input, Qt::Key_Return);
    } else {
        f.type(typed);
    }

    QCOMPARE(f.view.currentPage(), page);
    QCOMPARE(f.view.page_input->text(), field);
    QCOMPARE(f.view.page_info_label->text(), bar);
    // An empty `notice` in the row means that none may be sent; otherwise the last one counts.
    QCOMPARE(notices.isEmpty() ? QString() : notices.last().at(0).toString(), notice);
    // The field has room for its widest text.
    const QLineEdit *edit = f.view.page_input->findChild<QLineEdit *>();
    QVERIFY(edit->width() >= edit->fontMetrics().horizontalAdvance(f.view.page_input->widestText()));
}

// The window's status and the thumbnails read the labels too; another
// document without labels shows its numbers again.
void TestLabelledPages::windowAndThumbnailsShowLabels()
{
    if (!FULL_ENGINE_AVAILABLE())
        QSKIP("needs the full engine, which reads the labels");
    QTemporaryDir dir;
    const QString labelled = writeBytes(dir.filePath(QStringLiteral("labelled.pdf")), labelledPdf(6, FRONT_MATTER));
    const QString plain = writeBytes(dir.filePath(QStringLiteral("plain.pdf")), labelledPdf(4, QByteArray()));
    // Declared before the window, so it is destroyed after it and is there for the window's whole
    // life.
    PromptRecorder prompts;
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Rows count from 0, pages from 1. The model is fetched on each call, so the same lambda
    // serves after the second file is opened.
    const auto thumbnail_text = [&](int page) {
        QAbstractItemModel *model = window.navigation->sidebar()->thumbnailView()->model();
        return model->index(page - 1, 0).data().toString();
    };

    window.open_file(labelled);
    QTRY_VERIFY(window.session->pageLabels().hasLabels());
    window.pdf_view->setCurrentPage(2);
    QCOMPARE(window.page_info_label->text(), QStringLiteral("ii (2 of 6)"));
    QCOMPARE(thumbnail_text(2), QStringLiteral("ii"));
    QCOMPARE(thumbnail_text(6), QStringLiteral("3"));
    // The status keeps room for its widest text.
    QVERIFY(window.page_info_label->width()
            >= window.page_info_label->fontMetrics().horizontalAdvance(QStringLiteral("iii (6 of 6)")));

    window.open_file(plain);
    // Both conditions are needed: having no labels does not by itself show that the new document
    // is in place, while the count going from 6 to 4 does.
    QTRY_VERIFY(!window.session->pageLabels().hasLabels() && window.session->pageCount() == 4);
    window.pdf_view->setCurrentPage(2);
    // Without labels the window's status has its own wording, "Page 2/4", unlike the "Page 4 of 6"
    // form of the bar under the page.
    QCOMPARE(window.page_info_label->text(), QStringLiteral("Page 2/4"));
    QCOMPARE(window.pdf_view->page_input->text(), QStringLiteral("2"));
    QCOMPARE(thumbnail_text(2), QStringLiteral("2"));
    // Neither opening nor switching files may raise a question.
    QVERIFY(prompts.records.isEmpty());
}

QTEST_MAIN(TestLabelledPages)
#include "tst_labelled_pages.moc"
