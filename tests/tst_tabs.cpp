// Several documents in one window: each in a tab of its own, with the
// window's title, bars and tools following the tab in front.

#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"
#include "support/WindowTestFixture.h"

#include "app/ReaderStartup.h"
#include "app/window/DocumentTab.h"
#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "session/DocumentSession.h"
#include "tools/AnnotationShapeTool.h"
#include "tools/AnnotationTool.h"
#include "tools/AnnotationToolbar.h"
#include "tools/FindDialog.h"
#include "view/PDFView.h"
#include "workflow/DocumentPath.h"
#include "workflow/DocumentTabs.h"
#include "workflow/ReaderPreferences.h"
#include "workflow/UnsavedChangesGuard.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QTest>

namespace {
// QSettings objects with the same names share their values within one process, so what a test
// writes through this temporary is visible to other such objects at once.
QSettings store() { return QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")); }

// One small quad is enough: the tests add this to page 1 just to give a document unsaved changes.
PdfNewAnnotation highlight()
{
    PdfNewAnnotation annotation;
    annotation.type = QStringLiteral("Highlight");
    annotation.quads = {QRectF(72, 80, 200, 20)};
    return annotation;
}

// Texts are listed in the order of the bar, so a moved tab shows up in its new position.
QStringList tabTexts(const DocumentTabs &bar)
{
    QStringList texts;
    for (int i = 0; i < bar.count(); ++i)
        texts << bar.tabText(i);
    return texts;
}
} // namespace

// The tests open small PDFs in one window, switch, move, close and reopen their tabs, and check
// what the window shows for the tab in front. Documents mostly differ in page count, so
// `total_pages` tells which one is in front. Members of the window such as `pdf_view` and
// `session` change with the front tab, so they are read again after a switch. Dialogs are answered
// by `prompts`: a test queues the buttons before the action that asks, and inspects the recorded
// questions afterwards.
class TestTabs : public QObject, private WindowTestFixture
{
    Q_OBJECT

private:
    QString fixture(const QString &name, int pages, const QStringList &texts = {})
    {
        // Names may contain a folder, as in `x/same.pdf`, which has to exist before the PDF is
        // written.
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        FixtureOptions options;
        options.pages = pages;
        options.page_texts = texts;
        return writePdf(path(name), options);
    }
    // The tray icon can be null, hence the check before it is hidden.
    TarvikPDFReader &quietWindow(EngineMode mode = EngineMode::Virtual)
    {
        TarvikPDFReader &w = newWindow(mode);
        if (w.tray_icon)
            w.tray_icon->hide();
        return w;
    }
    void openCleanly(TarvikPDFReader &w, const QString &file)
    {
        // Opening must add no prompt. The count is compared with the one before, so questions
        // recorded earlier in the test do not matter.
        const qsizetype before = prompts->records.size();
        w.open_file(file);
        // value() returns an empty record when nothing was added, so building the message does not
        // read past the end.
        QVERIFY2(prompts->records.size() == before, qPrintable(prompts->records.value(before).text));
        QVERIFY(w.is_pdf_loaded);
    }
    int frontIndex(TarvikPDFReader &w) { return static_cast<int>(w.tabs().indexOf(w.current_tab)); }
    // The whole text must match, so a question that names another file does not count.
    bool asked(const QString &text) const
    {
        return std::any_of(prompts->records.begin(), prompts->records.end(),
                           [&](const PromptRecord &record) { return record.text == text; });
    }

private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    // What each tool shows is the front tab's: b's, then a's, then b's again.
    void toolsFollowTheTabInFront_data()
    {
        // `in_a` and `in_b` are fragments to look for in what observe() returns, not whole texts.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("in_a");
        QTest::addColumn<QString>("in_b");
        QTest::newRow("title") << "title" << " - a.pdf" << " - b.pdf";
        // The file with two pages is still on page 1, while b.pdf was moved to page 3 of 5. The
        // second number comes from the view, so label and view must agree.
        QTest::newRow("page bar") << "page bar" << "Page 1/2, field 1" << "Page 3/5, field 3";
        QTest::newRow("file info") << "file info" << "a.pdf | " << "b.pdf | ";
        QTest::newRow("save state") << "save state" << "saved" << "unsaved";
        QTest::newRow("properties") << "properties" << "a.pdf" << "b.pdf";
        // The word searched for is on page 4 of b.pdf and nowhere in a.pdf, where the view
        // therefore stays on page 1.
        QTest::newRow("find") << "find" << "page 1" << "page 4";
        QTest::newRow("annotation toolbar") << "annotation toolbar" << "annotates a.pdf" << "annotates b.pdf";
    }
    void toolsFollowTheTabInFront()
    {
        QFETCH(QString, tool);
        QFETCH(QString, in_a);
        QFETCH(QString, in_b);
        TarvikPDFReader &w = quietWindow(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        openCleanly(w, fixture(QStringLiteral("a.pdf"), 2, {QStringLiteral("alpha"), QStringLiteral("alpha")}));
        openCleanly(w, fixture(QStringLiteral("b.pdf"), 5,
                               {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                                QStringLiteral("beta"), QStringLiteral("five")}));
        QCOMPARE(w.tabs().size(), 2);
        // Page 3 is neither where a document opens nor where the search ends, so it can be told
        // apart from both.
        w.pdf_view->setCurrentPage(3);
        QString error;
        QVERIFY2(w.annotation_tool->add(1, highlight(), nullptr, &error), qPrintable(error));

        // The lambda goes through `w` each time instead of keeping pointers, so the same code
        // reads b.pdf, then a.pdf, then b.pdf again.
        const auto observe = [&]() -> QString {
            if (tool == QLatin1String("title"))
                return w.windowTitle();
            if (tool == QLatin1String("page bar"))
                return QStringLiteral("%1, field %2").arg(w.page_info_label->text()).arg(w.pdf_view->currentPage());
            if (tool == QLatin1String("file info"))
                return w.file_info_label->text();
            if (tool == QLatin1String("save state")) {
                // The Save action and the star in the title must tell the same story. If they
                // disagree the result is "mixed", which fits neither expected fragment.
                const bool unsaved = w.save_action->isEnabled() && w.windowTitle().startsWith(QLatin1Char('*'));
                const bool saved = !w.save_action->isEnabled() && !w.windowTitle().startsWith(QLatin1Char('*'));
                return unsaved ? QStringLiteral("unsaved") : saved ? QStringLiteral("saved") : QStringLiteral("mixed");
            }
            if (tool == QLatin1String("properties")) {
                QString texts;
                // The handler is set before the dialog opens, because the labels are gathered
                // while show_properties() runs. It is cleared afterwards since it refers to the
                // local `texts`.
                prompts->on_dialog = [&texts](QDialog *dialog) {
                    for (const QLabel *label : dialog->findChildren<QLabel *>())
                        texts += label->text() + QLatin1Char('\n');
                };
                w.show_properties();
                prompts->on_dialog = {};
                return texts;
            }
            if (tool == QLatin1String("annotation toolbar")) {
                w.annotation_toolbar->buttonFor(QStringLiteral("Square"))->click();
                const bool front = w.annotation_shapes->activeType() == QLatin1String("Square");
                // Unchecking the action puts the tool back, so the next call to observe() starts
                // from the same state and its click activates the tool again.
                w.annotation_shapes->actionFor(QStringLiteral("Square"))->setChecked(false);
                return front ? QStringLiteral("annotates ") + QFileInfo(w.current_file).fileName()
                             : QStringLiteral("another tab's tool");
            }
            // The "find" row has no test of its own: a name that matched nothing above ends up
            // here.
            w.find_text();
            FindDialog *dialog = w.find_dialog;
            dialog->find_input->setText(QStringLiteral("beta"));
            dialog->find_next();
            // The search goes on after find_next() returns. The page is read once it has ended, or
            // after ten seconds a text is returned that no row accepts.
            if (!QTest::qWaitFor([&] { return !dialog->isSearching(); }, 10000))
                return QStringLiteral("still searching");
            return QStringLiteral("page %1").arg(w.pdf_view->currentPage());
        };
        const QString b_first = observe();
        QVERIFY2(b_first.contains(in_b), qPrintable(b_first));
        w.document_tabs->selectNumber(1);
        QCOMPARE(w.current_file, DocumentPath::normalised(path(QStringLiteral("a.pdf"))));
        const QString a_shown = observe();
        // The second condition is needed because "unsaved" contains "saved": without it, b.pdf's
        // state would pass for a.pdf's.
        QVERIFY2(a_shown.contains(in_a) && !a_shown.contains(in_b), qPrintable(a_shown));
        w.document_tabs->selectNext();
        const QString b_again = observe();
        QVERIFY2(b_again.contains(in_b), qPrintable(b_again));
        QCOMPARE(w.view_stack->currentWidget(), static_cast<QWidget *>(w.pdf_view));
    }

    // Closing a tab whose document has unsaved changes asks first; the
    // exit asks for a tab behind the front one too, bringing it forward.
    void unsavedChangesAskBeforeTheTabGoes_data()
    {
        // `tabs_left` decides the later checks too: 2 means cancelled, with b.pdf in front and
        // still changed; 1 means that a.pdf alone is left.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<int>("tabs_left");
        QTest::newRow("Ctrl+W, cancel") << "close" << QMessageBox::Cancel << 2;
        QTest::newRow("Ctrl+W, discard") << "close" << QMessageBox::Discard << 1;
        QTest::newRow("middle click, discard") << "middle click" << QMessageBox::Discard << 1;
        QTest::newRow("exit, cancel") << "exit" << QMessageBox::Cancel << 2;
    }
    void unsavedChangesAskBeforeTheTabGoes()
    {
        QFETCH(QString, how);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(int, tabs_left);
        // With the general exit question off, the exit row meets just the one about unsaved
        // changes, as the count of one prompt below requires.
        store().setValue(ReaderPreferences::CONFIRM_EXIT_KEY, false);
        TarvikPDFReader &w = quietWindow(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        openCleanly(w, fixture(QStringLiteral("a.pdf"), 2));
        openCleanly(w, fixture(QStringLiteral("b.pdf"), 3));
        QString error;
        QVERIFY2(w.annotation_tool->add(1, highlight(), nullptr, &error), qPrintable(error));
        const QString question = UnsavedChangesGuard::questionText(QStringLiteral("b.pdf"));
        // The answer is queued first because the question comes up inside the call that closes.
        prompts->buttons << answer;
        if (how == QLatin1String("close")) {
            w.close_action->trigger();
        } else if (how == QLatin1String("middle click")) {
            // a.pdf is brought forward so that the click closes a tab behind it. selectNumber()
            // counts from 1 but tabRect() from 0, so tabRect(1) is b.pdf's tab.
            w.document_tabs->selectNumber(1);
            QTest::mouseClick(w.document_tabs, Qt::MiddleButton, {}, w.document_tabs->tabRect(1).center());
        } else {
            // The exit starts from a.pdf, which has no changes; b.pdf ending up in front shows
            // that the question brought it there.
            w.document_tabs->selectNumber(1);
            QVERIFY(!w.close());
            QVERIFY(w.isVisible());
        }
        QVERIFY2(asked(question), qPrintable(prompts->records.value(0).text));
        QCOMPARE(prompts->records.size(), 1); // not the plain Close question as well
        QCOMPARE(w.tabs().size(), tabs_left);
        const QString front = tabs_left == 2 ? QStringLiteral("b.pdf") : QStringLiteral("a.pdf");
        QCOMPARE(w.current_file, DocumentPath::normalised(path(front)));
        QVERIFY(w.windowTitle().endsWith(QStringLiteral(" - ") + front));
        // After Cancel the front document is b.pdf with its annotation; after Discard it is a.pdf,
        // which was never changed.
        QCOMPARE(w.session->changes().hasUnsavedChanges(), tabs_left == 2);
    }

    // A tab closed while its page renders or its search runs goes at once;
    // the tab left in front goes on as before.
    void tabClosedWhileBusy_data()
    {
        QTest::addColumn<bool>("searching");
        QTest::newRow("rendering") << false;
        QTest::newRow("searching") << true;
    }
    void tabClosedWhileBusy()
    {
        QFETCH(bool, searching);
        TarvikPDFReader &w = quietWindow(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        openCleanly(w, fixture(QStringLiteral("a.pdf"), 2));
        // Thirty pages with heavy content keep the renderer or the search at work long enough for
        // the tab to be closed in the middle of it.
        FixtureOptions slow;
        slow.pages = 30;
        slow.busy_operations = 20000;
        openCleanly(w, writePdf(path(QStringLiteral("slow.pdf")), slow));
        if (searching) {
            w.find_text();
            w.find_dialog->find_input->setText(QStringLiteral("nowhere"));
            w.find_dialog->find_next();
            // Checked straight after the start, so the test fails here if there is no running
            // search left to interrupt.
            QVERIFY(w.find_dialog->isSearching());
        } else {
            QVERIFY(w.pdf_view->isRendering());
        }
        prompts->buttons << QMessageBox::Yes;
        w.close_current_file();
        QCOMPARE(w.tabs().size(), 1);
        QVERIFY(w.current_file.endsWith(QStringLiteral("a.pdf")));
        // Moving to page 2 makes the remaining tab render anew, which shows that closing its
        // neighbour did not stop its own work.
        w.pdf_view->setCurrentPage(2);
        QTRY_VERIFY(!w.pdf_view->currentPixmap().isNull() && !w.pdf_view->isRendering());
        QCOMPARE(w.page_info_label->text(), QStringLiteral("Page 2/2"));
    }

    // Behind another tab a document keeps only the image of its page on
    // screen, which is what shows again when it comes back.
    void tabBehindKeepsOnlyItsPageOnScreen()
    {
        TarvikPDFReader &w = quietWindow(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        openCleanly(w, fixture(QStringLiteral("a.pdf"), 6));
        // Waiting for an image of each page puts several into the cache, so there is something to
        // drop when the tab goes behind.
        for (int page = 1; page <= 3; ++page) {
            w.pdf_view->setCurrentPage(page);
            QTRY_VERIFY(!w.session->renderScheduler().cache().anyImageOf(page).isNull());
        }
        QTRY_VERIFY(!w.pdf_view->isRendering());
        // The cache key identifies the pixmap's contents. Finding the same key later shows that
        // this image was kept, not rendered again.
        const qint64 shown_key = w.pdf_view->currentPixmap().cacheKey();
        // Taken now because `w.session` belongs to b.pdf after the next open, while the checks
        // below are about a.pdf's cache.
        RenderScheduler &behind = w.session->renderScheduler();
        QVERIFY(behind.cache().count() > 1);
        openCleanly(w, fixture(QStringLiteral("b.pdf"), 2));
        QVERIFY(!behind.cache().anyImageOf(3).isNull());
        // Renders still under way when it went behind bring nothing else back.
        QTRY_COMPARE(behind.pendingCount(), 0);
        // Pages 1 and 2 were visited, and page 4 is next to the page on screen, so it may have
        // been rendered ahead. A null pixmap means that no image is held.
        for (int page : {1, 2, 4})
            QCOMPARE(behind.cache().anyImageOf(page), QPixmap());
        QVERIFY(!behind.cache().anyImageOf(3).isNull());
        w.document_tabs->selectNumber(1);
        QCOMPARE(w.pdf_view->currentPage(), 3);
        QCOMPARE(w.pdf_view->currentPixmap().cacheKey(), shown_key);
        // In front again, its neighbours come back into the cache.
        w.pdf_view->setCurrentPage(4);
        QTRY_VERIFY(!behind.cache().anyImageOf(4).isNull());
    }

    // Ctrl+Shift+T brings the tab closed last back where it stood, at its page.
    void closedTabReopensAtItsPlace()
    {
        TarvikPDFReader &w = quietWindow();
        for (const QString &name : {QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")})
            openCleanly(w, fixture(name, 5));
        w.document_tabs->selectNumber(2);
        // Page 4 is not where a document opens, so finding it after the reopening shows that the
        // place was remembered.
        w.pdf_view->setCurrentPage(4);
        prompts->buttons << QMessageBox::Yes; // "Are you sure you want to close the current file?"
        // close_tab() counts from 0, unlike selectNumber(2) above; both mean b.pdf. The tab to its
        // right, c.pdf, then comes to the front.
        w.close_tab(1);
        QCOMPARE(tabTexts(*w.document_tabs), (QStringList{"a.pdf", "c.pdf"}));
        QVERIFY(w.current_file.endsWith(QStringLiteral("c.pdf")));
        w.reopen_closed_tab();
        QCOMPARE(tabTexts(*w.document_tabs), (QStringList{"a.pdf", "b.pdf", "c.pdf"}));
        QCOMPARE(frontIndex(w), 1);
        QVERIFY(w.current_file.endsWith(QStringLiteral("b.pdf")));
        QCOMPARE(w.session->currentPage(), 4);
        QCOMPARE(w.page_info_label->text(), QStringLiteral("Page 4/5"));
        // Nothing more to reopen: nothing happens.
        w.reopen_closed_tab();
        QCOMPARE(w.tabs().size(), 3);
        // The last tab closed leaves the welcome page, and comes back too.
        prompts->buttons << QMessageBox::Yes << QMessageBox::Yes << QMessageBox::Yes;
        // Three tabs and three queued answers: each close asks its question once.
        for (int i = 0; i < 3; ++i)
            w.close_current_file();
        QVERIFY(!w.is_pdf_loaded);
        QCOMPARE(w.view_stack->currentWidget(), static_cast<QWidget *>(w.welcome_page));
        QVERIFY(w.document_tabs->isHidden());
        // One call brings back one tab, the one closed last, although three were closed.
        w.reopen_closed_tab();
        QVERIFY(w.is_pdf_loaded);
        QCOMPARE(w.tabs().size(), 1);
    }

    // A file open already goes to its tab; names the same in two folders
    // show the folder; the bar shows with two tabs, or always if asked.
    void tabBarNamesAndShowsTheTabs()
    {
        TarvikPDFReader &w = quietWindow();
        const QString a = fixture(QStringLiteral("a.pdf"), 2);
        openCleanly(w, a);
        QVERIFY(w.document_tabs->isHidden());
        openCleanly(w, fixture(QStringLiteral("x/same.pdf"), 3));
        openCleanly(w, fixture(QStringLiteral("y/same.pdf"), 4));
        QVERIFY(!w.document_tabs->isHidden());
        // The folder is added just where names clash, so a.pdf keeps its plain name.
        QCOMPARE(tabTexts(*w.document_tabs),
                 (QStringList{"a.pdf", QStringLiteral("x") + QDir::separator() + "same.pdf",
                              QStringLiteral("y") + QDir::separator() + "same.pdf"}));
        QCOMPARE(w.document_tabs->tabToolTip(1), DocumentPath::normalised(path(QStringLiteral("x/same.pdf"))));

        // Opening the same path again adds no tab. The count stays at 3, and the front goes to
        // index 0 with its two pages.
        openCleanly(w, a);
        QCOMPARE(w.tabs().size(), 3);
        QCOMPARE(frontIndex(w), 0);
        QCOMPARE(w.total_pages, 2);

        // A tab dragged elsewhere keeps its document.
        w.document_tabs->moveTab(0, 2);
        QCOMPARE(tabTexts(*w.document_tabs).last(), QStringLiteral("a.pdf"));
        // After the move the order is x/same.pdf, y/same.pdf, a.pdf, so number 3 has 2 pages and
        // number 1 has 3.
        w.document_tabs->selectNumber(3);
        QCOMPARE(w.total_pages, 2);
        w.document_tabs->selectNumber(1);
        QCOMPARE(w.total_pages, 3);

        // With new tabs off, a file replaces the one in front.
        store().setValue(ReaderPreferences::OPEN_IN_NEW_TABS_KEY, false);
        prompts->clear();
        // x/same.pdf is in front at this point, so z.pdf takes its place at the start of the bar
        // and the number of tabs stays the same.
        openCleanly(w, fixture(QStringLiteral("z.pdf"), 6));
        QCOMPARE(w.tabs().size(), 3);
        QCOMPARE(tabTexts(*w.document_tabs).first(), QStringLiteral("z.pdf"));

        // One document: the bar shows only when asked to always.
        TarvikPDFReader &one = quietWindow();
        openCleanly(one, a);
        QVERIFY(one.document_tabs->isHidden());
        store().setValue(ReaderPreferences::ALWAYS_SHOW_TAB_BAR_KEY, true);
        // The window is already open when the preference is written, so it is told to read its
        // preferences again.
        one.apply_preferences();
        QVERIFY(!one.document_tabs->isHidden());
    }

    // The test starts from the middle one of three tabs, index 1. `front` counts from 0, so 2 is
    // one step forward, 0 one step back, and 1 no change.
    void keysSwitchAndCloseTabs_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<int>("front");
        QTest::newRow("Ctrl+Tab") << QKeyCombination(Qt::ControlModifier, Qt::Key_Tab) << 2;
        // Qt reports Tab with Shift held as Key_Backtab, so that is the key to send.
        QTest::newRow("Ctrl+Shift+Tab") << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab)
                                        << 0;
        QTest::newRow("Ctrl+PageDown") << QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown) << 2;
        QTest::newRow("Ctrl+PageUp") << QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp) << 0;
        QTest::newRow("Alt+1") << QKeyCombination(Qt::AltModifier, Qt::Key_1) << 0;
        QTest::newRow("Alt+3") << QKeyCombination(Qt::AltModifier, Qt::Key_3) << 2;
        QTest::newRow("Alt+9, no such tab") << QKeyCombination(Qt::AltModifier, Qt::Key_9) << 1;
    }
    void keysSwitchAndCloseTabs()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(int, front);
        TarvikPDFReader &w = quietWindow();
        w.show();
        w.activateWindow();
        // Shortcuts work in the active window, so the keys must wait until it is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The page count follows from the first letter: a.pdf gets 2, b.pdf 3 and c.pdf 4. The tab
        // at index `front` therefore has 2 + front pages.
        for (const QString &name : {QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")})
            openCleanly(w, fixture(name, 2 + int(name.at(0).unicode() - 'a')));
        w.document_tabs->selectNumber(2);
        QTest::keyClick(&w, key.key(), key.keyboardModifiers());
        QCOMPARE(frontIndex(w), front);
        QCOMPARE(w.total_pages, 2 + front);
        // Ctrl+W closes the tab in front, with its question.
        prompts->buttons << QMessageBox::Yes;
        QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(prompts->last().title, QStringLiteral("Close File"));
        QCOMPARE(w.tabs().size(), 2);
    }

    // With the preference on, the tabs of the last exit come back in order,
    // the front one in front and open, the others when first shown.
    void tabsComeBackOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void tabsComeBackOnlyWhenAsked()
    {
        QFETCH(bool, reopen);
        // With the exit question off, close() can succeed below without a queued answer.
        store().setValue(ReaderPreferences::CONFIRM_EXIT_KEY, false);
        store().setValue(ReaderPreferences::REOPEN_DOCUMENTS_KEY, reopen);
        {
            TarvikPDFReader &w = quietWindow();
            for (const QString &name : {QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")})
                openCleanly(w, fixture(name, 5));
            // c.pdf was opened last and is in front, so it is the one left on page 3; b.pdf is
            // then selected and left on page 2.
            w.pdf_view->setCurrentPage(3);
            w.document_tabs->selectNumber(2);
            w.pdf_view->setCurrentPage(2);
            QVERIFY(w.close());
        }
        TarvikPDFReader &w = quietWindow();
        // The return value says whether there are tabs to restore, which must be so exactly when
        // the preference is on.
        QCOMPARE(w.restore_open_tabs_when_shown(), reopen);
        QTRY_COMPARE(w.is_pdf_loaded, reopen);
        if (!reopen) {
            // A window with nothing loaded still holds one tab, an empty one.
            QCOMPARE(w.tabs().size(), 1);
            return;
        }
        QCOMPARE(tabTexts(*w.document_tabs), (QStringList{"a.pdf", "b.pdf", "c.pdf"}));
        QCOMPARE(frontIndex(w), 1);
        QCOMPARE(w.session->currentPage(), 2);
        // The tabs behind have their names in the bar but no open document: the first has loaded
        // no PDF, and the third has not even been built.
        QVERIFY(!w.tabs().at(0)->parts.is_pdf_loaded);
        QVERIFY(!w.tabs().at(2)->isBuilt());
        w.document_tabs->selectNumber(3);
        QVERIFY(w.is_pdf_loaded);
        // The page kept for c.pdf is applied when its tab is first shown, not when the window
        // starts.
        QCOMPARE(w.session->currentPage(), 3);
        QCOMPARE(w.page_info_label->text(), QStringLiteral("Page 3/5"));
    }

    // Files named on the command line open as tabs, the first in front;
    // the others open once shown, and one that is gone leaves no tab.
    void severalFilesOnTheCommandLine()
    {
        // ReaderStartup makes the window here instead of newWindow(), so the engine mode has to be
        // set beforehand.
        useEngineMode(EngineMode::Virtual);
        const QString a = fixture(QStringLiteral("a.pdf"), 2);
        const QString b = fixture(QStringLiteral("b.pdf"), 3);
        const QString c = fixture(QStringLiteral("c.pdf"), 4);
        // The list starts with the program's name, as a command line does. gone.pdf is named but
        // never written.
        ReaderStartup startup({QStringLiteral("reader"), QStringLiteral("--new-window"), a, b, c,
                               path(QStringLiteral("gone.pdf"))});
        startup.startMainWindow();
        TarvikPDFReader &w = *startup.window();
        if (w.tray_icon)
            w.tray_icon->hide();
        QTRY_VERIFY(w.is_pdf_loaded);
        // The missing file has a tab at first, because a file behind the front one is not opened
        // until its tab is shown.
        QCOMPARE(tabTexts(*w.document_tabs), (QStringList{"a.pdf", "b.pdf", "c.pdf", "gone.pdf"}));
        QCOMPARE(frontIndex(w), 0);
        QCOMPARE(w.total_pages, 2);
        w.document_tabs->selectNumber(3);
        QCOMPARE(w.total_pages, 4);
        // Selecting the tab triggers the attempt to open the file. It fails with a prompt, the tab
        // is removed, and a loaded document is in front again.
        w.document_tabs->selectNumber(4);
        QCOMPARE(prompts->last().text, QStringLiteral("File does not exist"));
        QCOMPARE(tabTexts(*w.document_tabs), (QStringList{"a.pdf", "b.pdf", "c.pdf"}));
        QVERIFY(w.is_pdf_loaded);
    }
};

QTEST_MAIN(TestTabs)
#include "tst_tabs.moc"
