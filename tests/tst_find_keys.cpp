/*
 * Drives a real reader window with simulated key presses and checks that search hits are stepped
 * through in both directions. A generated PDF with hits on known pages is loaded, and after each
 * key the test waits for the search to end and then compares the current page. The steps in the
 * main test build on one another: each expected page depends on where the previous key left the
 * view. A separate test checks that the help text mentions the keys.
 */
#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"
#include "support/TextPdfFixtures.h"

#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "tools/FindDialog.h"
#include "view/PDFView.h"
#include "integration/HelpDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Stepping through hits by key: Enter and Shift+Enter in the find field,
// F3 and Shift+F3 in the dialog and, with the dialog closed, in the window.
class TestFindKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keysStepForwardAndBack();
    void helpListsTheKeys();

private:
    // Holds the generated PDF and is removed with the test object, so it outlasts every window
    // opened on it.
    QTemporaryDir _dir;
};

void TestFindKeys::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    useEngineMode(EngineMode::Full);
    // A skip raised in initTestCase skips all the test functions, not just this one.
    if (!facilities().full_engine)
        QSKIP("Engine modules are not built");
}

void TestFindKeys::keysStepForwardAndBack()
{
    QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")).clear();
    // "needle" on pages 2 and 4 of five.
    TextFixture fixture;
    // Pages with a hit are separated by pages without one, so the current page number alone tells
    // which hit was reached.
    for (int page = 1; page <= 5; ++page)
        fixture.pages << QStringList{QStringLiteral("page %1").arg(page),
                                     page % 2 == 0 ? QStringLiteral("a needle here") : QStringLiteral("hay")};
    const QString path = writeBytes(_dir.filePath(QStringLiteral("needles.pdf")), makeTextPdf(fixture));

    // Records prompts for the whole run; the count is compared with zero at the end.
    PromptRecorder prompts;
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.load_pdf_file(path);
    QVERIFY(window.is_pdf_loaded);
    QTRY_VERIFY(!window.pdf_view->currentPixmap().isNull());

    // Nothing searched for yet in this run: F3 opens the dialog.
    QTest::keyClick(&window, Qt::Key_F3);
    QTRY_VERIFY(window.find_dialog && window.find_dialog->isVisible());
    FindDialog *dialog = window.find_dialog;
    QCOMPARE(window.pdf_view->currentPage(), 1);

    // Gives a search up to ten seconds to finish. The page is still polled afterwards, since the
    // view may move a little later than the search ends.
    const auto wait_idle = [&] { return QTest::qWaitFor([&] { return !dialog->isSearching(); }, 10000); };
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    dialog->find_input->setText(QStringLiteral("needle"));
    QTest::keyClick(dialog->find_input, Qt::Key_Return);
    QVERIFY(wait_idle());
    QTRY_COMPARE(window.pdf_view->currentPage(), 2);
    QTest::keyClick(dialog->find_input, Qt::Key_Return);
    QVERIFY(wait_idle());
    QTRY_COMPARE(window.pdf_view->currentPage(), 4);
    // Shift+Enter goes back, not forward.
    QTest::keyClick(dialog->find_input, Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(wait_idle());
    QTRY_COMPARE(window.pdf_view->currentPage(), 2);
    // Match 1 because page 2 holds the first hit in the document.
    QVERIFY(dialog->find_result_label->text().startsWith(QStringLiteral("Page 2: match 1")));
    // F3 and Shift+F3 in the dialog do the same.
    QTest::keyClick(dialog->find_input, Qt::Key_F3);
    QVERIFY(wait_idle());
    QTRY_COMPARE(window.pdf_view->currentPage(), 4);
    QTest::keyClick(dialog->find_input, Qt::Key_F3, Qt::ShiftModifier);
    QVERIFY(wait_idle());
    QTRY_COMPARE(window.pdf_view->currentPage(), 2);

    // Closed, the dialog goes; F3 in the window still steps, and says where.
    dialog->reject();
    // Once the window's pointer is null, the local dialog pointer must not be used, nor wait_idle,
    // which reads it. The checks below go through window.find_dialog instead.
    QTRY_VERIFY(!window.find_dialog);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F3);
    // F3 brings a dialog object back without showing it, and the search carries on with "needle"
    // though nothing is typed again: from page 2 the next hit is on page 4.
    QTRY_VERIFY(window.find_dialog && !window.find_dialog->isSearching());
    QTRY_COMPARE(window.pdf_view->currentPage(), 4);
    QVERIFY(!window.find_dialog->isVisible());
    QVERIFY2(window.status_label->text().startsWith(QStringLiteral("Page 4: match")),
             qPrintable(window.status_label->text()));
    // Past the last hit it goes round to the first.
    QTest::keyClick(&window, Qt::Key_F3);
    QTRY_VERIFY(!window.find_dialog->isSearching());
    QTRY_COMPARE(window.pdf_view->currentPage(), 2);
    QVERIFY(window.status_label->text().startsWith(QStringLiteral("Reached the end of the document")));
    // Stepping back from the first hit wraps the other way, from page 2 to page 4.
    QTest::keyClick(&window, Qt::Key_F3, Qt::ShiftModifier);
    QTRY_VERIFY(!window.find_dialog->isSearching());
    QTRY_COMPARE(window.pdf_view->currentPage(), 4);
    QVERIFY(window.find_dialog->isHidden());
    // No message box on the way.
    QCOMPARE(prompts.records.size(), 0);
}

void TestFindKeys::helpListsTheKeys()
{
    // The checks match raw HTML, so changing the bold tags or the wording in the help fails them
    // too.
    const QString html = HelpDialog::help_html();
    QVERIFY(html.contains(QStringLiteral("<b>F3</b>")));
    QVERIFY(html.contains(QStringLiteral("<b>Shift+F3</b>")));
    QVERIFY(html.contains(QStringLiteral("Shift+Enter in the Find field")));
    QVERIFY(html.contains(QStringLiteral("<b>Ctrl+Shift+F</b>")));
    QVERIFY(html.contains(QStringLiteral("Annotations tab lists every annotation")));
}

QTEST_MAIN(TestFindKeys)
#include "tst_find_keys.moc"
