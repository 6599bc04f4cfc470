/*
 * Tests selecting, copying and finding text on screen, by sending mouse and key events to a real
 * page view and reading back the selection, the clipboard and the highlights. Most tests build a
 * Reader, which joins document, session, view and text overlay, load a generated PDF and wait
 * until the page is shown and its text is known. Points are worked out from the fixture's fixed
 * character grid and mapped to the page area at the current zoom, rotation and scroll position. A
 * few tests drive the whole application window instead, to check shortcuts, prompts and status
 * texts.
 */
#include "support/EventCounter.h"
#include "support/PageOnScreen.h"
#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"
#include "support/TextPdfFixtures.h"

#include "core/Facilities.h"
#include "app/window/TarvikPDFReader.h"
#include "document/PDFDocument.h"
#include "document/TextSearchEngine.h"
#include "tools/FindDialog.h"
#include "view/PDFView.h"
#include "view/PageTextOverlay.h"
#include "view/SpreadLayout.h"
#include "session/DocumentSession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>

namespace {
// Runs while static objects are initialised, before main() creates the application, which is when
// Qt reads the platform name. Setting it later, for example in initTestCase, would have no effect.
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// Thirteen characters: "Café" is 0 to 3, the space 4 and "Ångström" 5 to 12. The column numbers in
// the tests count on this.
const QString LINE_LATIN = QString::fromUtf8("Caf\xc3\xa9 \xc3\x85ngstr\xc3\xb6m");
const QString LINE_CJK = QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87");

// A page view with its text layer, searching the document it shows
// through the session's search.
struct Reader
{
    // The order of these members matters. They are built from top to bottom, each from the ones
    // above it, and destroyed the other way round, so the overlay goes before the view and the
    // document goes last.
    PDFDocument document;
    DocumentSession session{document};
    PDFView view{session};
    TextSearchEngine &search = session.textSearch();
    PageTextOverlay overlay{&view, &search};

    Reader()
    {
        view.setDocument(&document);
        view.resize(900, 700);
        view.show();
    }

    // Closes the document and waits for running text reads while the members still exist, so that
    // no task is left working on a reader that is being taken apart.
    ~Reader()
    {
        document.close();
        search.waitForIdle();
    }

    // Gives false when the file does not load, or when page 1 or its text does not come within the
    // time limits. Tests that start on another page call document.load themselves and then turn
    // the page.
    bool open(const QString &path)
    {
        if (!document.load(path))
            return false;
        return waitForPage(1);
    }

    // The page number alone is not enough, as it can change before the image is there. The wait
    // also asks that rendering is over and that there is a pixmap.
    bool waitForPageShown(int page)
    {
        return QTest::qWaitFor([&] {
            return view.currentPage() == page && !view.isRendering() && !view.currentPixmap().isNull();
        }, 10000);
    }

    // The pointer comes to the page, which has its text read.
    void pointAtPage()
    {
        QWidget *viewport = pageArea(view);
        // Two points: a move to where the pointer already is is no move.
        QTest::mouseMove(viewport, viewport->rect().center());
        // Leaves the pointer 5 pixels off the centre, so the first move of the next call is a real
        // move again.
        QTest::mouseMove(viewport, viewport->rect().center() + QPoint(5, 5));
    }

    // Until `page` is on screen with its text known.
    bool waitForPage(int page)
    {
        if (!waitForPageShown(page))
            return false;
        pointAtPage();
        // Pointing at the page is what sets off the reading of its text, so it has to come before
        // this wait. textPage() is 0 as long as no text is known.
        return QTest::qWaitFor([&] { return overlay.textPage() == page; }, 10000);
    }

    // Page points (as shown) to where they show in the page area.
    QPointF toShown(const QPointF &point, const QSizeF &page_size) const
    {
        return shownPagePoint(view, point, page_size);
    }

    QPoint toViewport(const QPointF &point, const QSizeF &page_size) const
    {
        return toShown(point, page_size).toPoint();
    }
};

// The middle of character `column` on line `line` of an upright fixture page.
QPointF glyphCentre(int line, int column)
{
    return QPointF(TEXT_LEFT + TEXT_ADVANCE * column + TEXT_ADVANCE / 2,
                   TEXT_TOP + TEXT_LINE_STEP * line - 6);
}

// Page 1 has one line, page 2 the Latin line above the CJK line, and page 3 "find the flow". The
// tests rely on this order and on the exact texts.
QByteArray unicodeDocument(int rotate = 0)
{
    TextFixture fixture;
    fixture.pages = {{QStringLiteral("First page")}, {LINE_LATIN, LINE_CJK}, {QStringLiteral("find the flow")}};
    fixture.rotate = rotate;
    return makeTextPdf(fixture);
}

// Moves by way of the halfway point, so that the view sees movement with the button down before
// the pointer reaches its end.
void drag(QWidget *viewport, const QPoint &from, const QPoint &to)
{
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, (from + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// A press and release as the system sends them: the second press of a
// double click is followed by a double-click event; presses close in time
// and place count as one click after another.
void sendMouse(QWidget *viewport, QEvent::Type type, const QPoint &pos, quint64 time,
               Qt::KeyboardModifiers modifiers = {})
{
    // For a release, the buttons of a mouse event are those still held after it, so none are.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), Qt::LeftButton, buttons, modifiers);
    // The time is set by hand, so whether clicks belong together does not depend on how fast the
    // test runs.
    event.setTimestamp(time);
    QApplication::sendEvent(viewport, &event);
}

void clickTimes(QWidget *viewport, const QPoint &pos, int count, Qt::KeyboardModifiers modifiers = {})
{
    // Shared by all calls and moved on by 100000 ms at each, so clicks of two calls never count as
    // one series. Within a call presses are 60 ms apart: the first call with three clicks presses
    // at 1100000, 1100060 and 1100120, each released 10 ms later.
    static quint64 time = 1000000;
    time += 100000;
    for (int i = 0; i < count; ++i) {
        sendMouse(viewport, QEvent::MouseButtonPress, pos, time, modifiers);
        // Only the second click gets the extra event. A third is a plain press again, which has to
        // be recognised as a triple click by its time and place.
        if (i == 1)
            sendMouse(viewport, QEvent::MouseButtonDblClick, pos, time, modifiers);
        sendMouse(viewport, QEvent::MouseButtonRelease, pos, time + 10, modifiers);
        time += 60;
    }
}

} // namespace

// Lets EngineMode be used as a column type in the test data.
Q_DECLARE_METATYPE(EngineMode)

class TestTextSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void dragSelectsText_data();
    void dragSelectsText();
    void clickWithoutDragClears();
    void selectAllThenCopy();
    void textIsReadOnceThePointerComes();
    void textArrivingLeavesThePageAsPainted();
    void copyKeyIsLeftToCopyPageWithoutSelection();
    void hitLandsOnTheText_data();
    void hitLandsOnTheText();
    void findDialogWalksTheHits();
    void continuousModeHitsAndSelectionOnAnyPage();
    void hitsShowOnEveryPageInSight();
    void virtualModeSaysSearchNeedsAnEngine();
    void windowSelectAllAndFind();
    void pageStatusGoesWithThePage();
    void clicksSelectWordAndLine_data();
    void clicksSelectWordAndLine();
    void shiftClickExtendsAcrossPages();
    void dragSelectsAcrossPagesInContinuousMode();
    void dragHeldBelowTheViewScrollsOn();
    void dragSelectsAcrossTwoPagesSideBySide();
    void copiedTextJoinsHyphensAndKeepsParagraphs_data();
    void copiedTextJoinsHyphensAndKeepsParagraphs();
    void windowCopiesSelectionWhateverHasTheFocus();
    void primarySelectionGetsTheSelection();
    void handToolLeavesTheTextAlone();

private:
    QString unicodePath(int rotate = 0);
    QTemporaryDir _dir;
};

void TestTextSelection::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    // Both engines are needed, because many rows run once with each. A skip in initTestCase skips
    // the tests of the whole class.
    useEngineMode(EngineMode::Full);
    if (!facilities().full_engine || !facilities().basic_engine)
        QSKIP("Engine modules are not built");
}

// Runs after each test and each data row, also when a check failed and left the test early, so a
// mode set by one test does not reach the next.
void TestTextSelection::cleanup()
{
    useEngineMode(EngineMode::Full);
}

// The rotation is part of the file name, giving unicode-0.pdf and unicode-90.pdf, so the two
// variants do not overwrite each other.
QString TestTextSelection::unicodePath(int rotate)
{
    return writeBytes(_dir.filePath(QStringLiteral("unicode-%1.pdf").arg(rotate)), unicodeDocument(rotate));
}

void TestTextSelection::dragSelectsText_data()
{
    QTest::addColumn<EngineMode>("mode");
    QTest::addColumn<QPoint>("from"); // (column, line)
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QString>("text");

    for (EngineMode mode : {EngineMode::Full, EngineMode::Basic}) {
        const char *name = mode == EngineMode::Full ? "full" : "basic";
        QTest::addRow("%s: within a line", name) << mode << QPoint(0, 0) << QPoint(3, 0) << QString::fromUtf8("Caf\xc3\xa9");
        // Both end characters belong to the selection: column 5 to the end of the first line, a
        // line break, then columns 0 to 2 of the second line.
        QTest::addRow("%s: across lines", name) << mode << QPoint(5, 0) << QPoint(2, 1)
                                                << QString::fromUtf8("\xc3\x85ngstr\xc3\xb6m\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
        // Pressed on column 3 and released on column 1, this selects the same text as the opposite
        // drag would: columns 1 to 3, "afé".
        QTest::addRow("%s: dragged backwards", name) << mode << QPoint(3, 0) << QPoint(1, 0) << QStringLiteral("af\u00e9");
    }
}

void TestTextSelection::dragSelectsText()
{
    QFETCH(EngineMode, mode);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QString, text);
    useEngineMode(mode);
    Reader reader;
    QVERIFY(reader.document.load(unicodePath()));
    reader.view.goToPage(2);
    QVERIFY(reader.waitForPage(2));

    const QSizeF page(612, 792);
    QWidget *viewport = pageArea(reader.view);
    drag(viewport, reader.toViewport(glyphCentre(from.y(), from.x()), page),
         reader.toViewport(glyphCentre(to.y(), to.x()), page));
    QVERIFY(reader.overlay.hasSelection());
    QCOMPARE(reader.overlay.selectedText(), text);

    // One rectangle per line, starting at the first character selected.
    QList<QRectF> rects;
    for (const QRectF &rect : reader.overlay.selectionSceneRects())
        rects << shownRect(reader.view, rect);
    QCOMPARE(rects.size(), from.y() == to.y() ? 1 : 2);
    // Where the first rectangle must start. Going down a line it starts where the drag did, column
    // 5 in that row. On one line it is the smaller column, which for the backward drag from 3 to 1
    // is 1.
    const int first_column = from.y() < to.y() ? from.x() : std::min(from.x(), to.x());
    const QPointF corner = reader.toShown(QPointF(TEXT_LEFT + TEXT_ADVANCE * first_column, 0), page);
    // Allows for 2 pixels of rounding between page points and the screen.
    QVERIFY2(qAbs(rects.first().left() - corner.x()) < 2, qPrintable(QStringLiteral("%1 vs %2").arg(rects.first().left()).arg(corner.x())));
    QVERIFY(rects.first().contains(reader.toShown(glyphCentre(from.y(), from.x()), page)));
    QVERIFY(rects.last().contains(reader.toShown(glyphCentre(to.y(), to.x()), page)));
}

// Text is selected first in both halves, so that the check shows it being cleared and not merely
// absent.
void TestTextSelection::clickWithoutDragClears()
{
    Reader reader;
    QVERIFY(reader.open(unicodePath()));
    const QSizeF page(612, 792);
    QWidget *viewport = pageArea(reader.view);
    reader.overlay.selectAll();
    QVERIFY(reader.overlay.hasSelection());

    QTest::mouseClick(viewport, Qt::LeftButton, {}, reader.toViewport(glyphCentre(0, 2), page));
    QVERIFY(!reader.overlay.hasSelection());
    QVERIFY(reader.overlay.selectionSceneRects().isEmpty());

    // A press off the text clears too, and does not start a selection.
    reader.overlay.selectAll();
    // The start point is in the empty part of the page and the end point on a letter. Where the
    // press falls decides, so reaching the text later selects nothing.
    drag(viewport, reader.toViewport(QPointF(400, 600), page), reader.toViewport(glyphCentre(0, 4), page));
    QVERIFY(!reader.overlay.hasSelection());
}

void TestTextSelection::selectAllThenCopy()
{
    Reader reader;
    QVERIFY(reader.document.load(unicodePath()));
    // Select All asked for before the page's text is read still selects it.
    reader.view.goToPage(2);
    // Called right after turning to page 2, before its text can have been read. The request has to
    // be remembered until the text arrives.
    reader.overlay.selectAll();
    QVERIFY(reader.waitForPage(2));
    QVERIFY(reader.overlay.hasSelection());
    QApplication::clipboard()->clear();

    pageKeyTarget(reader.view)->setFocus();
    QTest::keyClick(pageKeyTarget(reader.view), Qt::Key_C, Qt::ControlModifier);
    // The two lines are joined by a single line break, with none added at the end.
    QCOMPARE(QApplication::clipboard()->text(), LINE_LATIN + QLatin1Char('\n') + LINE_CJK);
    QCOMPARE(QApplication::clipboard()->mimeData()->formats().contains(QStringLiteral("text/plain")), true);

    // Turning the page keeps the selection, as scrolling in an editor does.
    reader.view.goToPage(3);
    QVERIFY(reader.waitForPageShown(3));
    QVERIFY(reader.overlay.hasSelection());
    // The selection lives on while its page is out of sight. There is just nothing to draw for it
    // on page 3.
    QVERIFY(reader.overlay.selectionSceneRects().isEmpty());
}

void TestTextSelection::textIsReadOnceThePointerComes()
{
    Reader reader;
    QVERIFY(reader.document.load(unicodePath()));
    QVERIFY(reader.waitForPageShown(1));
    // Reading with the keys reads no text.
    reader.view.goToPage(2);
    QVERIFY(reader.waitForPageShown(2));
    // Gives a text read that might have been started the time to finish. Without this wait the two
    // checks below could pass merely by being early.
    reader.search.waitForIdle();
    QCOMPARE(reader.overlay.textPage(), 0);
    QCOMPARE(reader.search.cacheBytes(), 0);

    reader.pointAtPage();
    QTRY_COMPARE(reader.overlay.textPage(), 2);
    // With the pointer on the page, each page turned to has its text read.
    reader.view.goToPage(3);
    QVERIFY(reader.waitForPageShown(3));
    QTRY_COMPARE(reader.overlay.textPage(), 3);

    // Once the pointer has left, no more.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pageArea(reader.view), &leave);
    reader.view.goToPage(1);
    QVERIFY(reader.waitForPageShown(1));
    reader.search.waitForIdle();
    // The cache now holds text from the pages before, so its size proves nothing here. The
    // overlay's page number does.
    QCOMPARE(reader.overlay.textPage(), 0);
}

// With nothing selected or found, a page's text read after the page is
// shown changes nothing on screen: the page is not painted a second time.
void TestTextSelection::textArrivingLeavesThePageAsPainted()
{
    Reader reader;
    QVERIFY(reader.open(unicodePath()));
    QWidget *viewport = pageArea(reader.view);
    QEvent leave(QEvent::Leave);
    // open() has left the pointer on the page. Leaving it first keeps page 2 from having its text
    // read before the paints are counted.
    QApplication::sendEvent(viewport, &leave);
    reader.view.goToPage(2);
    QVERIFY(reader.waitForPageShown(2));
    const EventCounter paints(viewport, QEvent::Paint);
    // Asks for one paint and waits for it, which also takes up repaints still pending from the
    // page turn. Any paint counted after this would come from the text arriving.
    viewport->update();
    QTRY_COMPARE(paints.count(), 1);

    reader.pointAtPage();
    QTRY_COMPARE(reader.overlay.textPage(), 2);
    reader.search.waitForIdle();
    // A paint comes through the event loop, so a superfluous one needs this time to show up.
    QTest::qWait(50);
    QCOMPARE(paints.count(), 1);
}

void TestTextSelection::copyKeyIsLeftToCopyPageWithoutSelection()
{
    Reader reader;
    QVERIFY(reader.open(unicodePath()));
    // Stands in for the window's Copy Page action, which has the same shortcut. With no text
    // selected the key must reach it; with a selection the overlay takes the key and the action
    // stays untriggered.
    auto *copy_page = new QAction(QStringLiteral("Copy Page"), &reader.view);
    copy_page->setShortcut(QKeySequence::Copy);
    reader.view.addAction(copy_page);
    QSignalSpy triggered(copy_page, &QAction::triggered);
    reader.view.activateWindow();
    // Shortcuts work only in the active window, so the key must not be sent earlier.
    QVERIFY(QTest::qWaitForWindowActive(&reader.view));
    pageKeyTarget(reader.view)->setFocus();

    QTest::keyClick(pageKeyTarget(reader.view), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(triggered.size(), 1);

    reader.overlay.selectAll();
    QApplication::clipboard()->clear();
    QTest::keyClick(pageKeyTarget(reader.view), Qt::Key_C, Qt::ControlModifier);
    // Still 1 from before: the second key press copied the text and did not trigger the action.
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("First page"));
}

// The view's rotation is given in degrees and is set on screen, while the page's rotation is
// written into the file. They go through different steps of the mapping and so have rows of their
// own.
void TestTextSelection::hitLandsOnTheText_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("viewRotation");
    QTest::addColumn<int>("pageRotation");
    QTest::newRow("100%") << 1.0 << 0 << 0;
    QTest::newRow("250%, view turned right") << 2.5 << 90 << 0;
    QTest::newRow("50%, view turned left") << 0.5 << -90 << 0;
    QTest::newRow("200%, page turned by its /Rotate") << 2.0 << 0 << 90;
}

void TestTextSelection::hitLandsOnTheText()
{
    QFETCH(double, zoom);
    QFETCH(int, viewRotation);
    QFETCH(int, pageRotation);
    Reader reader;
    // Small on purpose: at the larger zooms the page does not fit, so the hit has to be scrolled
    // into view.
    reader.view.resize(500, 400);
    QVERIFY(reader.open(unicodePath(pageRotation)));
    reader.view.setZoomFactor(zoom);
    QVERIFY(QTest::qWaitFor([&] { return !reader.view.isRendering(); }, 10000));
    // rotateBy takes quarter turns: 90 becomes 1 and -90 becomes -1.
    reader.view.rotateBy(viewRotation / 90);

    FindDialog dialog(reader.session, &reader.overlay);
    // In lower case while the page has a capital: the dialog's search ignores case unless told
    // otherwise.
    dialog.find_input->setText(QString::fromUtf8("\xc3\xa5ngstr\xc3\xb6m"));
    dialog.find_next();
    QVERIFY(QTest::qWaitFor([&] { return !dialog.isSearching(); }, 10000));
    QVERIFY(reader.waitForPage(2));
    QCOMPARE(reader.view.currentPage(), 2);
    QTRY_VERIFY(!reader.overlay.currentHitSceneRect().isEmpty());

    // "Ångström" is characters 5 to 12 of the first line.
    QPointF centre(TEXT_LEFT + TEXT_ADVANCE * 9, TEXT_TOP - 6);
    QSizeF page(612, 792);
    if (pageRotation == 90) {
        // A quarter turn to the right takes a point (x, y) of the 612 by 792 page to (792 - y, x)
        // and swaps the page's sides.
        centre = QPointF(792 - centre.y(), centre.x());
        page.transpose();
    }
    const QRectF hit = shownRect(reader.view, reader.overlay.currentHitSceneRect());
    const QPointF expected = reader.toShown(centre, page);
    QVERIFY2(hit.contains(expected), qPrintable(QStringLiteral("(%1, %2) outside %3,%4 %5x%6")
                                                    .arg(expected.x()).arg(expected.y())
                                                    .arg(hit.x()).arg(hit.y()).arg(hit.width()).arg(hit.height())));
    // The hit is 8 characters long, times the pixels per point. With the view turned by 90 or -90
    // the shown width is the page's height, so the scale comes from dividing by that. For the
    // other rows it is the width, already swapped if the page itself is turned.
    const double long_side = 8 * TEXT_ADVANCE * shownPageRect(reader.view).width() / (viewRotation % 180 ? page.height() : page.width());
    // The hit stands upright when the text is turned, so the longer side is compared whichever way
    // it runs.
    QVERIFY(qAbs(std::max(hit.width(), hit.height()) - long_side) < 3);
    // Scrolled into view.
    QVERIFY(QRectF(pageArea(reader.view)->rect()).contains(hit.center()));
}

// In continuous mode a hit on a far page scrolls into view, and text is
// selected on whichever page in sight the drag starts on.
void TestTextSelection::continuousModeHitsAndSelectionOnAnyPage()
{
    TextFixture fixture;
    for (int page = 1; page <= 45; ++page) {
        QStringList lines;
        for (int line = 0; line < 22; ++line)
            lines << QStringLiteral("page %1 line %2").arg(page).arg(line);
        if (page == 40)
            lines[20] = QStringLiteral("the needle is here");
        fixture.pages << lines;
    }
    Reader reader;
    reader.view.setContinuousScrolling(true);
    QVERIFY(reader.open(writeBytes(_dir.filePath(QStringLiteral("long.pdf")), makeTextPdf(fixture))));
    FindDialog dialog(reader.session, &reader.overlay);
    dialog.find_input->setText(QStringLiteral("needle"));
    dialog.find_next();
    QVERIFY(QTest::qWaitFor([&] { return !dialog.isSearching(); }, 20000));
    QVERIFY(dialog.find_result_label->text().startsWith(QStringLiteral("Page 40: match 1 of 1")));

    QTRY_VERIFY(!reader.overlay.currentHitSceneRect().isEmpty());
    QWidget *area = pageArea(reader.view);
    const QRect hit = shownRect(reader.view, reader.overlay.currentHitSceneRect()).toAlignedRect();
    QVERIFY(area->rect().contains(hit));
    // On page 40, where "needle" is: characters 4 to 9 of line 20.
    const QPointF needle = reader.view.viewportPositionOf(40, glyphCentre(20, 6) * 1.0);
    QVERIFY(hit.contains(needle.toPoint()));
    QCOMPARE(reader.view.pagePointAt(hit.center()).page, 40);

    // The page below the current one in sight: select on it by dragging.
    reader.view.setZoomFactor(0.4);
    reader.view.goToPage(10);
    QVERIFY(QTest::qWaitFor([&] { return !reader.view.isRendering(); }, 10000));
    const QRectF page_11 = reader.view.pageRectInViewport(11);
    QVERIFY(area->rect().intersects(page_11.toRect()));
    const QPoint from = reader.view.viewportPositionOf(11, glyphCentre(0, 0)).toPoint();
    const QPoint to = reader.view.viewportPositionOf(11, glyphCentre(0, 5)).toPoint();
    // Comes in from 3 pixels to the left, so that the move onto the starting point is a real one.
    QTest::mouseMove(area, from - QPoint(3, 0));
    QTest::mouseMove(area, from);
    QVERIFY(QTest::qWaitFor([&] { return reader.overlay.textPage() == 11; }, 10000));
    drag(area, from, to);
    QCOMPARE(reader.overlay.selectedText(), QStringLiteral("page 1"));
    QVERIFY(!reader.overlay.selectionSceneRects().isEmpty());
    QCOMPARE(reader.view.pagePointAt(shownRect(reader.view, reader.overlay.selectionSceneRects().first()).center().toPoint()).page,
             11);
}

// In continuous mode the search's hits show on every page in sight, not
// only on the page of the current hit, and go with the search.
void TestTextSelection::hitsShowOnEveryPageInSight()
{
    TextFixture fixture;
    fixture.pages = {{QStringLiteral("a word here")},
                     {QStringLiteral("word one"), QStringLiteral("word two")},
                     {QStringLiteral("nothing to see")},
                     {QStringLiteral("last word")}};
    // Expected hits by page number. Entry 0 is a filler, because pages count from 1.
    const QList<int> words{0, 1, 2, 0, 1};
    Reader reader;
    reader.view.setContinuousScrolling(true);
    QVERIFY(reader.open(writeBytes(_dir.filePath(QStringLiteral("words.pdf")), makeTextPdf(fixture))));
    reader.view.setZoomFactor(0.2);
    reader.view.goToPage(1);
    QVERIFY(QTest::qWaitFor([&] { return !reader.view.isRendering(); }, 10000));
    QWidget *area = pageArea(reader.view);
    QList<int> in_sight;
    for (int page = 1; page <= 4; ++page) {
        if (QRectF(area->rect()).intersects(shownPageRect(reader.view, page)))
            in_sight << page;
    }
    // With fewer than three pages in sight the test could not tell hits on several pages from hits
    // on the current one.
    QVERIFY2(in_sight.size() >= 3, qPrintable(QString::number(in_sight.size())));

    FindDialog dialog(reader.session, &reader.overlay);
    dialog.find_input->setText(QStringLiteral("word"));
    dialog.find_next();
    QVERIFY(QTest::qWaitFor([&] { return !dialog.isSearching(); }, 20000));
    QVERIFY(dialog.find_result_label->text().startsWith(QStringLiteral("Page 1: match 1 of 1")));
    // Counts a hit as being on a page when its centre lies inside the page's shown rectangle.
    const auto hitsOn = [&](int page) {
        const QRectF shown = shownPageRect(reader.view, page);
        int count = 0;
        for (const QRectF &hit : reader.overlay.hitSceneRects())
            count += shown.contains(shownRect(reader.view, hit).center()) ? 1 : 0;
        return count;
    };
    for (int page : in_sight)
        QTRY_COMPARE(hitsOn(page), words[page]);
    // The total must be the sum over the pages in sight, so no highlight lies elsewhere. With all
    // four pages in sight that is 1 + 2 + 0 + 1 = 4.
    QCOMPARE(reader.overlay.hitSceneRects().size(),
             std::accumulate(in_sight.begin(), in_sight.end(), 0, [&](int sum, int page) { return sum + words[page]; }));
    // Drawn where the user sees it: the highlight tints the page under it.
    const QImage image = pageAreaImage(reader.view);
    for (const QRectF &hit : reader.overlay.hitSceneRects()) {
        // One pixel inside the highlight's corner, where it lies over blank paper: white there
        // would mean that the highlight was not drawn.
        const QPoint corner = shownRect(reader.view, hit).topLeft().toPoint() + QPoint(1, 1);
        QVERIFY(image.pixelColor(corner) != QColor(Qt::white));
    }

    dialog.reject();
    QVERIFY(reader.overlay.hitSceneRects().isEmpty());
}

// With whole words on, page 1 has one hit and page 3 has two, as "words" does not count. The steps
// walk over these three, wrap round in both directions, and then check a change of options and the
// closing of the dialog.
void TestTextSelection::findDialogWalksTheHits()
{
    TextFixture fixture;
    fixture.pages = {{QStringLiteral("one word here")}, {QStringLiteral("no match")},
                     {QStringLiteral("word and"), QStringLiteral("words word.")}};
    Reader reader;
    QVERIFY(reader.open(writeBytes(_dir.filePath(QStringLiteral("words.pdf")), makeTextPdf(fixture))));
    FindDialog dialog(reader.session, &reader.overlay);
    dialog.show();
    QVERIFY(!dialog.isModal());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Find Text"));
    QCOMPARE(dialog.find_input->placeholderText(), QStringLiteral("Enter text to find..."));

    // Starts a search, keeps the label's text from while it runs, waits for the end and returns
    // that earlier text. The final text is then read from the label itself.
    const auto step = [&](bool backward) {
        backward ? dialog.find_prev() : dialog.find_next();
        const QString searching = dialog.find_result_label->text();
        // QVERIFY leaves its function with a plain return, which a lambda returning a QString does
        // not allow. The inner lambda returns nothing and takes it, so a failure is recorded but
        // the outer one goes on.
        [&] { QVERIFY(QTest::qWaitFor([&] { return !dialog.isSearching(); }, 10000)); }();
        QTest::qWait(0);
        return searching;
    };

    dialog.find_next();
    QCOMPARE(dialog.find_result_label->text(), QStringLiteral("Please enter text to find"));

    dialog.find_input->setText(QStringLiteral("word"));
    dialog.whole_word_check->setChecked(true);
    QSignalSpy hits_shown(&reader.overlay, &PageTextOverlay::currentHitShown);
    QCOMPARE(step(false), QStringLiteral("Searching for: word"));
    // The search stops at its first hit, before page 3 has been counted, so the label gives the
    // total as provisional. Going on to page 3 makes it the final 3.
    QCOMPARE(dialog.find_result_label->text(), QStringLiteral("Page 1: match 1 of 1 found so far"));
    QCOMPARE(reader.overlay.hitSceneRects().size(), 1);
    // Where the hit shows, on screen, for the dialog to keep clear of.
    QTRY_COMPARE(hits_shown.size(), 1);
    QWidget *viewport = pageArea(reader.view);
    const QRect shown = hits_shown.first().first().toRect();
    // The signal carries the rectangle in screen coordinates, hence the comparison with the page
    // area mapped to the screen.
    QVERIFY(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()).contains(shown));

    // Enter in the field is Find Next.
    QTest::keyClick(dialog.find_input, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return !dialog.isSearching(); }, 10000));
    QCOMPARE(dialog.find_result_label->text(), QStringLiteral("Page 3: match 2 of 3"));
    QCOMPARE(reader.view.currentPage(), 3);
    QVERIFY(reader.waitForPage(3));
    QTRY_COMPARE(reader.overlay.hitSceneRects().size(), 2);

    step(false);
    QCOMPARE(dialog.find_result_label->text(), QStringLiteral("Page 3: match 3 of 3"));
    step(false);
    QCOMPARE(dialog.find_result_label->text(),
             QStringLiteral("Reached the end of the document, continued from the beginning.\nPage 1: match 1 of 3"));
    QCOMPARE(reader.view.currentPage(), 1);
    QCOMPARE(step(true), QStringLiteral("Searching backwards: word"));
    QCOMPARE(dialog.find_result_label->text(),
             QStringLiteral("Reached the beginning of the document, continued from the end.\nPage 3: match 3 of 3"));

    // Case Sensitive takes effect, and a new query starts its count afresh.
    dialog.find_input->setText(QStringLiteral("WORD"));
    dialog.case_sensitive_check->setChecked(true);
    step(false);
    QCOMPARE(dialog.find_result_label->text(), QStringLiteral("No matches found for: WORD"));
    QVERIFY(reader.overlay.hitSceneRects().isEmpty());

    // Escape closes the dialog and takes the highlights away.
    dialog.case_sensitive_check->setChecked(false);
    step(false);
    // Highlights may be missing while the page is still being rendered after the jump, so that
    // state is accepted too.
    QVERIFY(!reader.overlay.hitSceneRects().isEmpty() || reader.view.isRendering());
    QTest::keyClick(dialog.find_input, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QVERIFY(reader.overlay.hitSceneRects().isEmpty());
}

void TestTextSelection::virtualModeSaysSearchNeedsAnEngine()
{
    // Set before the reader is made, so the document is loaded without an engine. It still opens,
    // but a search has nothing to read text with.
    useEngineMode(EngineMode::Virtual);
    Reader reader;
    QVERIFY(reader.document.load(unicodePath()));
    FindDialog dialog(reader.session, &reader.overlay);
    dialog.find_input->setText(QStringLiteral("page"));
    PromptRecorder prompts;
    dialog.find_next();
    QCOMPARE(prompts.records.size(), 1);
    QCOMPARE(prompts.last().kind, PromptRecord::Kind::Information);
    QCOMPARE(prompts.last().title, QStringLiteral("Find Feature"));
    QCOMPARE(prompts.last().text, QStringLiteral("Text search needs a PDF engine.\nInstall one with Tools > \"Install PDF Module\"."));
    QCOMPARE(dialog.find_result_label->text(), prompts.last().text);
    // The request ends at the prompt: no search is started, so nobody waits for a result.
    QVERIFY(!dialog.isSearching());
}

void TestTextSelection::windowSelectAllAndFind()
{
    // Clears stored settings, so the window starts from its defaults and not from what an earlier
    // test left behind.
    QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")).clear();
    PromptRecorder prompts;
    TarvikPDFReader window;
    window.find_text();
    window.select_all();
    // One prompt for Find and one for Select All, with the same title and text. Neither action may
    // create the dialog while no file is open.
    QCOMPARE(prompts.records.size(), 2);
    for (const PromptRecord &record : prompts.records) {
        QCOMPARE(record.title, QStringLiteral("Info"));
        QCOMPARE(record.text, QStringLiteral("Please open a PDF file first"));
    }
    QVERIFY(!window.find_dialog);

    window.load_pdf_file(unicodePath());
    QVERIFY(window.is_pdf_loaded);
    window.select_all();
    // Select All returns before the text is known, so the selection shows up only after a while.
    QVERIFY(QTest::qWaitFor([&] { return window.text_overlay->hasSelection(); }, 10000));
    QCOMPARE(window.text_overlay->selectedText(), QStringLiteral("First page"));

    // Ctrl+C copies the selected text; without a selection it is Copy Page.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Copy Page needs the rendered page, so the keys are not sent before there is one.
    QTRY_VERIFY(!window.pdf_view->currentPixmap().isNull());
    QApplication::clipboard()->clear();
    QTest::keyClick(pageKeyTarget(*window.pdf_view), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("First page"));
    // An image on the clipboard would mean that Copy Page had run in place of the text copy.
    QVERIFY(QApplication::clipboard()->image().isNull());
    window.text_overlay->clearSelection();
    QTest::keyClick(pageKeyTarget(*window.pdf_view), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!QApplication::clipboard()->image().isNull());
    QCOMPARE(window.status_label->text(), QStringLiteral("Current page copied to clipboard"));

    window.find_text();
    QVERIFY(window.find_dialog);
    QVERIFY(window.find_dialog->isVisible());
    QVERIFY(!window.find_dialog->isModal());
    FindDialog *first = window.find_dialog;
    window.find_text();
    // Asking for Find again brings back the dialog that is already open and does not make a second
    // one.
    QCOMPARE(window.find_dialog.data(), first);
    // A hit shown under the dialog sends the dialog to another corner.
    const QRect under_dialog = window.find_dialog->frameGeometry().adjusted(20, 20, -20, -20);
    Q_EMIT window.text_overlay->currentHitShown(under_dialog);
    QVERIFY(!window.find_dialog->frameGeometry().intersects(under_dialog));
    QVERIFY(QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).contains(window.find_dialog->frameGeometry()));
    window.find_dialog->reject();
    // The window's pointer to the dialog does not have to be cleared at once after closing, so
    // this is tried for a while.
    QTRY_VERIFY(!window.find_dialog);

    useEngineMode(EngineMode::Virtual);
    // A second window is made after the switch to virtual mode. There Select All reports through
    // the status label.
    TarvikPDFReader virtual_window;
    virtual_window.load_pdf_file(unicodePath());
    virtual_window.select_all();
    QCOMPARE(virtual_window.status_label->text(),
             QStringLiteral("Text selection needs a PDF engine: install one with Tools > \"Install PDF Module\""));
}

// "Selected all text on page 1" and "Current page copied to clipboard" are
// about the page: they go once another page is shown. A text about the
// file stays.
void TestTextSelection::pageStatusGoesWithThePage()
{
    QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")).clear();
    PromptRecorder prompts;
    TarvikPDFReader window;
    window.show();
    window.load_pdf_file(unicodePath());
    QVERIFY(window.is_pdf_loaded);
    const QString opened = window.status_label->text();
    QVERIFY2(opened.startsWith(QStringLiteral("Opened ")), qPrintable(opened));
    window.pdf_view->go_next_page();
    // The text about the file survives a page turn, in contrast to the texts about a page further
    // down.
    QCOMPARE(window.status_label->text(), opened);

    window.select_all();
    QCOMPARE(window.status_label->text(), QStringLiteral("Selected all text on page 2 (Ctrl+C copies it)"));
    window.pdf_view->go_next_page();
    QCOMPARE(window.status_label->text(), QStringLiteral("Ready"));

    QTRY_VERIFY(!window.pdf_view->currentPixmap().isNull() && !window.pdf_view->isRendering());
    // The selection on page 2 is still there; without it, Copy copies the page.
    window.text_overlay->clearSelection();
    window.copy_page();
    QCOMPARE(window.status_label->text(), QStringLiteral("Current page copied to clipboard"));
    window.pdf_view->go_prev_page();
    QCOMPARE(window.status_label->text(), QStringLiteral("Ready"));
    QVERIFY(prompts.records.isEmpty());
}

void TestTextSelection::clicksSelectWordAndLine_data()
{
    QTest::addColumn<EngineMode>("mode");
    QTest::addColumn<QPoint>("at"); // (column, line)
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("text");
    for (EngineMode mode : {EngineMode::Full, EngineMode::Basic}) {
        const char *name = mode == EngineMode::Full ? "full" : "basic";
        // Column 8 lies inside "Ångström", which runs from 5 to 12, so the word has to be extended
        // to both sides of the click.
        QTest::addRow("%s: double click, a word", name) << mode << QPoint(8, 0) << 2 << QStringLiteral("\u00c5ngstr\u00f6m");
        QTest::addRow("%s: double click, first word", name) << mode << QPoint(0, 0) << 2 << QStringLiteral("Caf\u00e9");
        QTest::addRow("%s: triple click, the line", name) << mode << QPoint(1, 0) << 3 << LINE_LATIN;
        QTest::addRow("%s: triple click, CJK line", name) << mode << QPoint(2, 1) << 3 << LINE_CJK;
        QTest::addRow("%s: one click, nothing", name) << mode << QPoint(8, 0) << 1 << QString();
    }
}

// Sends the given number of clicks to one character: two select its word, three its line and one
// selects nothing.
void TestTextSelection::clicksSelectWordAndLine()
{
    QFETCH(EngineMode, mode);
    QFETCH(QPoint, at);
    QFETCH(int, clicks);
    QFETCH(QString, text);
    useEngineMode(mode);
    Reader reader;
    QVERIFY(reader.document.load(unicodePath()));
    reader.view.goToPage(2);
    QVERIFY(reader.waitForPage(2));
    const QSizeF page(612, 792);
    QWidget *viewport = pageArea(reader.view);
    clickTimes(viewport, reader.toViewport(glyphCentre(at.y(), at.x()), page), clicks);
    QCOMPARE(reader.overlay.selectedText(), text);
    QCOMPARE(reader.overlay.hasSelection(), !text.isEmpty());
    if (text.isEmpty())
        return;
    // Shown as one rectangle over what is selected.
    const QList<QRectF> rects = reader.overlay.selectionSceneRects();
    QCOMPARE(rects.size(), 1);
    QVERIFY(shownRect(reader.view, rects.first()).contains(reader.toShown(glyphCentre(at.y(), at.x()), page)));

    // The double-click event alone, as some systems send it, takes the word too.
    reader.overlay.clearSelection();
    // Here no separate press comes before the double-click event, so the word has to be taken from
    // that event alone.
    if (clicks == 2) {
        const QPoint pos = reader.toViewport(glyphCentre(at.y(), at.x()), page);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, pos);
        QCOMPARE(reader.overlay.selectedText(), text);
    }
}

// Shift+click reaches from the selection to the character clicked, on the
// same page or, after turning pages, on another.
void TestTextSelection::shiftClickExtendsAcrossPages()
{
    Reader reader;
    QVERIFY(reader.document.load(unicodePath()));
    reader.view.goToPage(2);
    QVERIFY(reader.waitForPage(2));
    const QSizeF page(612, 792);
    QWidget *viewport = pageArea(reader.view);
    // A double click makes the word the fixed part of the selection. The Shift+clicks that follow
    // move the other end and must not cut into the word.
    clickTimes(viewport, reader.toViewport(glyphCentre(0, 1), page), 2);
    QCOMPARE(reader.overlay.selectedText(), QStringLiteral("Caf\u00e9"));
    clickTimes(viewport, reader.toViewport(glyphCentre(1, 2), page), 1, Qt::ShiftModifier);
    QCOMPARE(reader.overlay.selectedText(), LINE_LATIN + QStringLiteral("\n\u65e5\u672c\u8a9e"));
    // Back before the word: the word stays whole, the start moves.
    clickTimes(viewport, reader.toViewport(glyphCentre(0, 0), page), 1, Qt::ShiftModifier);
    QCOMPARE(reader.overlay.selectedText(), QStringLiteral("Caf\u00e9"));

    reader.view.goToPage(3);
    QVERIFY(reader.waitForPage(3));
    QVERIFY(reader.overlay.hasSelection());
    clickTimes(viewport, reader.toViewport(glyphCentre(0, 2), page), 1, Qt::ShiftModifier);
    // Page 2 is taken whole from the first word on, then a line break for the change of page, then
    // characters 0 to 2 of "find".
    QCOMPARE(reader.overlay.selectedText(), LINE_LATIN + QLatin1Char('\n') + LINE_CJK + QStringLiteral("\nfin"));
    // The selection spans two pages, but only page 3 is shown, so its one line is what gets drawn.
    QCOMPARE(reader.overlay.selectionSceneRects().size(), 1);
    QApplication::clipboard()->clear();
    QVERIFY(reader.overlay.copySelection());
    QCOMPARE(QApplication::clipboard()->text(), reader.overlay.selectedText());

    // A click without Shift starts afresh.
    clickTimes(viewport, reader.toViewport(glyphCentre(0, 2), page), 1);
    QVERIFY(!reader.overlay.hasSelection());
}

void TestTextSelection::dragSelectsAcrossPagesInContinuousMode()
{
    TextFixture fixture;
    // Short pages at half zoom, so that both ends of the drag lie inside the view. The check on
    // from and to makes sure of it.
    fixture.height = 260;
    fixture.pages = {{QStringLiteral("alpha one"), QStringLiteral("alpha two")},
                     {QStringLiteral("beta one"), QStringLiteral("beta two")},
                     {QStringLiteral("gamma")}};
    Reader reader;
    reader.view.setContinuousScrolling(true);
    QVERIFY(reader.open(writeBytes(_dir.filePath(QStringLiteral("pages.pdf")), makeTextPdf(fixture))));
    reader.view.setZoomFactor(0.5);
    reader.view.goToPage(1);
    QVERIFY(QTest::qWaitFor([&] { return !reader.view.isRendering(); }, 10000));
    QWidget *area = pageArea(reader.view);
    const QPoint from = reader.view.viewportPositionOf(1, glyphCentre(0, 6)).toPoint();
    const QPoint to = reader.view.viewportPositionOf(2, glyphCentre(0, 3)).toPoint();
    QVERIFY(area->rect().contains(from) && area->rect().contains(to));
    // The pointer passes over both pages, which have their text read.
    QTest::mouseMove(area, to);
    QVERIFY(QTest::qWaitFor([&] { return reader.overlay.textPage() == 2; }, 10000));
    QTest::mouseMove(area, from);
    QVERIFY(QTest::qWaitFor([&] { return reader.overlay.textPage() == 1; }, 10000));

    drag(area, from, to);
    // From column 6 of "alpha one" to column 3 of "beta one", both included, with everything
    // between them taken whole.
    QCOMPARE(reader.overlay.selectedText(), QStringLiteral("one\nalpha two\nbeta"));
    // Drawn on both pages.
    QSet<int> pages;
    for (const QRectF &rect : reader.overlay.selectionSceneRects())
        pages << reader.view.pagePointAt(shownRect(reader.view, rect).center().toPoint()).page;
    // The parentheses keep the comma inside the braces from being read as one more macro argument.
    QCOMPARE(pages, (QSet<int>{1, 2}));
    const QImage image = pageAreaImage(reader.view);
    const QRectF beta = shownRect(reader.view, reader.overlay.selectionSceneRects().last());
    QVERIFY(image.pixelColor(beta.topLeft().toPoint() + QPoint(1, 1)) != QColor(Qt::white));
}

// Held below the view, a drag scrolls on and the selection follows it
// onto the next page.
void TestTextSelection::dragHeldBelowTheViewScrollsOn()
{
    TextFixture fixture;
    fixture.pages = {{QStringLiteral("alpha one"), QStringLiteral("alpha two")},
                     {QStringLiteral("beta one"), QStringLiteral("beta two")}};
    Reader reader;
    reader.view.resize(600, 400);
    reader.view.setContinuousScrolling(true);
    QVERIFY(reader.open(writeBytes(_dir.filePath(QStringLiteral("scroll.pdf")), makeTextPdf(fixture))));
    reader.view.goToPage(1);
    QVERIFY(QTest::qWaitFor([&] { return !reader.view.isRendering(); }, 10000));
    QWidget *area = pageArea(reader.view);
    // Page 2 must be out of sight at first, or the test would not show that the view scrolled.
    QVERIFY(!QRectF(area->rect()).intersects(reader.view.pageRectInViewport(2)));
    const QPoint from = reader.view.viewportPositionOf(1, glyphCentre(0, 6)).toPoint();
    QVERIFY(area->rect().contains(from));

    QTest::mousePress(area, Qt::LeftButton, {}, from);
    // A small move on the page starts the drag before the pointer goes 60 pixels below the area.
    QTest::mouseMove(area, from + QPoint(0, 20));
    const QPoint below(from.x(), area->height() + 60);
    QTest::mouseMove(area, below);
    // No further mouse events are sent while waiting: the view must go on scrolling and extending
    // the selection with the pointer held still.
    QVERIFY(QTest::qWaitFor([&] { return reader.overlay.selectedText().contains(QStringLiteral("beta")); }, 20000));
    QTest::mouseRelease(area, Qt::LeftButton, {}, below);
    // Compares just the beginning, since the scrolling may have carried the selection further
    // before the button was released.
    QVERIFY(reader.overlay.selectedText().startsWith(QStringLiteral("one\nalpha two\nbeta")));
    QVERIFY(QRectF(area->rect()).intersects(reader.view.pageRectInViewport(2)));
}

// Two pages side by side, one turn apart: a drag from the left page to the
// right one selects on both, and both show it.
void TestTextSelection::dragSelectsAcrossTwoPagesSideBySide()
{
    TextFixture fixture;
    fixture.pages = {{QStringLiteral("alpha one"), QStringLiteral("alpha two")},
                     {QStringLiteral("beta one"), QStringLiteral("beta two")}};
    Reader reader;
    // Set before opening, so the pages are laid out as a pair from the start. The later check that
    // the end lies to the right of the start confirms it.
    reader.view.setPageSpread({SpreadLayout::Pairing::Facing, false});
    QVERIFY(reader.open(writeBytes(_dir.filePath(QStringLiteral("spread.pdf")), makeTextPdf(fixture))));
    reader.view.setZoomFactor(0.5);
    QVERIFY(QTest::qWaitFor([&] { return !reader.view.isRendering(); }, 10000));
    QWidget *area = pageArea(reader.view);
    const QPoint from = reader.view.viewportPositionOf(1, glyphCentre(0, 6)).toPoint();
    const QPoint to = reader.view.viewportPositionOf(2, glyphCentre(1, 3)).toPoint();
    QVERIFY(area->rect().contains(from) && area->rect().contains(to));
    QVERIFY(to.x() > from.x());
    QTest::mouseMove(area, to);
    QVERIFY(QTest::qWaitFor([&] { return reader.overlay.textPage() == 2; }, 10000));
    QTest::mouseMove(area, from);
    QVERIFY(QTest::qWaitFor([&] { return reader.overlay.textPage() == 1; }, 10000));

    drag(area, from, to);
    // Page 1 is read to its end before page 2 begins, though the lines of both lie at the same
    // heights.
    QCOMPARE(reader.overlay.selectedText(), QStringLiteral("one\nalpha two\nbeta one\nbeta"));
    QSet<int> pages;
    for (const QRectF &rect : reader.overlay.selectionSceneRects())
        pages << reader.view.pagePointAt(shownRect(reader.view, rect).center().toPoint()).page;
    QCOMPARE(pages, (QSet<int>{1, 2}));
}

void TestTextSelection::copiedTextJoinsHyphensAndKeepsParagraphs_data()
{
    QTest::addColumn<EngineMode>("mode");
    QTest::newRow("full") << EngineMode::Full;
    QTest::newRow("basic") << EngineMode::Basic;
}

// Copying joins a word broken at a line's or a page's end, keeps a real
// hyphen, marks a paragraph's end by an empty line, and takes a column of
// a two-column page in reading order.
void TestTextSelection::copiedTextJoinsHyphensAndKeepsParagraphs()
{
    QFETCH(EngineMode, mode);
    useEngineMode(mode);
    TextFixture fixture;
    // The cases in order: "exam-" and "ple" join, the empty line ends a paragraph, "para-" and
    // "graph" join, "Anglo-" keeps its hyphen because a capital follows, and "conti-" joins with
    // "nued" on the next page.
    fixture.pages = {{QStringLiteral("An exam-"), QStringLiteral("ple of it"), QString(), QStringLiteral("New para-"),
                      QStringLiteral("graph here"), QStringLiteral("Anglo-"), QStringLiteral("Saxon conti-")},
                     {QStringLiteral("nued text")},
                     {QStringLiteral("left one"), QStringLiteral("left two"), QStringLiteral("left end")}};
    fixture.right_columns = {{}, {}, {QStringLiteral("right one"), QStringLiteral("right two"), QStringLiteral("right end")}};
    Reader reader;
    QVERIFY(reader.open(writeBytes(_dir.filePath(QStringLiteral("hyphens.pdf")), makeTextPdf(fixture))));
    const QSizeF page(612, 792);
    QWidget *viewport = pageArea(reader.view);
    reader.overlay.selectAll();
    QVERIFY(reader.overlay.hasSelection());
    reader.view.goToPage(2);
    QVERIFY(reader.waitForPage(2));
    // Column 8 is the last character of "nued text", so this carries the selection of page 1 on to
    // the end of page 2.
    clickTimes(viewport, reader.toViewport(glyphCentre(0, 8), page), 1, Qt::ShiftModifier);
    QApplication::clipboard()->clear();
    QVERIFY(reader.overlay.copySelection());
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("An example of it\n\nNew paragraph here\nAnglo-\nSaxon continued text"));

    // Down the left column: the right one is not taken in.
    reader.view.goToPage(3);
    QVERIFY(reader.waitForPage(3));
    // Ends on column 3 of the third line, the "t" of "left". The right column stands beside these
    // lines and must not come between them.
    drag(viewport, reader.toViewport(glyphCentre(0, 0), page), reader.toViewport(glyphCentre(2, 3), page));
    QCOMPARE(reader.overlay.selectedText(), QStringLiteral("left one\nleft two\nleft"));
    // From the left column's end into the right one: a new column, a new paragraph.
    drag(viewport, reader.toViewport(glyphCentre(2, 5), page),
         reader.toViewport(QPointF(TEXT_RIGHT_COLUMN + TEXT_ADVANCE * 4.5, TEXT_TOP - 6), page));
    QCOMPARE(reader.overlay.selectedText(), QStringLiteral("end\n\nright"));
}

void TestTextSelection::windowCopiesSelectionWhateverHasTheFocus()
{
    QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")).clear();
    PromptRecorder prompts;
    TarvikPDFReader window;
    window.show();
    window.load_pdf_file(unicodePath());
    QVERIFY(window.is_pdf_loaded);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(!window.pdf_view->currentPixmap().isNull());
    window.select_all();
    QVERIFY(QTest::qWaitFor([&] { return window.text_overlay->hasSelection(); }, 10000));

    // With a button focused, not the page: Ctrl+C still copies the text.
    window.pdf_view->next_btn->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(window.pdf_view->next_btn, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("First page"));
    QVERIFY(QApplication::clipboard()->image().isNull());
    QCOMPARE(window.status_label->text(), QStringLiteral("Selected text copied to clipboard"));

    // Without a selection it is Copy Page: the page image.
    window.text_overlay->clearSelection();
    QTest::keyClick(window.pdf_view->next_btn, Qt::Key_C, Qt::ControlModifier);
    // The same size as the shown pixmap: what is copied is the page as it was rendered.
    QCOMPARE(QApplication::clipboard()->image().size(), window.pdf_view->currentPixmap().size());
    QCOMPARE(window.status_label->text(), QStringLiteral("Current page copied to clipboard"));
    QVERIFY(prompts.records.isEmpty());
}

void TestTextSelection::primarySelectionGetsTheSelection()
{
    // The primary selection, pasted with the middle button, is a feature of X11 and similar
    // systems. Elsewhere there is nothing to test.
    if (!QApplication::clipboard()->supportsSelection())
        QSKIP("This platform has no primary selection");
    Reader reader;
    QVERIFY(reader.document.load(unicodePath()));
    reader.view.goToPage(2);
    QVERIFY(reader.waitForPage(2));
    const QSizeF page(612, 792);
    // A known text to begin with, so that the word found there later must have come from the
    // double click.
    QApplication::clipboard()->setText(QStringLiteral("before"), QClipboard::Selection);
    clickTimes(pageArea(reader.view), reader.toViewport(glyphCentre(0, 8), page), 2);
    QTRY_COMPARE(QApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("\u00c5ngstr\u00f6m"));
    // The clipboard itself is left alone until Ctrl+C.
    QVERIFY(QApplication::clipboard()->text() != QStringLiteral("\u00c5ngstr\u00f6m"));
}

// With the Hand tool on, a drag over the text pans and a double click
// selects nothing; back on the selection tool, both select again.
void TestTextSelection::handToolLeavesTheTextAlone()
{
    Reader reader;
    QVERIFY(reader.document.load(unicodePath()));
    reader.view.goToPage(2);
    QVERIFY(reader.waitForPage(2));
    // At double size the page is larger than the view, which leaves room for panning.
    reader.view.setZoomFactor(2.0);
    QVERIFY(QTest::qWaitFor([&] { return !reader.view.isRendering(); }, 10000));
    // Brings the first lines back into sight after the zoom, as the points used below must lie
    // inside the page area.
    reader.view.ensurePageRectVisible(2, QRectF(TEXT_LEFT, TEXT_TOP - 20, 100, 40), 20);
    const QSizeF page(612, 792);
    QWidget *viewport = pageArea(reader.view);
    const QPoint from = reader.toViewport(glyphCentre(0, 1), page);
    const QPoint to = reader.toViewport(glyphCentre(1, 2), page);

    reader.view.setHandTool(true);
    clickTimes(viewport, from, 2);
    QVERIFY(!reader.overlay.hasSelection());
    const QPointF before = reader.toShown(glyphCentre(0, 1), page);
    // Dragged up and to the left, which pulls the page along towards its lower right part. The
    // same character must then show at another place, with nothing selected.
    drag(viewport, to, from);
    QVERIFY(!reader.overlay.hasSelection());
    QVERIFY(reader.toShown(glyphCentre(0, 1), page) != before);

    reader.view.setHandTool(false);
    // Worked out anew, because the pan has moved the text away from the earlier point.
    const QPoint again = reader.toViewport(glyphCentre(0, 1), page);
    clickTimes(viewport, again, 2);
    QCOMPARE(reader.overlay.selectedText(), QStringLiteral("Caf\u00e9"));
}

QTEST_MAIN(TestTextSelection)
#include "tst_text_selection.moc"
