// The preview of a link's target: shown when the pointer rests on a link
// into the document, the target's region at the reading zoom, gone when
// the pointer moves away; a click still follows the link.
#include "support/NavigationPdfFixtures.h"
#include "support/PdfFixtures.h"
#include "support/ScriptedEngine.h"
#include "support/WindowTestFixture.h"

#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "navigation/LinkPreviewPopup.h"
#include "navigation/PageLinkOverlay.h"
#include "navigation/ReaderNavigation.h"
#include "session/RenderScheduler.h"
#include "view/PDFView.h"

#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>

// Opens small generated PDFs in a real reader window, moves and clicks the pointer over page 1's
// links, and checks when a preview popup appears, what it draws and when it closes. Targets are
// given in points down from the page's top, while the fixture's PDF text counts y upwards, so the
// helpers convert between the two. A window test opens the file, finds the link's place in the
// viewport and then polls, because rendering and link lookup finish later. The render failure test
// works on a popup and scheduler of its own, and the region test calls the pure geometry function
// with a table of sizes.
Q_DECLARE_METATYPE(PdfLink)

namespace {

// Page 1 links to a red band on blue page 2 and to a web page; page 2's
// band runs from 392 to 492 points below its top, the link's target 392.
NavigationFixture bandedPages()
{
    NavigationFixture fixture;
    fixture.pages = 3;
    fixture.page_links = {{
        LinkFixture{"[100 700 300 720]", "/Dest [@P2 /XYZ 0 400 null]"},
        LinkFixture{"[100 600 300 620]", "/A << /S /URI /URI (https://example.com/) >>"},
    }};
    // Blue is painted first, since the reverse order would cover the band. The band spans y 300 to
    // 400 counted upwards, so its top lies 792 - 400 = 392 points below the page's top.
    fixture.page_contents = {QByteArray(), "0 0 1 rg 0 0 612 792 re f 1 0 0 rg 0 300 612 100 re f"};
    return fixture;
}

PdfLink linkTo(int page, const QPointF &position, bool has_position = true)
{
    PdfLink link;
    link.page = page;
    link.position = position;
    link.has_position = has_position;
    return link;
}

// Each channel may be off by up to 39, which absorbs smoothing at edges; red and blue differ by
// 255 in two channels, so they can't be confused.
bool near(const QColor &colour, const QColor &expected)
{
    return std::abs(colour.red() - expected.red()) < 40 && std::abs(colour.green() - expected.green()) < 40
           && std::abs(colour.blue() - expected.blue()) < 40;
}

} // namespace

class TestLinkPreview : public QObject, private WindowTestFixture
{
    Q_OBJECT

private:
    TarvikPDFReader &openFile(const NavigationFixture &fixture)
    {
        newWindow(EngineMode::Full);
        window->resize(900, 800);
        window->show();
        window->open_file(writeBytes(path(QStringLiteral("banded.pdf")), makeNavigationPdf(fixture)));
        // QTRY_VERIFY returns without a value when it fails, which this function's return type
        // forbids. Inside the lambda the failure is still recorded, but the code below runs on
        // regardless.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(window->is_pdf_loaded && !window->pdf_view->isRendering()
                                         && !window->pdf_view->currentPixmap().isNull(),
                                     20000);
        }();
        prompts->clear();
        return *window;
    }
    QWidget *viewport() const { return window->pdf_view->graphicsView()->viewport(); }
    PageLinkOverlay *links() const { return window->navigation->linkOverlay(); }
    // Where (x, y) of page 1 (PDF user space, y up) shows, once its links are known.
    QPoint onLink(double x, double y)
    {
        // Scrolling comes before the mapping, because the viewport position depends on the scroll
        // offset. For y = 710 the view's y is 792 - 710 = 82.
        window->pdf_view->ensurePageRectVisible(1, QRectF(x, 792 - y, 1, 1), 50);
        const QPoint at = window->pdf_view->viewportPositionOf(1, QPointF(x, 792 - y)).toPoint();
        [&] { QTRY_VERIFY(links()->linkAt(at)); }();
        return at;
    }
    bool previewShown() const { return links()->preview() && links()->preview()->isVisible(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The mode is set before the facilities are asked. A skip here skips the test functions of
        // the whole class.
        useEngineMode(EngineMode::Full);
        if (!facilities().full_engine)
            QSKIP("The full engine module is not built");
    }
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    void restingOnALinkShowsItsTarget();
    void movingAwayClosesAndAClickStillFollows();
    void noPreviewForAWebLink();
    void aPageThatFailsToRenderIsSaidSo();
    void regionAroundTheDestination_data();
    void regionAroundTheDestination();
};

// The popup's image is the target page's region as the view would show it
// at the same zoom: the red band from its top, blue above and below.
void TestLinkPreview::restingOnALinkShowsItsTarget()
{
    openFile(bandedPages());
    window->pdf_view->setZoomFactor(0.5);
    // A zoom change starts a new render and moves the links, so the link's position is taken only
    // after this.
    QTRY_VERIFY_WITH_TIMEOUT(!window->pdf_view->isRendering(), 20000);
    const QPoint at = onLink(200, 710);
    // Stopping one pixel short first makes the second move a real change of position, even if the
    // pointer was already there.
    QTest::mouseMove(viewport(), at + QPoint(1, 0));
    QTest::mouseMove(viewport(), at);
    // The popup can be visible before its image has arrived, so both are awaited.
    QTRY_VERIFY_WITH_TIMEOUT(previewShown() && !links()->preview()->image().isNull(), 20000);
    LinkPreviewPopup *preview = links()->preview();
    QCOMPARE(preview->targetPage(), 2);
    QCOMPARE(window->pdf_view->currentPage(), 1);

    // The same pixels as the page's own render at this zoom, cut to the region.
    RenderScheduler &scheduler = window->pdf_view->renderScheduler();
    PageRasterKey key = scheduler.keyFor(2, 0.5);
    // The raster is looked up by the screen's pixel ratio as well as by page and zoom; a key that
    // differs in it would miss the render.
    key.device_pixel_ratio = window->pdf_view->screenPixelRatio();
    const QPixmap page = scheduler.cachedImage(key);
    QVERIFY(!page.isNull());
    const double ppp = 0.5 * 1.5; // logical pixels per point at zoom 0.5
    QCOMPARE(page.deviceIndependentSize().toSize(), QSizeF(612 * ppp, 792 * ppp).toSize());
    const QImage shown = preview->image().toImage();
    QCOMPARE(preview->image().deviceIndependentSize().toSize(), QSize(qRound(612 * ppp), qRound(792 * ppp / 3)));
    // At 0.75 pixels per point the page is 459 by 594 and the target lies at 294. The region is a
    // third of the height, 198, and starts at 278, about 8 percent of that above the target.
    const QRect region = LinkPreviewPopup::regionFor(page.deviceIndependentSize().toSize(), ppp, linkTo(2, {0, 392}));
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), page.toImage().copy(region).convertToFormat(QImage::Format_RGB32));

    // Drawn where the destination is: red just below the region's top edge
    // (the band starts at the target), blue above it and below the band.
    const auto rowColour = [&](double points_below_top) {
        // Points become a row of the cut image: 396 * 0.75 = 297, less the region's top 278, is
        // row 19 at pixel ratio 1. The clamp keeps rounding from leaving the image.
        const int y = qRound((points_below_top * ppp - region.top()) * shown.devicePixelRatio());
        return shown.pixelColor(shown.width() / 2, std::clamp(y, 0, shown.height() - 1));
    };
    QVERIFY(region.top() < 392 * ppp && region.top() > 350 * ppp);
    QVERIFY(near(rowColour(396), Qt::red));
    QVERIFY(near(rowColour(488), Qt::red));
    QVERIFY(near(rowColour(region.top() / ppp + 2), Qt::blue));
    QVERIFY(near(rowColour(520), Qt::blue));
    // On screen beside the pointer.
    QVERIFY(preview->geometry().contains(viewport()->mapToGlobal(at) + QPoint(20, 20)));
}

void TestLinkPreview::movingAwayClosesAndAClickStillFollows()
{
    openFile(bandedPages());
    const QPoint at = onLink(200, 710);
    QTest::mouseMove(viewport(), at + QPoint(1, 0));
    QTest::mouseMove(viewport(), at);
    QTRY_VERIFY_WITH_TIMEOUT(previewShown(), 20000);
    QTest::mouseMove(viewport(), window->pdf_view->viewportPositionOf(1, QPointF(450, 600)).toPoint());
    // Checked without waiting, so the popup has to close during the move itself.
    QVERIFY(!previewShown());

    QTest::mouseMove(viewport(), at);
    QTRY_VERIFY_WITH_TIMEOUT(previewShown(), 20000);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(window->pdf_view->currentPage(), 2);
    QVERIFY(!previewShown());
}

void TestLinkPreview::noPreviewForAWebLink()
{
    openFile(bandedPages());
    const QPoint at = onLink(200, 610);
    QTest::mouseMove(viewport(), at + QPoint(1, 0));
    QTest::mouseMove(viewport(), at);
    // An absence can't be polled for, so the test waits three times the delay before it looks.
    QTest::qWait(3 * PageLinkOverlay::PREVIEW_DELAY_MS);
    QVERIFY(!previewShown());
}

void TestLinkPreview::aPageThatFailsToRenderIsSaidSo()
{
    ScriptedEngine engine;
    engine.script().pages = 3;
    engine.script().failing_pages = {2};
    // Installed before the document loads, so that loading and rendering go through the scripted
    // engine.
    settle_facilities(Facilities{&engine, nullptr, false, false});
    PDFDocument document;
    FixtureOptions options;
    options.pages = 3;
    QVERIFY(document.load(writePdf(path(QStringLiteral("failing.pdf")), options)));
    RenderScheduler scheduler;
    scheduler.setDocument(&document);
    {
        // The popup uses the scheduler, so this scope ends it before the document is closed and
        // detached.
        LinkPreviewPopup preview(scheduler);
        QSignalSpy shown(&preview, &LinkPreviewPopup::previewShown);
        preview.showFor(linkTo(2, {0, 100}), 1.0, 1.0, QPoint(100, 100));
        QVERIFY(preview.isVisible());
        // The signal is emitted for a failed render too; the popup is already visible before the
        // outcome is known.
        QVERIFY(shown.wait(20000));
        QVERIFY(preview.image().isNull());
        QVERIFY2(preview.message().startsWith(QStringLiteral("Page 2 could not be rendered")),
                 qPrintable(preview.message()));

        // Page 3 renders, and shows.
        preview.showFor(linkTo(3, {0, 100}), 1.0, 1.0, QPoint(100, 100));
        QVERIFY(shown.wait(20000));
        QVERIFY(!preview.image().isNull());
        QVERIFY(preview.message().isEmpty());
        preview.dismiss();
        QVERIFY(!preview.isVisible());
    }
    document.close();
    scheduler.setDocument(nullptr);
    // The scripted engine goes with this test.
    useEngineMode(EngineMode::Full);
}

void TestLinkPreview::regionAroundTheDestination_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<double>("pixelsPerPoint");
    QTest::addColumn<PdfLink>("link");
    QTest::addColumn<QRect>("region");
    const QSize letter(612, 792);
    QTest::newRow("no position: the page's top") << letter << 1.0 << linkTo(2, {}, false) << QRect(0, 0, 612, 264);
    // A third of 792 is 264, and about 8 percent of that, 21, is left above the target: 300 - 21 =
    // 279.
    QTest::newRow("a little above the destination") << letter << 1.0 << linkTo(2, {0, 300}) << QRect(0, 279, 612, 264);
    // 780 - 21 would run past the page, so the top is held at 792 - 264 = 528.
    QTest::newRow("near the bottom: kept on the page") << letter << 1.0 << linkTo(2, {0, 780}) << QRect(0, 528, 612, 264);
    // The target becomes (200, 600) in pixels. The size stops at 900 by 480 although a third of
    // the height is 528, and the gaps of 72 and 38 give (128, 562).
    QTest::newRow("zoomed: pixels, not points") << QSize(1224, 1584) << 2.0 << linkTo(2, {100, 300})
                                                << QRect(128, 562, 900, 480);
    // 1900 - 72 would leave too little width, so the left edge is held at 2000 - 900 = 1100.
    QTest::newRow("wide page from the destination's left") << QSize(2000, 600) << 1.0 << linkTo(2, {1900, 0})
                                                           << QRect(1100, 0, 900, 200);
    // A third of two rows is less than one, yet the region keeps a height of one row.
    QTest::newRow("a sliver of a page") << QSize(50, 2) << 1.0 << linkTo(2, {10, 1}) << QRect(0, 1, 50, 1);
    QTest::newRow("no image") << QSize() << 1.0 << linkTo(2, {10, 1}) << QRect();
}

void TestLinkPreview::regionAroundTheDestination()
{
    QFETCH(QSize, image);
    QFETCH(double, pixelsPerPoint);
    QFETCH(PdfLink, link);
    QFETCH(QRect, region);
    QCOMPARE(LinkPreviewPopup::regionFor(image, pixelsPerPoint, link), region);
}

QTEST_MAIN(TestLinkPreview)
#include "tst_link_preview.moc"
