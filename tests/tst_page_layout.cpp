/*
 * Checks the geometry that PageLayout works out from page sizes: where pages stand, which page
 * lies under a point or line, which pages a viewport shows, and how pages pair into rows. Two
 * helpers build the layouts, layoutOf() for plain ones and spreadOf(), which adds the pairing on
 * top. Expected values are written as formulas of GAP and PX, so they follow those constants when
 * they change. Page sizes and points on a page are in points, while rectangles, positions and
 * scroll offsets are in pixels. Many cases rest on one rule: a page without a measured size
 * borrows that of the nearest measured page.
 */
#include "view/PageLayout.h"

#include <QTest>

using Sizes = QMap<int, QSizeF>; // measured page -> points
// The data columns carry these enums inside a QVariant, which needs them declared as metatypes.
Q_DECLARE_METATYPE(PageLayout::Mode)
Q_DECLARE_METATYPE(SpreadLayout::Pairing)

namespace {
// The gap is in screen pixels and does not grow with the zoom, whereas PX is multiplied by it: a
// page of h points takes h * PX * zoom + GAP pixels of height in a column.
constexpr double GAP = PageLayout::PAGE_GAP;
constexpr double PX = PageLayout::PIXELS_PER_POINT;

// Pages missing from sizes stay unmeasured and are estimated from the others. The rotation counts
// quarter turns to the right, and negative values turn left.
PageLayout layoutOf(int pages, const Sizes &sizes, PageLayout::Mode mode = PageLayout::Mode::Continuous,
                    int rotation = 0, double zoom = 1.0)
{
    PageLayout layout;
    // The count has to come before the sizes, because a size for a page beyond the count is
    // dropped, as badSizesAndCountsAreHarmless() shows.
    layout.setPageCount(pages);
    for (auto it = sizes.begin(); it != sizes.end(); ++it)
        layout.setPageSize(it.key(), it.value());
    layout.setMode(mode);
    layout.setRotation(rotation);
    layout.setZoom(zoom);
    return layout;
}

// The pairing is applied to a layout that already has its sizes, because the rows depend on which
// pages are landscape.
PageLayout spreadOf(int pages, const Sizes &sizes, SpreadLayout::Pairing pairing, bool right_to_left = false,
                    PageLayout::Mode mode = PageLayout::Mode::Continuous, int rotation = 0)
{
    PageLayout layout = layoutOf(pages, sizes, mode, rotation);
    layout.setSpread({pairing, right_to_left});
    return layout;
}

// The rows as "1 2-3 4", read from every page's own row.
QString rowsText(const PageLayout &layout)
{
    // Walks from row to row by jumping to the page after each row's last one. A page whose row
    // disagrees ends the walk with a sentence in place of the rows, so the failed comparison names
    // that page.
    QStringList rows;
    for (int page = 1; page <= layout.pageCount();) {
        const auto [first, last] = layout.rowPages(page);
        // The walk stands on the page after the previous row, so that page must open its row; any
        // other first page means that rows overlap or that one was split.
        if (first != page)
            return QStringLiteral("page %1 in row %2-%3").arg(page).arg(first).arg(last);
        rows << (first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last));
        for (int p = first; p <= last; ++p) {
            // Asking from the second page of a pair must give the same row as asking from the
            // first.
            if (layout.rowPages(p) != std::make_pair(first, last))
                return QStringLiteral("page %1 out of its row").arg(p);
        }
        page = last + 1;
    }
    return rows.join(QLatin1Char(' '));
}
} // namespace

// The slots share no state: each builds its own layout, and a slot ending in _data fills the table
// for the slot of the same name.
class TestPageLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageRectangles_data();
    void pageRectangles();
    void hitTestingRoundTrips_data();
    void hitTestingRoundTrips();
    void gapsAndMarginsHoldNoPage();
    void unmeasuredPagesTakeTheNearestMeasuredSize();
    void correctionKeepsThePageAtTheTopInPlace();
    void visiblePagesAtZoomExtremes_data();
    void visiblePagesAtZoomExtremes();
    void aMillionPagesCostNothingPerPage();
    void badSizesAndCountsAreHarmless();
    void spreadRows_data();
    void spreadRows();
    void spreadPlacement_data();
    void spreadPlacement();
    void spreadsOfAMillionPages();
};

void TestPageLayout::pageRectangles_data()
{
    QTest::addColumn<PageLayout::Mode>("mode");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("page");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QSizeF>("document");

    const auto single = PageLayout::Mode::SinglePage;
    const auto continuous = PageLayout::Mode::Continuous;
    // Pages: 1 Letter, 2 a 100 x 50 strip, 3 A-size 200 x 400; widest shown Letter.
    const double letter_w = 612 * PX, letter_h = 792 * PX;
    const double widest = letter_w;
    // One gap stands above the first page and one below each page, so three pages make four gaps.
    const double height = GAP + (letter_h + GAP) + (50 * PX + GAP) + (400 * PX + GAP);

    // Single-page mode has no margins: the page starts at the origin and the document is exactly
    // as large as the page.
    QTest::newRow("single, page 1") << single << 0 << 1.0 << 1 << QRectF(0, 0, letter_w, letter_h)
                                    << QSizeF(letter_w, letter_h);
    QTest::newRow("single, rotated") << single << 1 << 1.0 << 1 << QRectF(0, 0, letter_h, letter_w)
                                     << QSizeF(letter_h, letter_w);
    QTest::newRow("single, zoom 2") << single << 0 << 2.0 << 1 << QRectF(0, 0, 2 * letter_w, 2 * letter_h)
                                    << QSizeF(2 * letter_w, 2 * letter_h);
    // Page 1 is the page shown when none was chosen. Page 2 gets an empty rectangle, and the
    // document size stays that of page 1.
    QTest::newRow("single, other page not laid out") << single << 0 << 1.0 << 2 << QRectF()
                                                     << QSizeF(letter_w, letter_h);
    QTest::newRow("continuous, first") << continuous << 0 << 1.0 << 1 << QRectF(GAP, GAP, letter_w, letter_h)
                                       << QSizeF(widest + 2 * GAP, height);
    // Letter is 612 points wide and the strip 100, so the strip starts (612 - 100) / 2 = 256
    // points' worth of pixels right of the margin. The two gaps above it are the top margin and
    // the one under page 1.
    QTest::newRow("continuous, narrow page centred")
        << continuous << 0 << 1.0 << 2
        << QRectF(GAP + (widest - 100 * PX) / 2, 2 * GAP + letter_h, 100 * PX, 50 * PX)
        << QSizeF(widest + 2 * GAP, height);
    QTest::newRow("continuous, third")
        << continuous << 0 << 1.0 << 3
        << QRectF(GAP + (widest - 200 * PX) / 2, 3 * GAP + letter_h + 50 * PX, 200 * PX, 400 * PX)
        << QSizeF(widest + 2 * GAP, height);
    // Rotated a quarter turn the widest page is Letter's height.
    const double turned_height = GAP + (letter_w + GAP) + (100 * PX + GAP) + (200 * PX + GAP);
    // A turn of -1 swaps width and height just as 1 does. The column is now 792 points wide, so
    // the strip, shown 50 wide, is inset by 371 points, and page 1 above it is only 612 points
    // high.
    QTest::newRow("continuous, rotated left")
        << continuous << -1 << 1.0 << 2
        << QRectF(GAP + (letter_h - 50 * PX) / 2, 2 * GAP + letter_w, 50 * PX, 100 * PX)
        << QSizeF(letter_h + 2 * GAP, turned_height);
    QTest::newRow("continuous, upside down") << continuous << 2 << 1.0 << 1 << QRectF(GAP, GAP, letter_w, letter_h)
                                             << QSizeF(widest + 2 * GAP, height);
    QTest::newRow("continuous, beyond the last") << continuous << 0 << 1.0 << 4 << QRectF()
                                                 << QSizeF(widest + 2 * GAP, height);
}

void TestPageLayout::pageRectangles()
{
    QFETCH(PageLayout::Mode, mode);
    QFETCH(int, rotation);
    QFETCH(double, zoom);
    QFETCH(int, page);
    QFETCH(QRectF, rect);
    QFETCH(QSizeF, document);

    const PageLayout layout = layoutOf(3, {{1, QSizeF(612, 792)}, {2, QSizeF(100, 50)}, {3, QSizeF(200, 400)}},
                                       mode, rotation, zoom);
    QCOMPARE(layout.pageRect(page), rect);
    QCOMPARE(layout.documentSize(), document);
}

// The expected corners are given in pixels at zoom 1; the test itself scales them to its zoom of
// 0.5.
void TestPageLayout::hitTestingRoundTrips_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("page");
    QTest::addColumn<QPointF>("point");      // on the page, points
    QTest::addColumn<QPointF>("shownCorner"); // where the page's top-left corner shows, relative to its rect

    // A 1 x 1 point page between two huge ones, and a page in each quarter turn.
    for (int rotation = 0; rotation < 4; ++rotation) {
        const QByteArray turn = QByteArray::number(rotation * 90);
        QTest::newRow("tiny page " + turn) << rotation << 2 << QPointF(0.5, 0.25) << QPointF();
        // The point lies near one corner, so swapping or mirroring the axes would land some 14000
        // points away and could not pass unnoticed.
        QTest::newRow("huge page " + turn) << rotation << 3 << QPointF(14000, 10) << QPointF();
    }
    QTest::newRow("top-left corner, upright") << 0 << 1 << QPointF(1, 1) << QPointF(0, 0);
    // Turned right, the page's own top-left corner shows at the top right. The shown width is the
    // page's height, hence 792 and not 612.
    QTest::newRow("top-left corner, turned right") << 1 << 1 << QPointF(1, 1) << QPointF(792 * PX, 0);
    QTest::newRow("top-left corner, upside down") << 2 << 1 << QPointF(1, 1) << QPointF(612 * PX, 792 * PX);
    // Turned left, the same corner shows at the bottom left, below a shown height of 612 points.
    QTest::newRow("top-left corner, turned left") << 3 << 1 << QPointF(1, 1) << QPointF(0, 612 * PX);
}

void TestPageLayout::hitTestingRoundTrips()
{
    QFETCH(int, rotation);
    QFETCH(int, page);
    QFETCH(QPointF, point);
    QFETCH(QPointF, shownCorner);

    const PageLayout layout = layoutOf(3, {{1, QSizeF(612, 792)}, {2, QSizeF(1, 1)}, {3, QSizeF(14400, 14400)}},
                                       PageLayout::Mode::Continuous, rotation, 0.5);
    // positionOf() and pageAt() must be inverses: a point goes from the page to the document and
    // has to come back as the same page and point.
    const QPointF position = layout.positionOf(page, point);
    QVERIFY(layout.pageRect(page).contains(position));
    const PageLayout::PagePoint hit = layout.pageAt(position);
    QCOMPARE(hit.page, page);
    // Scaling and offsets cost some floating-point accuracy, so the distance between the two
    // points is held against a small tolerance instead of asking for equality.
    QVERIFY2(QLineF(hit.point, point).length() < 1e-6, qPrintable(QStringLiteral("%1,%2").arg(hit.point.x()).arg(hit.point.y())));

    // The tiny and huge rows give no corner and end here. The upright row for page 1 expects a
    // corner at (0, 0), which is null as well, so the page number is what keeps its check running.
    if (shownCorner.isNull() && page != 1)
        return;
    // The page's own top-left corner, where the rotation puts it on screen.
    const QPointF corner = layout.positionOf(page, QPointF(0, 0)) - layout.pageRect(page).topLeft();
    QCOMPARE(corner, shownCorner * 0.5);
}

void TestPageLayout::gapsAndMarginsHoldNoPage()
{
    // Only page 1 is measured; pages 2 and 3 borrow its 100 x 100 points.
    const PageLayout layout = layoutOf(3, {{1, QSizeF(100, 100)}});
    const QRectF first = layout.pageRect(1);
    QVERIFY(!layout.pageAt(QPointF(first.center().x(), first.bottom() + GAP / 2)).isValid());
    QVERIFY(!layout.pageAt(QPointF(first.center().x(), GAP / 2)).isValid());
    QVERIFY(!layout.pageAt(QPointF(first.left() - 1, first.center().y())).isValid());
    // The gap under a page belongs to that page for the centre line.
    QCOMPARE(layout.pageAtLine(first.bottom() + GAP / 2), 1);
    // Unlike pageAt(), a line always finds a page here: above the document it is the first, far
    // below the end the last.
    QCOMPARE(layout.pageAtLine(-100), 1);
    QCOMPARE(layout.pageAtLine(1e12), 3);
}

void TestPageLayout::unmeasuredPagesTakeTheNearestMeasuredSize()
{
    PageLayout layout = layoutOf(20, {});
    QCOMPARE(layout.pageSize(7), PageLayout::defaultPageSize());
    layout.setPageSize(1, QSizeF(100, 200));
    layout.setPageSize(10, QSizeF(300, 400));
    // Page 5 is four pages from page 1 and five from page 10, so it takes the size of page 1. Page
    // 6 is nearer to page 10 and takes that one's.
    QCOMPARE(layout.pageSize(5), QSizeF(100, 200));
    QCOMPARE(layout.pageSize(6), QSizeF(300, 400));
    QCOMPARE(layout.pageSize(20), QSizeF(300, 400));
    QVERIFY(layout.isMeasured(10));
    QVERIFY(!layout.isMeasured(6));
    // Pages of equal size in a row are kept as one run: 1 to 5 and 6 to 20, estimated pages
    // included.
    QCOMPARE(layout.runCount(), 2);
    // Page 6 sits under five pages of 200 points each.
    QCOMPARE(layout.pageRect(6).top(), GAP + 5 * (200 * PX + GAP));
}

// correctPageSize() changes the scroll offset it is given along with the sizes, so what the reader
// sees stays put while real sizes replace estimates.
void TestPageLayout::correctionKeepsThePageAtTheTopInPlace()
{
    PageLayout layout = layoutOf(100, {{1, QSizeF(612, 792)}});
    // The user reads page 40, 30 pixels below its top.
    double scroll = layout.pageRect(40).top() + 30;
    // Pages above turn out taller, the page itself and one below too.
    layout.correctPageSize(12, QSizeF(612, 2000), &scroll);
    // This also changes the estimates of pages 27 to 39, which are now nearer to page 40 than to
    // page 12. The scroll offset must follow those changes too, not just the one of the page named
    // in the call.
    layout.correctPageSize(40, QSizeF(300, 300), &scroll);
    layout.correctPageSize(41, QSizeF(900, 900), &scroll);
    QCOMPARE(layout.pageAtLine(scroll), 40);
    // The offset into the page is kept in pixels, not as a share of its height, although page 40
    // has changed its height twice.
    QCOMPARE(scroll - layout.pageRect(40).top(), 30.0);
    QCOMPARE(layout.pageRect(40).height(), 300 * PX);
}

void TestPageLayout::visiblePagesAtZoomExtremes_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("firstVisible");
    QTest::addColumn<int>("lastVisible");

    // A 1000-pixel-high viewport whose top is page 500's top. At 10 %,
    // a Letter page is 118.8 pixels high plus the gap: eight pages show.
    QTest::newRow("10 %") << 0.1 << 500 << 507;
    // At 100 % a Letter page is 1188 pixels high, more than the viewport's 1000, so page 501
    // starts below it.
    QTest::newRow("100 %") << 1.0 << 500 << 500;
    QTest::newRow("400 %") << 4.0 << 500 << 500;
}

void TestPageLayout::visiblePagesAtZoomExtremes()
{
    QFETCH(double, zoom);
    QFETCH(int, firstVisible);
    QFETCH(int, lastVisible);

    const PageLayout layout = layoutOf(1000, {{1, QSizeF(612, 792)}}, PageLayout::Mode::Continuous, 0, zoom);
    // Page 499 ends one gap above this top edge and must not be counted as visible.
    const QRectF viewport(0, layout.pageRect(500).top(), 800, 1000);
    QCOMPARE(layout.visiblePages(viewport), std::make_pair(firstVisible, lastVisible));
    // The pair (0, -1) stands for no page at all; a loop from first to last then does not run.
    QCOMPARE(layout.visiblePages(viewport.translated(0, 1e9)), std::make_pair(0, -1));
    // This viewport has a fitting height range but lies left of the document, so the horizontal
    // position has to count as well.
    QCOMPARE(layout.visiblePages(QRectF(-2000, 0, 100, 100)), std::make_pair(0, -1));
}

void TestPageLayout::aMillionPagesCostNothingPerPage()
{
    PageLayout layout = layoutOf(1000000, {{1, QSizeF(612, 792)}}, PageLayout::Mode::Continuous, 0, 4.0);
    // One measured page gives all the others its size, so a million pages form a single run.
    // Memory and search then depend on the number of runs, not of pages.
    QCOMPARE(layout.runCount(), 1);
    const double slot = 792 * PX * 4 + GAP;
    // The slot is the zoomed page plus an unzoomed gap; multiplying the gap by 4 as well would put
    // the last page millions of pixels off.
    QCOMPARE(layout.documentSize().height(), GAP + 1e6 * slot);
    QCOMPARE(layout.pageRect(1000000).top(), GAP + 999999 * slot);
    QCOMPARE(layout.pageAtLine(layout.pageRect(765432).center().y()), 765432);
    // Pages 250001 to the last are nearer to page 500000 than to page 1 and shrink with it, so
    // there are two runs and not three.
    layout.setPageSize(500000, QSizeF(10, 10));
    QCOMPARE(layout.runCount(), 2);
    QCOMPARE(layout.pageAt(layout.positionOf(999999, QPointF(5, 5))).page, 999999);
}

void TestPageLayout::badSizesAndCountsAreHarmless()
{
    PageLayout layout = layoutOf(0, {});
    // A default QSizeF is -1 x -1, so an empty layout reports an invalid size, not one of zero.
    QCOMPARE(layout.documentSize(), QSizeF());
    QCOMPARE(layout.visiblePages(QRectF(0, 0, 100, 100)), std::make_pair(0, -1));
    QVERIFY(!layout.pageAt(QPointF(10, 10)).isValid());
    QCOMPARE(layout.positionOf(1, QPointF()), QPointF());

    layout.setPageCount(-5);
    QCOMPARE(layout.pageCount(), 0);
    layout.setPageCount(3);
    // The engine could not tell: the page stays estimated.
    layout.setPageSize(2, QSizeF(0, 100));
    // NaN compares false with any number, so a plain test for "zero or less" would let it through.
    layout.setPageSize(2, QSizeF(qQNaN(), 100));
    layout.setPageSize(9, QSizeF(100, 100));
    QVERIFY(!layout.isMeasured(2));
    QVERIFY(!layout.isMeasured(9));
    // Zero and infinity are refused and the zoom in force stays, here the 1.0 set by layoutOf().
    layout.setZoom(0);
    layout.setZoom(qInf());
    QCOMPARE(layout.zoom(), 1.0);
    // Fewer pages drop the measurements beyond the new end.
    layout.setPageSize(3, QSizeF(50, 50));
    layout.setPageCount(2);
    QVERIFY(!layout.isMeasured(3));
}

// A landscape page takes a row of its own and pairing starts afresh after it; with a cover, page 1
// stands alone too. A page left without a partner gets its own row.
void TestPageLayout::spreadRows_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<Sizes>("sizes");
    QTest::addColumn<SpreadLayout::Pairing>("pairing");
    QTest::addColumn<QString>("rows");

    const auto single = SpreadLayout::Pairing::Single;
    const auto facing = SpreadLayout::Pairing::Facing;
    const auto cover = SpreadLayout::Pairing::Cover;
    const QSizeF tall(600, 800), other_tall(500, 700), wide(800, 600);
    QTest::newRow("one per row") << 3 << Sizes{} << single << "1 2 3";
    QTest::newRow("facing, even") << 4 << Sizes{} << facing << "1-2 3-4";
    QTest::newRow("facing, odd") << 5 << Sizes{} << facing << "1-2 3-4 5";
    QTest::newRow("facing, one page") << 1 << Sizes{} << facing << "1";
    QTest::newRow("cover, odd") << 5 << Sizes{} << cover << "1 2-3 4-5";
    QTest::newRow("cover, even") << 4 << Sizes{} << cover << "1 2-3 4";
    QTest::newRow("cover, one page") << 1 << Sizes{} << cover << "1";
    QTest::newRow("cover, two pages") << 2 << Sizes{} << cover << "1 2";
    // Page 2 is as tall as page 1 (the nearer measured page, the earlier on a tie).
    QTest::newRow("landscape alone, pairing goes on after it")
        << 6 << Sizes{{1, tall}, {3, wide}, {4, tall}} << facing << "1-2 3 4-5 6";
    // Page 1 cannot pair with the landscape page 2 and stays alone. Pairing resumes at 3, so the
    // odd page now comes first in the pair.
    QTest::newRow("landscape where a pair would start")
        << 5 << Sizes{{1, tall}, {2, wide}, {3, tall}} << facing << "1 2 3-4 5";
    // The one measured page is landscape, so the four estimated ones are as well and none of them
    // pairs.
    QTest::newRow("landscape run") << 5 << Sizes{{1, wide}} << facing << "1 2 3 4 5";
    // A cover that is landscape still fills just one row; the pair after it starts at page 2 as
    // usual.
    QTest::newRow("landscape cover") << 4 << Sizes{{1, wide}, {2, tall}} << cover << "1 2-3 4";
    // Two portrait pages pair even when their sizes differ.
    QTest::newRow("a pair of two sizes") << 3 << Sizes{{1, tall}, {2, other_tall}} << facing << "1-2 3";
    QTest::newRow("landscape last") << 3 << Sizes{{1, tall}, {3, wide}} << facing << "1-2 3";
}

void TestPageLayout::spreadRows()
{
    QFETCH(int, pages);
    QFETCH(Sizes, sizes);
    QFETCH(SpreadLayout::Pairing, pairing);
    QFETCH(QString, rows);

    // The reading direction decides which side a page stands on, never which pages share a row, so
    // both directions expect the same text.
    for (const bool right_to_left : {false, true}) {
        const PageLayout layout = spreadOf(pages, sizes, pairing, right_to_left);
        QCOMPARE(rowsText(layout), rows);
        // Every page is laid out, in a row that stands where rowPages says.
        for (int page = 1; page <= pages; ++page) {
            QVERIFY(!layout.pageRect(page).isEmpty());
            QVERIFY(layout.rowRect(page).contains(layout.pageRect(page)));
        }
    }
}

void TestPageLayout::spreadPlacement_data()
{
    QTest::addColumn<PageLayout::Mode>("mode");
    QTest::addColumn<SpreadLayout::Pairing>("pairing");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("singlePage");
    QTest::addColumn<int>("page");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QSizeF>("document");

    const auto single = PageLayout::Mode::SinglePage;
    const auto continuous = PageLayout::Mode::Continuous;
    const auto facing = SpreadLayout::Pairing::Facing;
    const auto cover = SpreadLayout::Pairing::Cover;
    // Pages 1 and 3 are 600 x 800 points, page 2 500 x 700: the row 1-2 is
    // 800 points high, page 2 centred on it; page 3 alone is centred across
    // the document, the width of the row 1-2.
    const double w1 = 600 * PX, h1 = 800 * PX, w2 = 500 * PX, h2 = 700 * PX;
    const double row_w = w1 + GAP + w2;
    // Two rows make three gaps in height. The width is that of the pair, the widest row, plus a
    // margin on each side.
    const QSizeF doc(row_w + 2 * GAP, GAP + h1 + GAP + h1 + GAP);
    QTest::newRow("left page") << continuous << facing << false << 0 << 1 << 1 << QRectF(GAP, GAP, w1, h1) << doc;
    QTest::newRow("right page, centred on the row")
        << continuous << facing << false << 0 << 1 << 2 << QRectF(GAP + w1 + GAP, GAP + (h1 - h2) / 2, w2, h2)
        << doc;
    // Page 1 moves right by the width of page 2 and the gap between them.
    QTest::newRow("right to left: first page on the right")
        << continuous << facing << true << 0 << 1 << 1 << QRectF(GAP + w2 + GAP, GAP, w1, h1) << doc;
    QTest::newRow("right to left: second page on the left")
        << continuous << facing << true << 0 << 1 << 2 << QRectF(GAP, GAP + (h1 - h2) / 2, w2, h2) << doc;
    QTest::newRow("lone last page centred")
        << continuous << facing << false << 0 << 1 << 3 << QRectF(GAP + (row_w - w1) / 2, 2 * GAP + h1, w1, h1)
        << doc;
    // Turned pages show wider than high, yet they still pair: landscape is judged by the page's
    // own size, not by how the rotation shows it. The row is as high as the wider page, 600
    // points, so page 2 is inset by 50.
    QTest::newRow("turned: the row of turned pages")
        << continuous << facing << false << 1 << 1 << 2 << QRectF(GAP + h1 + GAP, GAP + (w1 - w2) / 2, h2, w2)
        << QSizeF(h1 + GAP + h2 + 2 * GAP, GAP + w1 + GAP + w1 + GAP);
    // Page 2 is the chosen page, but its whole row is laid out, so page 1 has a rectangle too. The
    // margins are gone while the gap between the two pages stays.
    QTest::newRow("single: the spread of the page")
        << single << facing << false << 0 << 2 << 1 << QRectF(0, 0, w1, h1) << QSizeF(row_w, h1);
    QTest::newRow("single: its other page")
        << single << facing << false << 0 << 1 << 2 << QRectF(w1 + GAP, (h1 - h2) / 2, w2, h2) << QSizeF(row_w, h1);
    QTest::newRow("single: another row's page not laid out")
        << single << facing << false << 0 << 1 << 3 << QRectF() << QSizeF(row_w, h1);
    QTest::newRow("single: the cover alone")
        << single << cover << false << 0 << 1 << 1 << QRectF(0, 0, w1, h1) << QSizeF(w1, h1);
    // Choosing page 3 shows the row 2-3. Read from right to left, its second page stands on the
    // left, at the origin.
    QTest::newRow("single, right to left: the cover's next row")
        << single << cover << true << 0 << 3 << 3 << QRectF(0, 0, w1, h1) << QSizeF(w2 + GAP + w1, h1);
}

void TestPageLayout::spreadPlacement()
{
    QFETCH(PageLayout::Mode, mode);
    QFETCH(SpreadLayout::Pairing, pairing);
    QFETCH(bool, rightToLeft);
    QFETCH(int, rotation);
    QFETCH(int, singlePage);
    QFETCH(int, page);
    QFETCH(QRectF, rect);
    QFETCH(QSizeF, document);

    PageLayout layout = spreadOf(3, {{1, QSizeF(600, 800)}, {2, QSizeF(500, 700)}, {3, QSizeF(600, 800)}}, pairing,
                                 rightToLeft, mode, rotation);
    layout.setSinglePage(singlePage);
    QCOMPARE(layout.pageRect(page), rect);
    QCOMPARE(layout.documentSize(), document);
    // An empty rectangle means the page is not laid out, so there is nothing to hit.
    if (rect.isEmpty())
        return;
    // Hits on either page of a row find that page and the point on it.
    const QPointF point(40, 30);
    const PageLayout::PagePoint hit = layout.pageAt(layout.positionOf(page, point));
    QCOMPARE(hit.page, page);
    QVERIFY(QLineF(hit.point, point).length() < 1e-9);
    // The gap between the pages of a row holds no page.
    const QRectF row = layout.rowRect(page);
    // A page alone in its row has no neighbour and no gap to probe.
    if (row.width() > rect.width() + GAP) {
        // The gap lies right of the page that starts the row on screen and left of the other one.
        // Going by position instead of page number makes this hold in both reading directions.
        const double between = rect.left() == row.left() ? rect.right() + GAP / 2 : rect.left() - GAP / 2;
        QVERIFY(!layout.pageAt(QPointF(between, rect.center().y())).isValid());
    }
    const auto sight = layout.visiblePages(rect);
    QVERIFY(sight.first <= page && page <= sight.second);
}

void TestPageLayout::spreadsOfAMillionPages()
{
    PageLayout layout = spreadOf(1000000, {{1, QSizeF(612, 792)}}, SpreadLayout::Pairing::Cover);
    const double slot = 792 * PX + GAP;
    // The cover stands alone, pages 2 to 999999 make 499999 pairs, and page 1000000 is left over:
    // 500001 rows.
    QCOMPARE(layout.documentSize().height(), GAP + 500001 * slot);
    QCOMPARE(layout.rowPages(999999), std::make_pair(999998, 999999));
    QCOMPARE(layout.rowPages(1000000), std::make_pair(1000000, 1000000));
    // With a cover, pairs start on even pages. A line through the row 765432-765433 yields its
    // first page, even when taken from the second one.
    QCOMPARE(layout.pageAtLine(layout.pageRect(765433).center().y()), 765432);
    const QRectF sight(0, layout.pageRect(4).top(), 2000, 10);
    QCOMPARE(layout.visiblePages(sight), std::make_pair(4, 5));
    // A landscape page measured in the middle takes a row of its own, and
    // the pages after it pair on from the next one.
    layout.setPageSize(499999, QSizeF(612, 792));
    // Both neighbours are measured as portrait before the landscape page arrives. Otherwise the
    // pages around 500000 would borrow its size, turn landscape as well and lose their pairs.
    layout.setPageSize(500001, QSizeF(612, 792));
    layout.setPageSize(500000, QSizeF(1000, 500));
    QCOMPARE(layout.rowPages(499999), std::make_pair(499998, 499999));
    QCOMPARE(layout.rowPages(500000), std::make_pair(500000, 500000));
    // Before the change 500000 paired with 500001; now pairs after the landscape page start on odd
    // numbers.
    QCOMPARE(layout.rowPages(500002), std::make_pair(500001, 500002));
}

// The layout is plain arithmetic and needs no application object or event loop.
QTEST_APPLESS_MAIN(TestPageLayout)
#include "tst_page_layout.moc"
