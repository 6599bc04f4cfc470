// The outline and thumbnail sidebar, links on the page and Back/Forward,
// through the real main window, headless. Nothing is really opened: the
// desktop opener is replaced and every box is answered by the recorder.

#include "support/NavigationPdfFixtures.h"
#include "support/PdfFixtures.h"
#include "support/WindowTestFixture.h"

#include "app/window/TarvikPDFReader.h"
#include "ui/UrlOpener.h"
#include "navigation/NavigationSidebar.h"
#include "navigation/OutlineModel.h"
#include "navigation/PageLinkOverlay.h"
#include "navigation/ReaderNavigation.h"
#include "navigation/ThumbnailModel.h"
#include "navigation/ThumbnailRenderer.h"
#include "view/PDFView.h"
#include "view/PageLayout.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

// Drives the main window with simulated keys and clicks over PDFs built for the purpose, and
// checks the page, status bar, pointer, tool tip and message boxes that result. Tests start from
// openFile(), which makes a new window, loads a fixture and waits for its first page, or from
// newWindow() where a restart is imitated. Outline, links and thumbnails arrive after the page
// does, so the tests poll for them before acting. Page positions are given in PDF coordinates and
// converted by onPage(). The declaration here lets an engine mode be a column of test data.
Q_DECLARE_METATYPE(EngineMode)

namespace {

// dest is raw PDF destination text, in which "@P" and a number stand for that page of the fixture.
// open says whether the file stores the entry as expanded.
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

// Ten pages; chapter 1 (open) on pages 1-3, chapter 2 (closed) from page 4.
NavigationFixture manual()
{
    NavigationFixture fixture;
    fixture.pages = 10;
    // "Missing" names page 40 of a ten-page file, which makes it an entry without a target.
    // Section 2.1 lies inside the closed chapter, so it is not visible in the tree until that is
    // expanded.
    fixture.outline = {
        entry(QStringLiteral("Chapter 1"), "[@P1 /Fit]",
              {entry(QStringLiteral("Section 1.1"), "[@P2 /XYZ 0 400 null]"),
               entry(QStringLiteral("Missing"), "[40 /Fit]")},
              true),
        entry(QStringLiteral("Chapter 2"), "[@P4 /Fit]", {entry(QStringLiteral("Section 2.1"), "[@P6 /Fit]")}),
    };
    // The outer list goes by page, so these links are all on page 1. The rectangles are 20 points
    // high and 50 apart, with middles at 710, 660, 610 and so on down to 360; links_data() uses
    // those heights to pick a link, so the two must be changed together.
    fixture.page_links = {{
        LinkFixture{"[100 700 300 720]", "/Dest [@P7 /XYZ 0 300 null]"},
        LinkFixture{"[100 650 300 670]", "/A << /S /URI /URI (https://example.com/guide?id=1) >>"},
        LinkFixture{"[100 600 300 620]", "/A << /S /URI /URI (mailto:help@example.com) >>"},
        LinkFixture{"[100 550 300 570]", "/A << /S /URI /URI (javascript:alert\\(1\\)) >>"},
        LinkFixture{"[100 500 300 520]", "/A << /S /URI /URI (file:///etc/passwd) >>"},
        LinkFixture{"[100 450 300 470]", "/A << /S /Launch /F (calc.exe) >>"},
        LinkFixture{"[100 400 300 420]", "/A << /S /URI /URI (C:\\\\Windows\\\\calc.exe) >>"},
        LinkFixture{"[100 350 300 370]", "/Dest [40 /Fit]"},
    }};
    return fixture;
}

} // namespace

class TestNavigation : public QObject, private WindowTestFixture
{
    Q_OBJECT

private:
    // Leaves a shown window with its first page drawn and an empty prompt record, so that a test
    // counts just the boxes it causes itself. Answers for expected boxes are set after this call,
    // because the recorder is cleared at its end.
    TarvikPDFReader &openFile(EngineMode mode, const NavigationFixture &fixture,
                              const QString &name = QStringLiteral("manual.pdf"))
    {
        newWindow(mode);
        window->show();
        window->open_file(writeBytes(path(name), makeNavigationPdf(fixture)));
        waitForPage();
        prompts->clear();
        return *window;
    }
    void waitForPage()
    {
        // The three conditions belong together: while a page is drawn again after a zoom or a
        // turn, the old pixmap may still be there, so a pixmap alone does not prove that the view
        // has settled.
        QTRY_VERIFY_WITH_TIMEOUT(window->is_pdf_loaded && !window->pdf_view->isRendering()
                                     && !window->pdf_view->currentPixmap().isNull(),
                                 20000);
    }
    NavigationSidebar *sidebar() const { return window->navigation->sidebar(); }
    int page() const { return window->pdf_view->currentPage(); }
    void back() { window->navigation->backAction()->trigger(); }
    void forward() { window->navigation->forwardAction()->trigger(); }
    // Searches the whole tree from the first top-level row and stops at the first exact match. A
    // title that is not there, or not read yet, gives an invalid index, which callers can poll on.
    QModelIndex outlineIndex(const QString &title) const
    {
        const QModelIndexList found = sidebar()->outlineModel()->match(
            sidebar()->outlineModel()->index(0, 0), Qt::DisplayRole, title, 1,
            Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }
    // Where a point of a page (PDF user space, y up) is shown in the viewport.
    QPoint onPage(double x, double y, int page = 1) const
    {
        // PDF counts y from the bottom of the page and the view from the top, so y is flipped on
        // the 792-point page height: 710 becomes 82 from the top.
        return window->pdf_view->viewportPositionOf(page, QPointF(x, 792 - y)).toPoint();
    }
    QWidget *viewport() const { return window->pdf_view->graphicsView()->viewport(); }
    // Scrolls the view so that (x, y) of page 1 is on screen.
    void bringIntoView(double x, double y)
    {
        window->pdf_view->ensurePageRectVisible(1, QRectF(x, 792 - y, 1, 1), 50);
    }
    // Moves the pointer over (x, y) once the page's links are known.
    void pointAt(double x, double y)
    {
        const QPoint at = onPage(x, y);
        // The overlay learns the links some time after the page is shown. Moved earlier, the
        // pointer would find no link, and no further move would follow to correct that.
        QTRY_VERIFY(window->navigation->linkOverlay()->linkAt(at));
        QTest::mouseMove(viewport(), at);
    }

private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup()
    {
        // links() installs an opener that holds a reference to a list local to that test, so it
        // must not outlive the test.
        UrlOpener::setOpener({});
        tearDown();
    }

    void outlineInTheSidebar();
    void outlineFollowsTheReader();
    void chosenChapterStaysHighlighted();
    void noOutline_data();
    void noOutline();
    void historyOfJumps();
    void aJumpAfterBackDropsThePlacesAhead();
    void newFileStartsANewHistory();
    void links_data();
    void links();
    void webLinkWithoutBrowser();
    void linksOnATurnedAndZoomedPage();
    void linkOnALaterPageInContinuousMode();
    void linkTargetAtTheTopOfAZoomedPage();
    void aZoomChosenRightAfterOpeningStays();
    void pageWithManyLinks();
    void thumbnailsOnlyInSight();
    void sidebarRemembered();
    void pageFollowsTheSidebar_data();
    void pageFollowsTheSidebar();
};

void TestNavigation::outlineInTheSidebar()
{
    openFile(EngineMode::Full, manual());
    // The tab is enabled once the outline has been read, so this also waits for the model to be
    // filled.
    QTRY_VERIFY(sidebar()->tabs()->isTabEnabled(NavigationSidebar::OUTLINE_TAB));
    QTreeView *tree = sidebar()->outlineView();
    // Open and closed as the file stores them.
    QVERIFY(tree->isExpanded(outlineIndex(QStringLiteral("Chapter 1"))));
    QVERIFY(!tree->isExpanded(outlineIndex(QStringLiteral("Chapter 2"))));

    // Enter on an entry goes to its page and point.
    window->navigation->sidebarAction()->trigger();
    QVERIFY(sidebar()->isVisible());
    tree->setFocus();
    tree->setCurrentIndex(outlineIndex(QStringLiteral("Section 1.1")));
    QTest::keyClick(tree, Qt::Key_Return);
    QTRY_COMPARE(page(), 2);
    waitForPage();
    // A click too.
    const QModelIndex chapter2 = outlineIndex(QStringLiteral("Chapter 2"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(chapter2).center());
    QTRY_COMPARE(page(), 4);
    // An entry whose page is not in the file goes nowhere.
    const QModelIndex missing = outlineIndex(QStringLiteral("Missing"));
    // Such an entry is shown but cannot be chosen. The click below confirms that it leaves the
    // page alone.
    QVERIFY(!(missing.flags() & Qt::ItemIsSelectable));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(missing).center());
    // A jump that must not happen cannot be polled for, so a wrong one is given time to show
    // itself.
    QTest::qWait(50);
    QCOMPARE(page(), 4);
    // Typing jumps to the entry starting with the letters typed.
    tree->setFocus();
    QTest::keyClicks(tree, QStringLiteral("Sec"));
    // Section 2.1 begins with the same letters, but its chapter is closed and the search goes
    // through the visible entries.
    QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("Section 1.1"));

    // The places are 1, 2 and 4. Back gives 2 and then 1, so neither the click on the dead entry
    // nor the typing added a place of its own.
    back();
    QTRY_COMPARE(page(), 2);
    back();
    QTRY_COMPARE(page(), 1);
}

// A chapter whose first section starts on its own page: clicked, the
// chapter is the entry shown, until the reader turns to another section.
void TestNavigation::chosenChapterStaysHighlighted()
{
    NavigationFixture fixture;
    fixture.pages = 4;
    fixture.outline = {
        entry(QStringLiteral("Part A"), "[@P1 /Fit]"),
        entry(QStringLiteral("Part B"), "[@P3 /Fit]", {entry(QStringLiteral("Intro"), "[@P3 /XYZ 0 500 null]")},
              true),
        entry(QStringLiteral("Part C"), "[@P4 /Fit]"),
    };
    openFile(EngineMode::Full, fixture);
    window->navigation->sidebarAction()->trigger();
    QTreeView *tree = sidebar()->outlineView();
    QTRY_VERIFY(outlineIndex(QStringLiteral("Part B")).isValid());
    const QModelIndex part_b = outlineIndex(QStringLiteral("Part B"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(part_b).center());
    QTRY_COMPARE(page(), 3);
    waitForPage();
    // Part B and Intro both start on page 3. Going by the page alone, the highlight would land on
    // Intro, so the entry the reader chose has to take precedence.
    QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("Part B"));
    // Reached by turning pages, a page shows its last section.
    window->pdf_view->go_next_page();
    QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("Part C"));
    window->pdf_view->go_prev_page();
    // Paging away dropped the choice of Part B, so the same page 3 now shows the last entry that
    // starts on it.
    QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("Intro"));
}

void TestNavigation::outlineFollowsTheReader()
{
    openFile(EngineMode::Full, manual());
    QTreeView *tree = sidebar()->outlineView();
    QTRY_COMPARE(tree->currentIndex().data().toString(), QStringLiteral("Chapter 1"));
    // The entries for pages 2 to 6. Nothing starts on pages 3 and 5, so they keep the entry before
    // them; Section 2.1 becomes current on page 6 although the file stores its chapter as closed.
    const QStringList expected = {"Section 1.1", "Section 1.1", "Chapter 2", "Chapter 2", "Section 2.1"};
    for (const QString &title : expected) {
        window->pdf_view->go_next_page();
        QCOMPARE(tree->currentIndex().data().toString(), title);
    }
}

void TestNavigation::noOutline_data()
{
    QTest::addColumn<EngineMode>("mode");
    QTest::newRow("full") << EngineMode::Full;
    QTest::newRow("basic") << EngineMode::Basic;
    QTest::newRow("virtual") << EngineMode::Virtual;
}

void TestNavigation::noOutline()
{
    QFETCH(EngineMode, mode);
    NavigationFixture fixture;
    fixture.pages = 3;
    openFile(mode, fixture);
    // Once read, an empty outline leaves its tab disabled and shows the pages.
    QTRY_COMPARE(sidebar()->tabs()->currentIndex(), int(NavigationSidebar::THUMBNAIL_TAB));
    QVERIFY(!sidebar()->tabs()->isTabEnabled(NavigationSidebar::OUTLINE_TAB));
    QCOMPARE(sidebar()->thumbnailModel()->rowCount(), 3);
}

// Jumps from the page field, First and Last, the outline and the
// thumbnails are places; Previous and Next are not.
void TestNavigation::historyOfJumps()
{
    openFile(EngineMode::Full, manual());
    PDFView *view = window->pdf_view;
    QAction *back_action = window->navigation->backAction();
    QVERIFY(!back_action->isEnabled());

    view->go_next_page();                                   // 2, paging
    QTest::mouseClick(view->last_btn, Qt::LeftButton);      // 10
    QCOMPARE(page(), 10);
    view->go_prev_page();                                   // 9, paging
    view->page_input->setFocus();
    // Without the selection, the typed 5 would be added to the 9 already in the field.
    view->page_input->selectAll();
    QTest::keyClicks(view->page_input, QStringLiteral("5"));
    QTest::keyClick(view->page_input, Qt::Key_Return);       // 9 -> 5
    QCOMPARE(page(), 5);
    QTest::mouseClick(view->first_btn, Qt::LeftButton);     // 1
    window->navigation->sidebarAction()->trigger();
    sidebar()->tabs()->setCurrentIndex(NavigationSidebar::THUMBNAIL_TAB);
    QListView *thumbnails = sidebar()->thumbnailView();
    const QModelIndex eighth = sidebar()->thumbnailModel()->index(7);
    // The eighth row may lie below the visible part of the list, and a click at its rectangle
    // would then miss the viewport.
    thumbnails->scrollTo(eighth);
    QTest::mouseClick(thumbnails->viewport(), Qt::LeftButton, {}, thumbnails->visualRect(eighth).center()); // 8
    QTRY_COMPARE(page(), 8);
    QVERIFY(back_action->isEnabled());

    QList<int> visited;
    while (back_action->isEnabled()) {
        back();
        visited << page();
    }
    // A jump records both the page it leaves and the page it reaches. From 2 to 10 gives 2 and 10;
    // paging to 9 and jumping to 5 adds 9 and 5; then come 1 and 8. Back from 8 therefore visits
    // 1, 5, 9, 10 and 2. Page 1, where the file opened, is not at the far end because it was left
    // by paging.
    QCOMPARE(visited, (QList<int>{1, 5, 9, 10, 2}));
    QList<int> ahead;
    while (window->navigation->forwardAction()->isEnabled()) {
        forward();
        ahead << page();
    }
    // The same places in reverse, starting from page 2. The last one is 8, where the walk back
    // began.
    QCOMPARE(ahead, (QList<int>{10, 9, 5, 1, 8}));

    // The mouse's back button.
    QTest::mouseClick(viewport(), Qt::BackButton, {}, QPoint(20, 20));
    QCOMPARE(page(), 1);
    // Alt+Left and Alt+Right are the menu's shortcuts.
    QCOMPARE(back_action->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left));
    QCOMPARE(window->navigation->forwardAction()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Right));
}

void TestNavigation::newFileStartsANewHistory()
{
    openFile(EngineMode::Full, manual());
    QTest::mouseClick(window->pdf_view->last_btn, Qt::LeftButton);
    QVERIFY(window->navigation->backAction()->isEnabled());
    // Opened in the same window on purpose: openFile() would make a new one, whose history is
    // empty anyway.
    window->open_file(writeBytes(path(QStringLiteral("other.pdf")), makeNavigationPdf(manual())));
    waitForPage();
    QVERIFY(!window->navigation->backAction()->isEnabled());
    QVERIFY(!window->navigation->forwardAction()->isEnabled());
}

// As in a browser: after Back, a new jump leaves nothing to go forward to.
void TestNavigation::aJumpAfterBackDropsThePlacesAhead()
{
    openFile(EngineMode::Full, manual());
    PDFView *view = window->pdf_view;
    QTest::mouseClick(view->last_btn, Qt::LeftButton); // 1 -> 10
    QCOMPARE(page(), 10);
    back();
    QTRY_COMPARE(page(), 1);
    QVERIFY(window->navigation->forwardAction()->isEnabled());
    view->page_input->setFocus();
    view->page_input->selectAll();
    QTest::keyClicks(view->page_input, QStringLiteral("5"));
    QTest::keyClick(view->page_input, Qt::Key_Return); // 1 -> 5
    QCOMPARE(page(), 5);
    QVERIFY(!window->navigation->forwardAction()->isEnabled());
    // With nothing ahead, Forward must leave the page at 5 and not bring back page 10.
    forward();
    QCOMPARE(page(), 5);
    // The history now holds 1 and 5, so one step back and one forward cover it.
    back();
    QTRY_COMPARE(page(), 1);
    forward();
    QTRY_COMPARE(page(), 5);
}

void TestNavigation::links_data()
{
    QTest::addColumn<double>("y");            // the link's middle on page 1, PDF space
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QMessageBox::StandardButton>("answer"); // NoButton: no question asked
    QTest::addColumn<QString>("opened");      // what the desktop was asked to open
    QTest::addColumn<int>("page");            // the page shown after the click
    QTest::addColumn<QString>("status");      // start of the status bar's text

    using B = QMessageBox;
    const QString web = QStringLiteral("https://example.com/guide?id=1");
    // An empty status means the text is not checked, and an empty opened means that nothing may
    // reach the desktop opener.
    QTest::newRow("inside the document") << 710.0 << "Go to page 7" << B::NoButton << "" << 7 << "";
    QTest::newRow("web, confirmed") << 660.0 << web << B::Yes << web << 1 << "Opened";
    QTest::newRow("web, declined") << 660.0 << web << B::No << "" << 1 << "Link not opened";
    QTest::newRow("mail, confirmed") << 610.0 << "mailto:help@example.com" << B::Yes
                                     << "mailto:help@example.com" << 1 << "Opened";
    // This and the rows after it are refused outright: no question is asked, the opener is not
    // called and the page stays at 1, though the tool tip still tells the reader where the link
    // points.
    QTest::newRow("script") << 560.0 << "javascript:alert(1)" << B::NoButton << "" << 1 << "Link not followed";
    QTest::newRow("file") << 510.0 << "file:///etc/passwd" << B::NoButton << "" << 1 << "Link not followed";
    QTest::newRow("windows path") << 410.0 << "C:\\Windows\\calc.exe" << B::NoButton << "" << 1
                                  << "Link not followed";
    QTest::newRow("page not in the file") << 360.0 << "The page this link points to is not in this document"
                                          << B::NoButton << "" << 1 << "Link not followed";
}

void TestNavigation::links()
{
    QFETCH(double, y);
    QFETCH(QString, tip);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, opened);
    QFETCH(int, page);
    QFETCH(QString, status);
    QStringList asked_to_open;
    // Stands in for the desktop and reports success, which is what leads to the "Opened" status.
    UrlOpener::setOpener([&asked_to_open](const QUrl &url) {
        asked_to_open << url.toString(QUrl::FullyEncoded);
        return true;
    });
    openFile(EngineMode::Full, manual());
    if (answer != QMessageBox::NoButton)
        prompts->buttons = {answer};

    bringIntoView(200, y);
    const QPoint at = onPage(200, y);
    QTRY_VERIFY(window->navigation->linkOverlay()->linkAt(at));
    QTest::mouseMove(viewport(), at);
    if (!tip.isEmpty()) {
        QCOMPARE(viewport()->cursor().shape(), Qt::PointingHandCursor);
        // The tool tip may appear some time after the pointer arrives, so its text is polled for,
        // while the pointer's shape must be right at once.
        QTRY_COMPARE(QToolTip::text(), tip);
    }
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, at);

    // The fetched column hides the method of the same name, hence this->.
    QTRY_COMPARE(this->page(), page);
    QCOMPARE(asked_to_open, opened.isEmpty() ? QStringList() : QStringList{opened});
    if (answer != QMessageBox::NoButton) {
        QCOMPARE(prompts->records.size(), 1);
        QCOMPARE(prompts->last().text, QStringLiteral("Open this address in your web browser?\n\n") + tip);
        // No is the default, so pressing Enter without reading does not open the address.
        QCOMPARE(prompts->last().default_button, QMessageBox::No);
    } else {
        QVERIFY(prompts->records.isEmpty());
    }
    if (!status.isEmpty())
        QVERIFY2(window->status_label->text().startsWith(status), qPrintable(window->status_label->text()));
    // Off the links the pointer is the page's own again.
    QTest::mouseMove(viewport(), onPage(500, 100));
    // The links span x 100 to 300, so a point at x 500 is clear of them.
    QVERIFY(viewport()->cursor().shape() != Qt::PointingHandCursor);
}

// No browser could be started: the status bar says so instead of
// "Opened", and the address can go to the clipboard.
void TestNavigation::webLinkWithoutBrowser()
{
    const QString web = QStringLiteral("https://example.com/guide?id=1");
    UrlOpener::setOpener([](const QUrl &) { return false; });
    openFile(EngineMode::Full, manual());
    QGuiApplication::clipboard()->clear();
    // Two boxes in a row: the first Yes agrees to open the address, the second to copy it once
    // opening has failed.
    prompts->buttons = {QMessageBox::Yes, QMessageBox::Yes};
    bringIntoView(200, 660);
    pointAt(200, 660);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, onPage(200, 660));

    QTRY_COMPARE(window->status_label->text(),
                 QStringLiteral("Could not open %1: no web browser could be started").arg(web));
    // Both questions must have been asked; with one of them missing, the text compared below would
    // belong to the wrong box.
    QCOMPARE(prompts->records.size(), 2);
    QVERIFY2(prompts->last().text.startsWith(QStringLiteral("Could not open %1: no web browser could be started")
                                                 .arg(web)),
             qPrintable(prompts->last().text));
    QCOMPARE(QGuiApplication::clipboard()->text(), web);
}

void TestNavigation::linksOnATurnedAndZoomedPage()
{
    openFile(EngineMode::Full, manual());
    window->rotate_right();
    window->pdf_view->setZoomFactor(2.0);
    waitForPage();
    // The point is still given as on the upright page. The view's own mapping takes in the turn
    // and the zoom, so a link area that ignored either would be missed here.
    bringIntoView(120, 710);
    pointAt(120, 710);
    QCOMPARE(viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, onPage(120, 710));
    QTRY_COMPARE(page(), 7);
}

// Links are found on every page in sight, not only on the current one.
void TestNavigation::linkOnALaterPageInContinuousMode()
{
    NavigationFixture fixture = manual();
    fixture.page_links.prepend({}); // page 1 has none, page 2 the manual's
    openFile(EngineMode::Full, fixture);
    PDFView *view = window->pdf_view;
    view->setContinuousScrolling(true);
    // Small enough for page 1 to fit whole with the top of page 2 below it. At 1.5 pixels a point,
    // the scale the zoom test further down checks, a page is 792 * 1.5 * 0.3, about 356 pixels
    // high.
    view->setZoomFactor(0.3);
    view->go_first_page();
    waitForPage();
    const QRectF area(QPointF(0, 0), QSizeF(viewport()->size()));
    QVERIFY(area.contains(view->pageRectInViewport(1)));
    const QPoint at = onPage(120, 710, 2);
    // Makes sure the link on page 2 is really in sight; a click outside the viewport would test
    // nothing.
    QVERIFY(area.contains(at));
    QTRY_VERIFY(window->navigation->linkOverlay()->linkAt(at));
    QTest::mouseMove(viewport(), at);
    QCOMPARE(viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, at);

    // Page 7, with the link's target (y 300) near the top once it is shown.
    QTRY_COMPARE(page(), 7);
    QCOMPARE(view->page_info_label->text(), QStringLiteral("Page 7 of 10"));
    // Computed afresh on each call, because the view may still be scrolling while the check is
    // repeated. The target's y of 300 is 492 points below the top of page 7.
    const auto target_y = [view] { return view->viewportPositionOf(7, QPointF(0, 792 - 300)).y(); };
    QTRY_VERIFY2(target_y() >= 0 && target_y() <= 40, qPrintable(QString::number(target_y())));
    // Two pixels under the target the view must find page 7 too, so scroll position and page label
    // agree.
    QCOMPARE(view->pagePointAt(QPoint(viewport()->width() / 2, static_cast<int>(target_y()) + 2)).page, 7);
}

// On a page taller than the view, a link's target point comes to the top.
void TestNavigation::linkTargetAtTheTopOfAZoomedPage()
{
    openFile(EngineMode::Full, manual());
    PDFView *view = window->pdf_view;
    view->setZoomFactor(2.0);
    waitForPage();
    bringIntoView(200, 710);
    pointAt(200, 710);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, onPage(200, 710));

    QTRY_COMPARE(page(), 7);
    waitForPage();
    const auto target_y = [view] { return view->viewportPositionOf(7, QPointF(0, 792 - 300)).y(); };
    // At zoom 2.0 and 1.5 pixels a point, the target lies 492 * 3 = 1476 pixels down the page.
    // Merely showing the top of page 7 would therefore fail.
    QTRY_VERIFY2(target_y() >= 0 && target_y() <= 40, qPrintable(QString::number(target_y())));
}

// The window fits the page to its width shortly after opening; a zoom the
// reader chose before that stays, whether the first page came before it or not.
void TestNavigation::aZoomChosenRightAfterOpeningStays()
{
    openFile(EngineMode::Full, manual());
    PDFView *view = window->pdf_view;
    view->setZoomFactor(2.0);
    waitForPage();
    // Long enough for the delayed fit to have run, had it not been called off by the chosen zoom.
    QTest::qWait(300);
    waitForPage();
    QCOMPARE(view->zoomFactor(), 2.0);
    // The factor alone could be right while the page is drawn at another size, so the width is
    // measured too: 612 * 1.5 * 2.0 = 1836 pixels, give or take one for rounding.
    QVERIFY(std::abs(view->pageRectInViewport(1).width() - 612 * 1.5 * 2.0) <= 1);
}

void TestNavigation::pageWithManyLinks()
{
    NavigationFixture fixture;
    fixture.pages = 2;
    fixture.page_links = {manyLinks(20000)};
    openFile(EngineMode::Full, fixture);
    // Link i sits at (10 + 5 (i % 100), 10 + 5 (i / 100 % 150)).
    pointAt(12, 12);
    // By the formula above there are 100 * 150 = 15000 different positions, so with 20000 links
    // some lie on top of others: link 15000 covers link 0, the one clicked here.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, onPage(12, 12));
    QTRY_COMPARE(page(), 2);
}

void TestNavigation::thumbnailsOnlyInSight()
{
    NavigationFixture fixture;
    fixture.pages = 10000;
    openFile(EngineMode::Full, fixture);
    ThumbnailRenderer *renderer = window->navigation->thumbnails();
    QCOMPARE(renderer->renderCount(), 0); // nothing while the sidebar is hidden
    window->navigation->sidebarAction()->trigger();
    sidebar()->tabs()->setCurrentIndex(NavigationSidebar::THUMBNAIL_TAB);
    QListView *list = sidebar()->thumbnailView();
    QTRY_VERIFY(renderer->renderCount() >= 2);
    // Gives a renderer that goes on past the visible rows time to betray itself before the count
    // is taken.
    QTest::qWait(300);
    // The rows that fit, plus two for those cut off at the top and the bottom. A 600-pixel list
    // with 150-pixel rows would allow 4 + 2 = 6.
    const int in_sight = list->viewport()->height() / list->sizeHintForRow(0) + 2;
    QVERIFY2(renderer->renderCount() <= in_sight, qPrintable(QString::number(renderer->renderCount())));

    // The current page's thumbnail is marked and brought into sight.
    QTest::mouseClick(window->pdf_view->last_btn, Qt::LeftButton);
    const QModelIndex last = sidebar()->thumbnailModel()->index(9999);
    // The list keeps its mark for the current page under this role. Rows count from 0, so 9999 is
    // page 10000.
    QVERIFY(last.data(Qt::UserRole + 1).toBool());
    QVERIFY(list->viewport()->rect().intersects(list->visualRect(last)));
    QTRY_VERIFY_WITH_TIMEOUT(!last.data(Qt::DecorationRole).value<QPixmap>().isNull(), 20000);
    QTest::qWait(300);
    // One screenful at the start and one at the end. The thousands of rows jumped over must not
    // have been drawn on the way.
    QVERIFY(renderer->renderCount() <= 2 * in_sight);

    // Clicking a thumbnail goes to its page.
    const QModelIndex before_last = sidebar()->thumbnailModel()->index(9997);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(before_last).center());
    QTRY_COMPARE(page(), 9998);
}

void TestNavigation::sidebarRemembered()
{
    openFile(EngineMode::Virtual, manual());
    QVERIFY(!sidebar()->isVisible());
    QTest::keyClick(window.get(), Qt::Key_F9);
    QVERIFY(sidebar()->isVisible());
    QTest::qWait(50);
    // The user drags the dock's edge.
    sidebar()->resize(300, sidebar()->height());
    // Read straight from the store while the window is still open: the width and the visibility
    // must be saved as they change and not just on closing.
    QSettings store(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader"));
    QCOMPARE(store.value(QStringLiteral("sidebar_width")).toInt(), 300);
    QCOMPARE(store.value(QStringLiteral("sidebar_visible")).toBool(), true);

    // A new window plays the part of a restart and has to take its sidebar state from the
    // settings.
    newWindow(EngineMode::Virtual);
    window->show();
    QTRY_VERIFY(sidebar()->isVisible());
    QVERIFY(window->navigation->sidebarAction()->isChecked());
    window->navigation->sidebarAction()->trigger();
    QVERIFY(!sidebar()->isVisible());
    // The third window checks the opposite case, that a sidebar closed by the reader stays closed.
    newWindow(EngineMode::Virtual);
    window->show();
    QTest::qWait(50);
    QVERIFY(!sidebar()->isVisible());
}

void TestNavigation::pageFollowsTheSidebar_data()
{
    QTest::addColumn<QString>("fit");
    QTest::addColumn<bool>("continuous");
    // Three ways of fitting in two scroll modes give six rows.
    for (const bool continuous : {false, true}) {
        const char *mode = continuous ? "continuous" : "single page";
        QTest::addRow("%s, fitted to the width", mode) << QStringLiteral("width") << continuous;
        QTest::addRow("%s, fitted as a whole", mode) << QStringLiteral("page") << continuous;
        QTest::addRow("%s, zoomed in", mode) << QStringLiteral("zoom") << continuous;
    }
}

// Opening and closing the sidebar narrows and widens the page area: a
// fitted page is fitted again, a zoomed one keeps its middle in the middle,
// even with the pointer over the page.
void TestNavigation::pageFollowsTheSidebar()
{
    QFETCH(QString, fit);
    QFETCH(bool, continuous);
    openFile(EngineMode::Full, manual());
    PDFView *view = window->pdf_view;
    view->setContinuousScrolling(continuous);
    QTest::qWait(200); // the window fits the width after opening
    // "width" needs no branch of its own, since that is the fit the window applies after opening.
    if (fit == QLatin1String("page"))
        view->fit_to_page();
    else if (fit == QLatin1String("zoom"))
        view->setZoomFactor(2.0);
    waitForPage();
    // Off the centre on purpose. A zoomed view that held on to the point under the pointer when
    // resized would shift its middle, and the comparison below would notice.
    QTest::mouseMove(viewport(), QPoint(viewport()->width() / 4, viewport()->height() / 2));
    // The page point at the centre before the sidebar moves, which both opening and closing must
    // preserve when zoomed.
    const PageLayout::PagePoint middle = view->pagePointAt(viewport()->rect().center());
    QVERIFY(middle.isValid());
    const int wide = viewport()->width();

    for (bool open : {true, false}) {
        window->navigation->sidebarAction()->trigger();
        QCOMPARE(sidebar()->isVisible(), open);
        // Opening has to take more than 100 pixels from the page area, and closing has to give
        // back exactly the old width.
        QTRY_VERIFY(open ? viewport()->width() < wide - 100 : viewport()->width() == wide);
        waitForPage();
        // A new fit may start with a delay. The first wait covers drawing already under way, the
        // pause lets a late one begin, and the second wait sees it through.
        QTest::qWait(50);
        waitForPage();
        const QRect page = view->pageRectInViewport(view->currentPage()).toRect();
        const QRect area = viewport()->rect();
        if (fit == QLatin1String("zoom")) {
            const PageLayout::PagePoint now = view->pagePointAt(area.center());
            QCOMPARE(now.page, middle.page);
            // Up to 1.5 points of drift is accepted, since scroll positions are whole pixels.
            QVERIFY2(QLineF(now.point, middle.point).length() <= 1.5, qPrintable(QStringLiteral("%1,%2 not %3,%4").arg(now.point.x()).arg(now.point.y()).arg(middle.point.x()).arg(middle.point.y())));
        } else {
            // The whole width of the page is in sight, with the fit's margin.
            QVERIFY2(page.left() >= 0 && page.right() <= area.right(), qPrintable(QStringLiteral("%1-%2 in %3").arg(page.left()).arg(page.right()).arg(area.width())));
            // Fitted on the whole percentage below the exact fit.
            const int fitted = fit == QLatin1String("width") ? page.width() : page.height();
            const int room = fit == QLatin1String("width") ? area.width() - 20 : area.height() - 20;
            // With 800 pixels of width the room is 780. A page at 100% is 612 * 1.5 = 918 wide, so
            // the exact fit is 84.97%, rounded down to 84% or about 771 pixels. That lies between
            // the limits of 756.6 and 782, whereas a page left at its old size after the sidebar
            // opened would be too wide.
            QVERIFY2(fitted <= room + 2 && fitted >= room * 0.97,
                     qPrintable(QStringLiteral("%1 in %2").arg(fitted).arg(room)));
        }
    }
}

// The test class is declared in this source file, so the code moc generates for it has to be
// included after it.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
