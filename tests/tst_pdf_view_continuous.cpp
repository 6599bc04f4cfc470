// The page view in continuous mode: pages stacked in one scroll range, the
// current page following the viewport's centre line, with real files (the
// full engine) and with the scripted engine for sizes, failures and renders
// held in the engine.

#include "support/PageOnScreen.h"
#include "support/PdfFixtures.h"
#include "support/ScriptedEngine.h"
#include "support/ShownPageView.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "view/PDFView.h"
#include "view/PageLayout.h"

#include <QGraphicsScene>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

#include <climits>
#include <cmath>

namespace {
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

QList<int> pages(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &call : spy)
        values.append(call.at(0).toInt());
    return values;
}

void wheel(PDFView &view, const QPoint &at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *viewport = pageArea(view);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
}

void mouse(PDFView &view, QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons)
{
    QWidget *viewport = pageArea(view);
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

// Drags with the left button held, in small steps as a hand does.
void drag(PDFView &view, const QPoint &from, const QPoint &to)
{
    mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    constexpr int STEPS = 10;
    for (int step = 1; step <= STEPS; ++step)
        mouse(view, QEvent::MouseMove, from + (to - from) * step / STEPS, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void key(PDFView &view, int key_code)
{
    QTest::keyClick(pageKeyTarget(view), static_cast<Qt::Key>(key_code));
}

// What the viewport shows, as the user sees it.
QImage shown(const PDFView &view)
{
    return pageAreaImage(view);
}

QColor colourAt(const PDFView &view, const QPointF &point)
{
    const QImage image = shown(view);
    return image.pixelColor((point * image.devicePixelRatio()).toPoint());
}

// The colour the scripted engine gives page `page` of its file version 1.
QColor scriptedShade(int page)
{
    return QColor(255 - (page - 1) % 50, 255, 1);
}

QRectF viewportRect(const PDFView &view)
{
    return QRectF(QPointF(0, 0), QSizeF(pageAreaSize(view)));
}

bool showsRed(const PDFView &view, const QRectF &area)
{
    const QImage image = shown(view);
    const QRect pixels = QRectF(area.topLeft() * image.devicePixelRatio(), area.size() * image.devicePixelRatio())
                             .toAlignedRect()
                             .intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 200 && colour.green() < 100 && colour.blue() < 100)
                return true;
        }
    return false;
}

// A shown view in continuous mode.
struct Fixture : ShownPageView
{
    Fixture() { view.setContinuousScrolling(true); }

    void loadFile(int page_count)
    {
        const QString path = writePdf(dir.filePath(QStringLiteral("doc%1.pdf").arg(page_count)),
                                      FixtureOptions{.pages = page_count});
        QVERIFY(doc.load(path));
        waitForPages();
    }
    void loadScripted()
    {
        const QString path = writeBytes(dir.filePath(QStringLiteral("scripted.pdf")), ScriptedEngine::versionedFile(1));
        QVERIFY(doc.load(path));
    }
    void waitForPages()
    {
        QVERIFY(QTest::qWaitFor([this] { return !view.isRendering(); }, 20000));
        QCoreApplication::processEvents();
    }
    QPoint centre() const { return pageArea(view)->rect().center(); }
    int pageAtCentre() const
    {
        // The centre line may fall into the gap below a page.
        for (int dy = 0; dy < 20; ++dy)
            if (const auto at = view.pagePointAt(centre() - QPoint(0, dy)); at.isValid())
                return at.page;
        return 0;
    }
};
} // namespace

class TestPdfViewContinuous : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { useEngineMode(EngineMode::Full); }

    void pagesAreStackedAndShown();
    void navigationScrollsToThePageTop_data();
    void navigationScrollsToThePageTop();
    void wheelScrollsAndTheCurrentPageFollows();
    void zoomKeepsItsAnchorInPlace_data();
    void zoomKeepsItsAnchorInPlace();
    void fitCommandsUseThePagesInSight();
    void switchingModesKeepsThePage();
    void bothModesAskAsOneClient();
    void handDragMovesThePageWithThePointer_data();
    void turnedPagesKeepTheirPlaceAndPoints_data();
    void turnedPagesKeepTheirPlaceAndPoints();
    void handDragMovesThePageWithThePointer();
    void mixedSizesAndAFailingPage_data();
    void mixedSizesAndAFailingPage();
    void aMillionPagesAtEitherZoomExtreme_data();
    void aMillionPagesAtEitherZoomExtreme();
    void closingOrSwitchingWhileAPageRenders_data();
    void closingOrSwitchingWhileAPageRenders();
};

void TestPdfViewContinuous::pagesAreStackedAndShown()
{
    ScriptedEngine engine;
    engine.script().pages = 8;
    engine.script().page_points = QSize(200, 100);
    settle_facilities(Facilities{&engine, nullptr, false, false});
    Fixture f;
    f.loadScripted();
    f.waitForPages();

    // 150 x 300 pixels a page at 100 %: the first four pages and part of
    // the fifth fill 700 pixels, one under another with a gap, centred.
    const double gap = PageLayout::PAGE_GAP;
    const double width = pageAreaSize(f.view).width();
    for (int page = 1; page <= 4; ++page) {
        const QRectF rect = f.view.pageRectInViewport(page);
        QCOMPARE(rect.size(), QSizeF(300, 150));
        QCOMPARE(rect.top(), gap + (page - 1) * (150 + gap));
        QVERIFY(std::abs(rect.center().x() - width / 2) <= 1);
        QCOMPARE(colourAt(f.view, rect.center()), scriptedShade(page));
        QCOMPARE(f.view.pagePointAt(rect.center().toPoint()).page, page);
    }
    // Only the pages in sight and a few around them have items.
    QVERIFY(f.view.pageItem(5));
    QVERIFY(!f.view.pageItem(8));
    // The current page is the one at the centre line once the reader scrolls.
    QCOMPARE(f.view.currentPage(), 1);
    wheel(f.view, f.centre(), -120);
    QCOMPARE(f.view.currentPage(), 3);
    QCOMPARE(f.view.page_info_label->text(), QStringLiteral("Page 3 of 8"));
    // The current page's image is the one printing and export take.
    QCOMPARE(f.view.currentPixmap().size(), QSize(300, 150));
}

void TestPdfViewContinuous::navigationScrollsToThePageTop_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("page");
    QTest::newRow("Next") << 1 << "next" << 2;
    QTest::newRow("Previous") << 5 << "previous" << 4;
    QTest::newRow("page field") << 1 << "field 7" << 7;
    QTest::newRow("Home key") << 6 << "Home" << 1;
    QTest::newRow("End key") << 1 << "End" << 12;
    QTest::newRow("PageDown at fit page") << 3 << "PageDown" << 4;
    QTest::newRow("PageUp at fit page") << 3 << "PageUp" << 2;
}

void TestPdfViewContinuous::navigationScrollsToThePageTop()
{
    QFETCH(int, start);
    QFETCH(QString, action);
    QFETCH(int, page);
    Fixture f;
    f.loadFile(12);
    f.view.fit_to_page();
    f.view.goToPage(start);
    f.waitForPages();
    QSignalSpy changes(&f.view, &PDFView::pageChanged);

    if (action == QLatin1String("next"))
        f.view.go_next_page();
    else if (action == QLatin1String("previous"))
        f.view.go_prev_page();
    else if (action.startsWith(QLatin1String("field ")))
        f.view.page_input->setValue(action.mid(6).toInt());
    else
        key(f.view, action == QLatin1String("Home") ? Qt::Key_Home
                    : action == QLatin1String("End") ? Qt::Key_End
                    : action == QLatin1String("PageDown") ? Qt::Key_PageDown
                                                          : Qt::Key_PageUp);
    f.waitForPages();

    QCOMPARE(f.view.currentPage(), page);
    QCOMPARE(pages(changes).value(changes.size() - 1), page);
    QCOMPARE(f.view.page_info_label->text(), QStringLiteral("Page %1 of 12").arg(page));
    QCOMPARE(f.view.page_input->value(), page);
    const QRectF rect = f.view.pageRectInViewport(page);
    // At its top, unless it is the last page of a scroll range that ends first.
    if (page < 12)
        QCOMPARE(rect.top(), PageLayout::PAGE_GAP);
    QVERIFY(rect.intersects(viewportRect(f.view)));
    QCOMPARE(f.view.currentPixmap().isNull(), false);
}

void TestPdfViewContinuous::wheelScrollsAndTheCurrentPageFollows()
{
    Fixture f;
    f.loadFile(12);
    f.view.setZoomFactor(0.5);
    f.waitForPages();
    QSignalSpy changes(&f.view, &PDFView::pageChanged);

    QList<int> seen;
    for (int notch = 0; notch < 400 && f.view.currentPage() < 12; ++notch) {
        wheel(f.view, f.centre(), -120);
        QCOMPARE(f.view.currentPage(), f.pageAtCentre() ? f.pageAtCentre() : f.view.currentPage());
        if (seen.isEmpty() || seen.last() != f.view.currentPage())
            seen << f.view.currentPage();
    }
    // Every page in turn, each announced once.
    QCOMPARE(seen.last(), 12);
    QCOMPARE(pages(changes), seen.mid(1));
    for (int i = 1; i < seen.size(); ++i)
        QCOMPARE(seen.at(i), seen.at(i - 1) + 1);
    QCOMPARE(f.view.page_info_label->text(), QStringLiteral("Page 12 of 12"));
    f.waitForPages();
    QCOMPARE(f.view.currentPixmap().isNull(), false);

    // And back up.
    wheel(f.view, f.centre(), 120 * 200);
    QCOMPARE(f.view.currentPage(), 1);
    QCOMPARE(f.view.pageRectInViewport(1).top(), PageLayout::PAGE_GAP);
}

void TestPdfViewContinuous::zoomKeepsItsAnchorInPlace_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QPoint>("anchor"); // (-1, -1): the viewport's centre
    QTest::newRow("Ctrl+wheel in, pointer high") << "wheel in" << QPoint(300, 120);
    QTest::newRow("Ctrl+wheel out, pointer low") << "wheel out" << QPoint(500, 600);
    QTest::newRow("zoom in button") << "button in" << QPoint(-1, -1);
    QTest::newRow("zoom out button") << "button out" << QPoint(-1, -1);
    QTest::newRow("slider") << "slider" << QPoint(-1, -1);
}

void TestPdfViewContinuous::zoomKeepsItsAnchorInPlace()
{
    QFETCH(QString, how);
    QFETCH(QPoint, anchor);
    Fixture f;
    f.loadFile(12);
    f.view.goToPage(4);
    wheel(f.view, f.centre(), -240);
    f.waitForPages();
    if (anchor == QPoint(-1, -1))
        anchor = f.centre();
    const PageLayout::PagePoint before = f.view.pagePointAt(anchor);
    QVERIFY(before.isValid());

    if (how == QLatin1String("wheel in"))
        wheel(f.view, anchor, 120, Qt::ControlModifier);
    else if (how == QLatin1String("wheel out"))
        wheel(f.view, anchor, -120, Qt::ControlModifier);
    else if (how == QLatin1String("button in"))
        f.view.zoom_in_btn->click();
    else if (how == QLatin1String("button out"))
        f.view.zoom_out_btn->click();
    else
        f.view.zoom_slider->setValue(180);
    QVERIFY(f.view.zoomFactor() != 1.0);

    const PageLayout::PagePoint after = f.view.pagePointAt(anchor);
    QCOMPARE(after.page, before.page);
    QVERIFY2(QLineF(after.point, before.point).length() < 2.0,
             qPrintable(QStringLiteral("moved from (%1, %2) to (%3, %4)")
                            .arg(before.point.x()).arg(before.point.y()).arg(after.point.x()).arg(after.point.y())));
    QCOMPARE(f.view.currentPage(), before.page);
    // The image of the old zoom stays on screen, scaled, until the new one comes.
    QVERIFY(colourAt(f.view, anchor) != QColor(Qt::black));
    f.waitForPages();
    QVERIFY(std::abs(f.view.currentPixmap().width() - 612 * 1.5 * f.view.zoomFactor()) <= 1);
}

void TestPdfViewContinuous::fitCommandsUseThePagesInSight()
{
    ScriptedEngine engine;
    engine.script().pages = 6;
    engine.script().page_sizes = {{3, QSizeF(300, 300)}};
    settle_facilities(Facilities{&engine, nullptr, false, false});
    Fixture f;
    f.loadScripted();
    f.waitForPages();
    const QSize viewport = pageAreaSize(f.view);

    // Page 3 is small: with it in sight beside letter pages, the widest fills the width.
    f.view.goToPage(3);
    f.waitForPages();
    f.view.fit_to_width();
    QCOMPARE(f.view.zoomFactor(), std::floor((viewport.width() - 20) / (612 * 1.5) * 100) / 100);

    f.view.fit_to_page();
    f.waitForPages();
    QCOMPARE(f.view.currentPage(), 3);
    const QRectF page = f.view.pageRectInViewport(3);
    QVERIFY(page.height() <= viewport.height() - 19);
    QVERIFY(viewportRect(f.view).contains(page));
}

// The view asks for both modes' pages as one client: with rendering ahead
// off, each mode's pages come, and the single page after the stack shows
// at its raster's size.
void TestPdfViewContinuous::bothModesAskAsOneClient()
{
    Fixture f;
    f.loadFile(12);
    f.view.goToPage(5);
    f.view.setRenderAhead(false);
    f.waitForPages();
    QVERIFY(f.view.pageItem(5));
    QVERIFY(!f.view.currentPixmap().isNull());

    f.view.setContinuousScrolling(false);
    f.view.goToPage(9);
    f.waitForPages();
    QCOMPARE(f.view.currentPage(), 9);
    QVERIFY(!f.view.currentPixmap().isNull());
    QCOMPARE(shownPageRect(f.view).size(), f.view.currentPixmap().deviceIndependentSize());
}

void TestPdfViewContinuous::switchingModesKeepsThePage()
{
    Fixture f;
    f.view.setContinuousScrolling(false);
    f.loadFile(12);
    f.view.goToPage(7);
    f.waitForPages();

    f.view.setContinuousScrolling(true);
    f.waitForPages();
    QCOMPARE(f.view.currentPage(), 7);
    QCOMPARE(f.view.pageRectInViewport(7).top(), PageLayout::PAGE_GAP);
    QVERIFY(f.view.pageItem(7));

    // Read on into page 8, then back to one page at a time.
    f.view.setZoomFactor(0.5);
    while (f.view.currentPage() == 7)
        wheel(f.view, f.centre(), -120);
    QCOMPARE(f.view.currentPage(), 8);
    f.view.setContinuousScrolling(false);
    f.waitForPages();
    QCOMPARE(f.view.currentPage(), 8);
    QCOMPARE(f.view.page_info_label->text(), QStringLiteral("Page 8 of 12"));
    QCOMPARE(f.view.currentPixmap().width(), qRound(612 * 1.5 * 0.5));
    QVERIFY(!f.view.pageItem(7));
    QVERIFY(f.view.pageItem(8));
    // The single page shows from its top, as page turns do.
    QCOMPARE(pageScrollBar(f.view)->value(), pageScrollBar(f.view)->minimum());
}

// A 1 x 1 pt page next to a 14,400 x 14,400 pt one, a page that fails and a
// page whose size the engine cannot tell.
void TestPdfViewContinuous::handDragMovesThePageWithThePointer_data()
{
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("drags");
    QTest::addColumn<int>("page");
    QTest::newRow("single page, up") << false << -400 << 1 << 1;
    QTest::newRow("single page, up and back down") << false << 200 << 1 << 1;
    QTest::newRow("continuous, up") << true << -400 << 1 << 1;
    QTest::newRow("continuous, up and back down") << true << 200 << 1 << 1;
    QTest::newRow("continuous, on into the next page") << true << -400 << 5 << 2;
}

// The point of the page under the pointer stays under it, in both modes;
// in continuous mode dragging on goes on into the next page.
void TestPdfViewContinuous::handDragMovesThePageWithThePointer()
{
    QFETCH(bool, continuous);
    QFETCH(int, dy);
    QFETCH(int, drags);
    QFETCH(int, page);
    Fixture f;
    f.view.setContinuousScrolling(continuous);
    f.loadFile(4);
    f.view.setZoomFactor(1.5);
    f.waitForPages();
    const QPoint lower = f.centre() + QPoint(0, 250);
    const QPoint upper = f.centre() - QPoint(0, 250);
    // Down from the top needs room above first.
    if (dy > 0)
        drag(f.view, lower, upper);

    const QPoint from = dy < 0 ? lower : upper;
    const QPoint to = from + QPoint(0, dy);
    PageLayout::PagePoint grabbed;
    for (int i = 0; i < drags; ++i) {
        grabbed = f.view.pagePointAt(from);
        QVERIFY(grabbed.isValid());
        drag(f.view, from, to);
    }

    const QPointF now = f.view.viewportPositionOf(grabbed.page, grabbed.point);
    QVERIFY2(std::abs(now.y() - to.y()) <= 2, qPrintable(QStringLiteral("%1 vs %2").arg(now.y()).arg(to.y())));
    QCOMPARE(f.view.currentPage(), page);
}

void TestPdfViewContinuous::turnedPagesKeepTheirPlaceAndPoints_data()
{
    QTest::addColumn<int>("turns");
    // Where the text line near the page's top-left corner ends up, as
    // fractions of the shown page's width and height.
    QTest::addColumn<QPointF>("text_at");
    QTest::newRow("upright") << 0 << QPointF(0.16, 0.12);
    QTest::newRow("a quarter turn") << 1 << QPointF(0.88, 0.16);
    QTest::newRow("upside down") << 2 << QPointF(0.84, 0.88);
    QTest::newRow("three quarter turns") << 3 << QPointF(0.12, 0.84);
}

bool showsInk(const PDFView &view, const QPointF &at, double radius)
{
    const QImage image = shown(view);
    const double ratio = image.devicePixelRatio();
    const QRect box = QRectF((at - QPointF(radius, radius)) * ratio, QSizeF(2 * radius, 2 * radius) * ratio)
                          .toAlignedRect()
                          .intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                return true;
    return false;
}

// A turned view turns every page: the current page stays, its size swaps
// on a quarter turn, the text is drawn where the turn puts it, and a point
// of the page is found where it is shown.
void TestPdfViewContinuous::turnedPagesKeepTheirPlaceAndPoints()
{
    QFETCH(int, turns);
    QFETCH(QPointF, text_at);
    Fixture f;
    f.loadFile(5);
    f.view.setZoomFactor(0.5);
    QVERIFY(f.view.goToPage(3));
    f.waitForPages();
    const QSizeF upright = f.view.pageRectInViewport(3).size();

    f.view.rotateBy(turns);
    f.waitForPages();

    QCOMPARE(f.view.currentPage(), 3);
    QCOMPARE(f.view.page_info_label->text(), QStringLiteral("Page 3 of 5"));
    const QRectF page = f.view.pageRectInViewport(3);
    const QSizeF expected = turns % 2 ? upright.transposed() : upright;
    QVERIFY(std::abs(page.width() - expected.width()) <= 1 && std::abs(page.height() - expected.height()) <= 1);
    QVERIFY(viewportRect(f.view).contains(page));

    // "Page 3" is drawn from (72, 76) to about (140, 100) in page points.
    const QPointF text_point(100, 92);
    const QPointF shown_at = f.view.viewportPositionOf(3, text_point);
    const QPointF expected_at(page.left() + text_at.x() * page.width(), page.top() + text_at.y() * page.height());
    QVERIFY2(QLineF(shown_at, expected_at).length() <= 12,
             qPrintable(QStringLiteral("%1,%2 not %3,%4").arg(shown_at.x()).arg(shown_at.y()).arg(expected_at.x()).arg(expected_at.y())));
    QVERIFY(showsInk(f.view, shown_at, 12));
    const PageLayout::PagePoint found = f.view.pagePointAt(shown_at.toPoint());
    QCOMPARE(found.page, 3);
    QVERIFY(QLineF(found.point, text_point).length() <= 2);
    // The corner the text was in upright is blank once turned.
    if (turns != 0) {
        const QPointF upright_at(page.left() + 0.16 * page.width(), page.top() + 0.12 * page.height());
        QVERIFY(!showsInk(f.view, upright_at, 6));
    }
}

void TestPdfViewContinuous::mixedSizesAndAFailingPage_data()
{
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<int>("turns");
    QTest::newRow("continuous") << true << 0;
    QTest::newRow("continuous, turned") << true << 1;
    QTest::newRow("single page") << false << 0;
    QTest::newRow("single page, turned") << false << 1;
}

// Both modes lay each page out at its own size, turned or not; a single
// page shows its raster, which is whole pixels and at least one.
void TestPdfViewContinuous::mixedSizesAndAFailingPage()
{
    QFETCH(bool, continuous);
    QFETCH(int, turns);
    ScriptedEngine engine;
    engine.script().pages = 7;
    engine.script().page_sizes = {{2, QSizeF(1, 1)}, {4, QSizeF(14400, 14400)}, {6, QSizeF(300, 200)}};
    engine.script().failing_pages = {3};
    engine.script().unmeasurable_pages = {5};
    settle_facilities(Facilities{&engine, nullptr, false, false});
    Fixture f;
    f.view.setContinuousScrolling(continuous);
    f.loadScripted();
    f.view.setZoomFactor(0.1);
    f.view.rotateBy(turns);
    f.waitForPages();

    const double tolerance = continuous ? 0.01 : 1.0;
    const auto expected = [continuous](double points) { return continuous ? points * 0.15 : std::max(1.0, points * 0.15); };
    for (int page = 1; page <= 7; ++page) {
        f.view.goToPage(page);
        f.waitForPages();
        QCOMPARE(f.view.currentPage(), page);
        const QRectF rect = f.view.pageRectInViewport(page);
        QVERIFY2(!rect.isEmpty(), qPrintable(QString::number(page)));
        QSizeF points = page == 5 ? QSizeF() : engine.script().page_sizes.value(page, QSizeF(612, 792));
        if (turns % 2)
            points.transpose();
        // A single page shows the error page at the error page's own size.
        if (!points.isEmpty() && (continuous || page != 3)) {
            QVERIFY2(std::abs(rect.width() - expected(points.width())) < tolerance, qPrintable(QString::number(page)));
            QVERIFY(std::abs(rect.height() - expected(points.height())) < tolerance);
        }
        if (page == 3) {
            // The error text on the failing page's own sheet.
            QVERIFY(showsRed(f.view, rect));
        } else if (rect.width() > 4) {
            QVERIFY2(colourAt(f.view, rect.intersected(viewportRect(f.view)).center()) == scriptedShade(page),
                     qPrintable(QStringLiteral("page %1").arg(page)));
        }
    }
    if (!continuous)
        return;
    // Its neighbours were rendered all the same.
    f.view.goToPage(2);
    f.waitForPages();
    QCOMPARE(colourAt(f.view, f.view.pageRectInViewport(4).intersected(viewportRect(f.view)).center()),
             scriptedShade(4));
}

void TestPdfViewContinuous::aMillionPagesAtEitherZoomExtreme_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("400 %") << 4.0;
    QTest::newRow("10 %") << 0.1;
}

// A page tree that claims a million pages, at either end of the zoom range:
// the scroll range stays inside an int and the scene a viewport high.
void TestPdfViewContinuous::aMillionPagesAtEitherZoomExtreme()
{
    QFETCH(double, zoom);
    ScriptedEngine engine;
    engine.script().pages = 1000000;
    settle_facilities(Facilities{&engine, nullptr, false, false});
    Fixture f;
    f.loadScripted();
    f.view.setZoomFactor(zoom);
    f.waitForPages();

    f.view.go_last_page();
    f.waitForPages();
    QCOMPARE(f.view.currentPage(), 1000000);
    QScrollBar *bar = pageScrollBar(f.view);
    QVERIFY(bar->isVisible());
    QVERIFY(bar->maximum() > 0 && bar->maximum() < INT_MAX);
    QVERIFY(bar->value() > bar->maximum() / 2);
    const QRectF viewport = viewportRect(f.view);
    QVERIFY(f.view.pageRectInViewport(1000000).intersects(viewport));
    QCOMPARE(colourAt(f.view, f.view.pageRectInViewport(1000000).intersected(viewport).center()),
             scriptedShade(1000000));
    const DrawnExtent drawn = drawnExtent(f.view);
    QVERIFY(drawn.scroll_height <= viewport.height());
    QVERIFY(drawn.drawn_height < 5 * 792 * 1.5 * 4);
    QVERIFY(drawn.pieces < 200);

    // Half way down by the scroll bar.
    bar->setValue(bar->maximum() / 2);
    QVERIFY(std::abs(f.view.currentPage() - 500000) < 10);
    QCOMPARE(f.view.page_info_label->text(), QStringLiteral("Page %1 of 1000000").arg(f.view.currentPage()));
}

void TestPdfViewContinuous::closingOrSwitchingWhileAPageRenders_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("close the document") << true;
    QTest::newRow("switch to single page") << false;
}

// Nothing waits for the held render, and no image of it appears afterwards.
void TestPdfViewContinuous::closingOrSwitchingWhileAPageRenders()
{
    QFETCH(bool, close);
    ScriptedEngine engine;
    engine.script().pages = 5;
    engine.script().held_pages = {2};
    settle_facilities(Facilities{&engine, nullptr, false, false});
    Fixture f;
    f.loadScripted();
    // Page 2, below the first, is rendered ahead and held in the engine.
    QVERIFY(engine.waitForHeld(1));

    if (close) {
        f.doc.close();
        QVERIFY(QTest::qWaitFor([&] { return engine.script().aborted_renders == 1; }, 20000));
        QCOMPARE(f.view.currentPage(), 1);
        QVERIFY(!f.view.pageItem(1));
        QVERIFY(!f.view.pageItem(2));
        QVERIFY(f.view.currentPixmap().isNull());
        QVERIFY(!f.view.isRendering());
    } else {
        f.view.setContinuousScrolling(false);
        QVERIFY(QTest::qWaitFor([&] { return engine.script().aborted_renders == 1; }, 20000));
        f.waitForPages();
        QCOMPARE(f.view.currentPage(), 1);
        QCOMPARE(f.view.currentPixmap().toImage().pixelColor(0, 0), scriptedShade(1));
        QVERIFY(!f.view.pageItem(2));
    }
    QCOMPARE(engine.script().timed_out_renders, 0);
    f.view.thread_pool.waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(!f.view.pageItem(2));
}

QTEST_MAIN(TestPdfViewContinuous)
#include "tst_pdf_view_continuous.moc"
