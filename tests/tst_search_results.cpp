// The sidebar's list of every hit: what it lists for a query and its
// options, going to a hit, stepping with Enter and the find keys, and a new
// search or Stop.
#include "support/NavigationPdfFixtures.h"
#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"
#include "support/TextPdfFixtures.h"

#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "navigation/NavigationSidebar.h"
#include "navigation/ReaderLists.h"
#include "navigation/ReaderNavigation.h"
#include "navigation/SearchResultsModel.h"
#include "navigation/SearchResultsPanel.h"
#include "session/DocumentNavigation.h"
#include "tools/FindDialog.h"
#include "view/PDFView.h"
#include "view/PageTextOverlay.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using Pages = QList<int>;

// The tests share one PDF, written once by initTestCase(), and build their own window and
// recorder, so hits and prompts do not carry over. A test opens the PDF with open(), runs a query
// through the panel's own field with search(), and compares the model's rows, the count label and
// the page on screen. Rows count from 0 and follow the order of the hits in the document, while
// pages count from 1.
class TestSearchResults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listsEveryHit_data();
    void listsEveryHit();
    void goesToHitsAndFollowsSteps();
    void newSearchReplacesAndStopStops();
    void namesPagesByLabelAndStaysInFront();

private:
    // Opens the fixture in `window` and returns the Search tab.
    SearchResultsPanel *open(TarvikPDFReader &window);
    static bool search(SearchResultsPanel *panel, const QString &query, bool case_sensitive = false,
                       bool whole_word = false);
    static Pages listedPages(const SearchResultsPanel *panel);
    static void clickRow(SearchResultsPanel *panel, int row);

    QTemporaryDir _dir;
    QString _path;
};

void TestSearchResults::initTestCase()
{
    // Moves the standard locations to test directories, and has to come before a window is built
    // that might use them.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    useEngineMode(EngineMode::Full);
    if (!facilities().full_engine)
        QSKIP("Engine modules are not built");
    // "needle" seven times: once across a hyphenated line end (page 4) and
    // once inside a longer word (page 5).
    TextFixture fixture;
    // For "needle" the rows are: row 0 on page 1, rows 1 to 3 on page 3, row 4 on page 4, row 5 on
    // page 5 and row 6 on page 6. The tests below click by these numbers, so a change to the text
    // shifts them.
    fixture.pages = {
        {QStringLiteral("needle in a haystack"), QStringLiteral("no hits here")},
        {QStringLiteral("hay")},
        {QStringLiteral("a needle, another needle"), QStringLiteral("Needle at the start")},
        {QStringLiteral("the nee-"), QStringLiteral("dle broken at the line end")},
        {QStringLiteral("needles are not whole words")},
        {QStringLiteral("last needle")},
    };
    _path = writeBytes(_dir.filePath(QStringLiteral("needles.pdf")), makeTextPdf(fixture));
}

// Returns null when the window does not become active or the document does not show; callers check
// this with QVERIFY, which cannot be used in a function that returns a value.
SearchResultsPanel *TestSearchResults::open(TarvikPDFReader &window)
{
    // Empties the stored preferences, so that options left by an earlier test do not affect this
    // one.
    QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")).clear();
    window.show();
    // Key clicks and focus need an active window, so waiting here keeps the later steps from going
    // astray.
    if (!QTest::qWaitForWindowActive(&window))
        return nullptr;
    window.load_pdf_file(_path);
    // A loaded document is not yet a drawn one; the first pixmap shows that the view is ready.
    if (!window.is_pdf_loaded || !QTest::qWaitFor([&] { return !window.pdf_view->currentPixmap().isNull(); }))
        return nullptr;
    return window.lists->searchResults();
}

bool TestSearchResults::search(SearchResultsPanel *panel, const QString &query, bool case_sensitive,
                               bool whole_word)
{
    // Query and options are set before Return, because Return starts a search when either has
    // changed and otherwise steps to the next hit. The result is false if the search still runs
    // after ten seconds.
    panel->find_input->setText(query);
    panel->case_sensitive_check->setChecked(case_sensitive);
    panel->whole_word_check->setChecked(whole_word);
    panel->find_input->setFocus();
    QTest::keyClick(panel->find_input, Qt::Key_Return);
    return QTest::qWaitFor([panel] { return !panel->isSearching(); }, 10000);
}

Pages TestSearchResults::listedPages(const SearchResultsPanel *panel)
{
    // One entry per hit, so a page with three hits appears three times.
    Pages pages;
    for (int row = 0; row < panel->model()->rowCount(); ++row)
        pages << panel->model()->index(row).data(SearchResultsModel::PageRole).toInt();
    return pages;
}

void TestSearchResults::clickRow(SearchResultsPanel *panel, int row)
{
    QListView *view = panel->results_view;
    // A row outside the visible part has its rectangle outside the viewport, and a click there
    // would miss. The click goes to the viewport because visualRect() is given in its coordinates.
    view->scrollTo(panel->model()->index(row));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(panel->model()->index(row)).center());
}

void TestSearchResults::listsEveryHit_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<Pages>("pages");
    QTest::addColumn<QString>("count");

    QTest::newRow("any case, inside words too")
        << QStringLiteral("needle") << false << false << Pages{1, 3, 3, 3, 4, 5, 6} << QStringLiteral("7 hits");
    // Only "needles" on page 5 drops out; the word broken over the line end on page 4 still counts
    // as whole.
    QTest::newRow("whole words") << QStringLiteral("needle") << false << true << Pages{1, 3, 3, 3, 4, 6}
                                 << QStringLiteral("6 hits");
    // The capital N occurs once, at the start of the second line of page 3.
    QTest::newRow("case sensitive") << QStringLiteral("Needle") << true << false << Pages{3}
                                    << QStringLiteral("1 hit");
    // The hyphen and the line end are skipped, and the match then goes on into the next word of
    // the second line.
    QTest::newRow("across the hyphenated line end")
        << QStringLiteral("needle broken") << false << false << Pages{4} << QStringLiteral("1 hit");
    // With nothing found the label carries a sentence in place of a count, and no message box may
    // appear.
    QTest::newRow("no hit") << QStringLiteral("zeppelin") << false << false << Pages{}
                            << QStringLiteral("No matches found for: zeppelin");
}

void TestSearchResults::listsEveryHit()
{
    QFETCH(QString, query);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, wholeWord);
    QFETCH(Pages, pages);
    QFETCH(QString, count);

    // Made before the window and so destroyed after it, which keeps the recorder in place for
    // boxes that come up while the window goes.
    PromptRecorder prompts;
    TarvikPDFReader window;
    SearchResultsPanel *panel = open(window);
    QVERIFY(panel);
    QTabWidget *tabs = window.navigation->sidebar()->tabs();
    QCOMPARE(tabs->tabText(tabs->indexOf(panel)), QStringLiteral("Search"));

    QVERIFY(search(panel, query, caseSensitive, wholeWord));
    QCOMPARE(listedPages(panel), pages);
    QCOMPARE(panel->count_label->text(), count);
    // isHidden() asks for the button's own state, whichever sidebar tab is in front.
    QVERIFY(panel->stop_btn->isHidden());
    QCOMPARE(prompts.records.size(), 0);
}

void TestSearchResults::goesToHitsAndFollowsSteps()
{
    PromptRecorder prompts;
    TarvikPDFReader window;
    SearchResultsPanel *panel = open(window);
    QVERIFY(panel);
    // The find dialog's "Find All" lists its query.
    window.find_text();
    window.find_dialog->find_input->setText(QStringLiteral("needle"));
    QTest::mouseClick(window.find_dialog->find_all_btn, Qt::LeftButton);
    // Find All must bring the Search tab to the front as well as fill it.
    QCOMPARE(window.navigation->sidebar()->tabs()->currentWidget(), panel);
    QTRY_VERIFY(!panel->isSearching());
    QCOMPARE(panel->model()->hitCount(), 7);
    window.find_dialog->reject();
    // The dialog is gone only once the window's pointer to it is null. After that the main window
    // is made active again, because the key clicks below go to its widgets.
    QTRY_VERIFY(!window.find_dialog);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Each row: the page and the hit with its context.
    const QModelIndex broken = panel->model()->index(4);
    QCOMPARE(broken.data(SearchResultsModel::PageNameRole).toString(), QStringLiteral("Page 4"));
    // The context may arrive after the hit itself, so the first look at it waits; the roles after
    // it are read at once.
    QTRY_COMPARE(broken.data(SearchResultsModel::HitRole).toString(), QStringLiteral("nee- dle"));
    QCOMPARE(broken.data(SearchResultsModel::BeforeRole).toString(), QStringLiteral("the "));
    QVERIFY(broken.data(SearchResultsModel::AfterRole).toString().startsWith(QStringLiteral(" broken at")));
    QVERIFY(broken.data().toString().startsWith(QStringLiteral("Page 4: the nee- dle broken")));

    // A click goes to the hit and marks it.
    clickRow(panel, 4);
    QTRY_COMPARE(window.pdf_view->currentPage(), 4);
    QTRY_VERIFY(!window.text_overlay->currentHitSceneRect().isEmpty());
    // Kept to show later that coming back by other ways marks the very same place, not just the
    // same page.
    const QRectF fourth = window.text_overlay->currentHitSceneRect();
    // Enter and Shift+Enter in the field step through the list.
    panel->find_input->setFocus();
    // The query has not changed, so Return steps from row 4 to row 5 and does not search again.
    QTest::keyClick(panel->find_input, Qt::Key_Return);
    QTRY_COMPARE(window.pdf_view->currentPage(), 5);
    QCOMPARE(panel->results_view->currentIndex().row(), 5);
    QTest::keyClick(panel->find_input, Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(window.pdf_view->currentPage(), 4);
    QTRY_COMPARE(window.text_overlay->currentHitSceneRect(), fourth);
    // Going back from the first hit goes round to the last.
    clickRow(panel, 0);
    QTRY_COMPARE(window.pdf_view->currentPage(), 1);
    // Row 0 has nothing before it, so the step back lands on row 6, the last hit.
    QTest::keyClick(panel->find_input, Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(window.pdf_view->currentPage(), 6);
    QCOMPARE(panel->results_view->currentIndex().row(), 6);

    // The arrow keys in the list go from hit to hit.
    clickRow(panel, 3);
    QTRY_COMPARE(window.pdf_view->currentPage(), 3);
    panel->results_view->setFocus();
    QTest::keyClick(panel->results_view, Qt::Key_Down);
    QTRY_COMPARE(window.pdf_view->currentPage(), 4);
    QTRY_COMPARE(window.text_overlay->currentHitSceneRect(), fourth);

    // F3 goes on from the hit chosen in the list, and the list follows it.
    clickRow(panel, 2);
    QTRY_COMPARE(window.pdf_view->currentPage(), 3);
    window.find_next_hit();
    QTRY_COMPARE(panel->results_view->currentIndex().row(), 3);
    // Rows 2 and 3 are both on page 3: the list moves on while the page stays. The next step, to
    // row 4, turns to page 4.
    QCOMPARE(window.pdf_view->currentPage(), 3);
    window.find_next_hit();
    QTRY_COMPARE(panel->results_view->currentIndex().row(), 4);
    QTRY_COMPARE(window.pdf_view->currentPage(), 4);
    window.find_previous_hit();
    QTRY_COMPARE(panel->results_view->currentIndex().row(), 3);
    QTRY_COMPARE(window.pdf_view->currentPage(), 3);
    QCOMPARE(prompts.records.size(), 0);
}

void TestSearchResults::newSearchReplacesAndStopStops()
{
    PromptRecorder prompts;
    TarvikPDFReader window;
    SearchResultsPanel *panel = open(window);
    QVERIFY(panel);
    QVERIFY(search(panel, QStringLiteral("needle")));
    QCOMPARE(panel->model()->hitCount(), 7);
    QVERIFY(search(panel, QStringLiteral("hay")));
    // "hay" is found inside "haystack" on page 1 and alone on page 2; whole words leave page 2, as
    // checked next.
    QCOMPARE(listedPages(panel), (Pages{1, 2}));
    QCOMPARE(panel->count_label->text(), QStringLiteral("2 hits"));
    // The same query with other options is a new search too.
    QVERIFY(search(panel, QStringLiteral("hay"), false, true));
    QCOMPARE(listedPages(panel), (Pages{2}));

    // Stop ends the search at once: nothing more is listed.
    panel->find_all(QStringLiteral("needle"), TextSearchOptions{});
    // find_all() returns while the search is still running, so Stop can be clicked before a first
    // hit is listed. That is why the label says 0 hits.
    QVERIFY(panel->isSearching());
    QVERIFY(!panel->stop_btn->isHidden());
    QTest::mouseClick(panel->stop_btn, Qt::LeftButton);
    QVERIFY(!panel->isSearching());
    QVERIFY(panel->stop_btn->isHidden());
    QCOMPARE(panel->count_label->text(), QStringLiteral("0 hits (stopped)"));
    // Gives the event loop time to deliver results that were already under way; none of them may
    // reach the list.
    QTest::qWait(100);
    QCOMPARE(panel->model()->hitCount(), 0);

    // Another document: the list goes.
    QVERIFY(search(panel, QStringLiteral("needle")));
    prompts.buttons << QMessageBox::Yes; // "Are you sure you want to close the current file?"
    window.close_current_file();
    QVERIFY(!window.is_pdf_loaded);
    QCOMPARE(panel->model()->hitCount(), 0);
    QVERIFY(panel->count_label->text().isEmpty());
}

void TestSearchResults::namesPagesByLabelAndStaysInFront()
{
    // "Page n" on each of five pages labelled i, ii, 1, 2, 3, with an outline.
    NavigationFixture fixture;
    fixture.outline = {{QStringLiteral("Start"), "[@P1 /XYZ 0 700 null]"},
                       {QStringLiteral("Body"), "[@P3 /XYZ 0 700 null]"}};
    // The numbers count pages from 0: from index 0 on lower-case Roman, from index 2 on decimal
    // starting again at 1. That gives i, ii, 1, 2, 3.
    fixture.catalog_extra = "/PageLabels << /Nums [0 << /S /r >> 2 << /S /D >>] >>";
    const QString path = writeBytes(_dir.filePath(QStringLiteral("labelled.pdf")), makeNavigationPdf(fixture));

    QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")).clear();
    PromptRecorder prompts;
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.load_pdf_file(path);
    QVERIFY(window.is_pdf_loaded);
    // Asked for at once: the outline, read meanwhile, leaves the list in front.
    window.lists->show_search(QStringLiteral("Page"), TextSearchOptions{true, true});
    SearchResultsPanel *panel = window.lists->searchResults();
    // The outline has to be there before the current tab is checked, as its arrival is the moment
    // at which the sidebar could switch away from the list.
    QTRY_VERIFY(window.navigation->documentNavigation()->outlineKnown());
    QTRY_VERIFY(!panel->isSearching());
    QCOMPARE(window.navigation->sidebar()->tabs()->currentWidget(), panel);
    QCOMPARE(panel->model()->hitCount(), 5);
    // The row names the label first and the position in brackets, since a label alone can mislead:
    // the page labelled 1 is the third. The labels may arrive late, so the first check waits.
    QTRY_COMPARE(panel->model()->index(1).data(SearchResultsModel::PageNameRole).toString(),
                 QStringLiteral("Page ii (2)"));
    QCOMPARE(panel->model()->index(2).data(SearchResultsModel::PageNameRole).toString(),
             QStringLiteral("Page 1 (3)"));
    QCOMPARE(prompts.records.size(), 0);
}

QTEST_MAIN(TestSearchResults)
#include "tst_search_results.moc"
