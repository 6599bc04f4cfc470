// The page view with two pages to a row (facing pages, a book with its
// cover alone, either read right to left), one spread at a time or all of
// them stacked: what is on screen, turning, fitting and switching, with the
// scripted engine, which shades every page in a colour of its own.

#include "support/PageOnScreen.h"
#include "support/ScriptedEngine.h"
#include "support/ShownPageView.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "view/PDFView.h"
#include "view/PageLayout.h"

#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

Q_DECLARE_METATYPE(SpreadLayout::Pairing)

namespace {
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

QColor scriptedShade(int page)
{
    return QColor(255 - (page - 1) % 50, 255, 1);
}

QColor colourAt(const PDFView &view, const QPointF &point)
{
    const QImage image = pageAreaImage(view);
    return image.pixelColor((point * image.devicePixelRatio()).toPoint());
}

QRectF viewportRect(const PDFView &view)
{
    return QRectF(QPointF(0, 0), QSizeF(pageAreaSize(view)));
}

void key(PDFView &view, Qt::Key key_code)
{
    QTest::keyClick(pageKeyTarget(view), key_code);
}

void wheel(PDFView &view, int delta)
{
    QWidget *viewport = pageArea(view);
    const QPoint at = viewport->rect().center();
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
}

// Pages shown whole in the viewport, in page order.
QList<int> pagesShown(const PDFView &view)
{
    QList<int> shown;
    for (int page = 1; page <= view.pageCount(); ++page) {
        const QRectF rect = view.pageRectInViewport(page);
        if (!rect.isEmpty() && viewportRect(view).contains(rect))
            shown << page;
    }
    return shown;
}

struct Fixture : ScriptedEngine, ShownPageView
{
    // Pages of 200 x 300 points: 300 x 450 pixels at 100 %, two of them
    // side by side in the 900-pixel view.
    explicit Fixture(int pages = 9, QMap<int, QSizeF> sizes = {})
    {
        script().pages = pages;
        script().page_points = QSize(200, 300);
        script().page_sizes = sizes;
        settle_facilities(Facilities{this, nullptr, false, false});
    }

    void open(bool continuous, SpreadLayout::Options spread)
    {
        view.setContinuousScrolling(continuous);
        view.setPageSpread(spread);
        const QString path = dir.filePath(QStringLiteral("scripted.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ScriptedEngine::versionedFile(1));
        file.close();
        QVERIFY(doc.load(path));
        waitForPages();
    }
    void waitForPages()
    {
        QVERIFY(QTest::qWaitFor([this] { return !view.isRendering(); }, 20000));
        QCoreApplication::processEvents();
    }
};
} // namespace

class TestPdfViewSpreads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { useEngineMode(EngineMode::Full); }

    void twoPagesSideBySide_data();
    void twoPagesSideBySide();
    void turningGoesBySpread_data();
    void turningGoesBySpread();
    void fitsTheSpread_data();
    void fitsTheSpread();
    void aLandscapePageStandsAlone();
    void switchingLayoutsKeepsThePage();
};

void TestPdfViewSpreads::twoPagesSideBySide_data()
{
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<SpreadLayout::Pairing>("pairing");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("left");  // the page on the left of the first spread
    QTest::addColumn<int>("right");

    const auto facing = SpreadLayout::Pairing::Facing;
    const auto cover = SpreadLayout::Pairing::Cover;
    for (const bool continuous : {false, true}) {
        const QByteArray mode = continuous ? "continuous, " : "one spread, ";
        QTest::newRow(mode + "facing") << continuous << facing << false << 1 << 2;
        QTest::newRow(mode + "facing, right to left") << continuous << facing << true << 2 << 1;
        // The cover alone first: the row under it (or after it) is 2-3.
        QTest::newRow(mode + "book") << continuous << cover << false << 2 << 3;
        QTest::newRow(mode + "book, right to left") << continuous << cover << true << 3 << 2;
    }
}

void TestPdfViewSpreads::twoPagesSideBySide()
{
    QFETCH(bool, continuous);
    QFETCH(SpreadLayout::Pairing, pairing);
    QFETCH(bool, rightToLeft);
    QFETCH(int, left);
    QFETCH(int, right);
    Fixture f;
    f.open(continuous, {pairing, rightToLeft});
    if (pairing == SpreadLayout::Pairing::Cover) {
        // The cover alone, centred.
        const QRectF cover = f.view.pageRectInViewport(1);
        QVERIFY(std::abs(cover.center().x() - pageAreaSize(f.view).width() / 2.0) <= 1);
        QCOMPARE(colourAt(f.view, cover.center()), scriptedShade(1));
        f.view.goToPage(left);
        f.waitForPages();
    }

    const QRectF on_left = f.view.pageRectInViewport(left);
    const QRectF on_right = f.view.pageRectInViewport(right);
    QCOMPARE(on_left.size(), QSizeF(300, 450));
    QCOMPARE(on_right.size(), QSizeF(300, 450));
    // Side by side at one height, a gap between, the pair centred.
    QCOMPARE(on_left.top(), on_right.top());
    QCOMPARE(on_right.left() - on_left.right(), PageLayout::PAGE_GAP);
    QVERIFY(std::abs((on_left.left() + on_right.right()) / 2 - pageAreaSize(f.view).width() / 2.0) <= 1);
    QVERIFY(viewportRect(f.view).contains(on_left) && viewportRect(f.view).contains(on_right));
    // Both pages' own images, and a hit on either finds its page.
    QCOMPARE(colourAt(f.view, on_left.center()), scriptedShade(left));
    QCOMPARE(colourAt(f.view, on_right.center()), scriptedShade(right));
    QCOMPARE(f.view.pagePointAt(on_left.center().toPoint()).page, left);
    QCOMPARE(f.view.pagePointAt(on_right.center().toPoint()).page, right);
    const PageLayout::PagePoint corner = f.view.pagePointAt((on_right.topLeft() + QPointF(15, 30)).toPoint());
    QCOMPARE(corner.page, right);
    QVERIFY(QLineF(corner.point, QPointF(10, 20)).length() < 1.0);
    QCOMPARE(f.view.viewportPositionOf(right, QPointF(10, 20)), on_right.topLeft() + QPointF(15, 30));
    const auto [first, last] = f.view.pagesInSight();
    QVERIFY(first <= std::min(left, right) && last >= std::max(left, right));
}

void TestPdfViewSpreads::turningGoesBySpread_data()
{
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<SpreadLayout::Pairing>("pairing");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<int>>("pages"); // the current page after each turn, from page 1

    const auto facing = SpreadLayout::Pairing::Facing;
    const auto cover = SpreadLayout::Pairing::Cover;
    const QList<int> by_pairs{3, 5, 7, 9, 9};
    const QList<int> by_book{2, 4, 6, 8, 8};
    for (const bool continuous : {false, true}) {
        const QByteArray mode = continuous ? "continuous, " : "one spread, ";
        QTest::newRow(mode + "Next button, facing") << continuous << facing << "next" << by_pairs;
        QTest::newRow(mode + "Right, book") << continuous << cover << "Right" << by_book;
    }
    QTest::newRow("one spread, PageDown, facing") << false << facing << "PageDown" << by_pairs;
    QTest::newRow("one spread, Space, book") << false << cover << "Space" << by_book;
    QTest::newRow("one spread, wheel, facing") << false << facing << "wheel" << by_pairs;
}

void TestPdfViewSpreads::turningGoesBySpread()
{
    QFETCH(bool, continuous);
    QFETCH(SpreadLayout::Pairing, pairing);
    QFETCH(QString, how);
    QFETCH(QList<int>, pages);
    Fixture f;
    f.open(continuous, {pairing, false});
    // The whole spread in sight: a key turns at once.
    f.view.fit_to_page();
    f.waitForPages();

    QList<int> seen;
    for (int turn = 0; turn < pages.size(); ++turn) {
        if (how == QLatin1String("next"))
            f.view.go_next_page();
        else if (how == QLatin1String("wheel"))
            wheel(f.view, -120);
        else
            key(f.view, how == QLatin1String("Right")      ? Qt::Key_Right
                        : how == QLatin1String("PageDown") ? Qt::Key_PageDown
                                                           : Qt::Key_Space);
        f.waitForPages();
        seen << f.view.currentPage();
        // The spread turned to is the one in sight.
        QVERIFY2(pagesShown(f.view).contains(f.view.currentPage()), qPrintable(how));
    }
    QCOMPARE(seen, pages);
    QCOMPARE(f.view.page_info_label->text(), QStringLiteral("Page %1 of 9").arg(pages.last()));

    // And back, a spread a step, to the first page.
    for (int turn = 0; turn < 8; ++turn)
        f.view.go_prev_page();
    f.waitForPages();
    QCOMPARE(f.view.currentPage(), 1);
    QVERIFY(pagesShown(f.view).contains(1));
}

void TestPdfViewSpreads::fitsTheSpread_data()
{
    QTest::addColumn<bool>("continuous");
    QTest::newRow("one spread") << false;
    QTest::newRow("continuous") << true;
}

void TestPdfViewSpreads::fitsTheSpread()
{
    QFETCH(bool, continuous);
    Fixture f;
    f.open(continuous, {SpreadLayout::Pairing::Facing, false});
    const double width = pageAreaSize(f.view).width();
    const double height = pageAreaSize(f.view).height();

    f.view.fit_to_width();
    f.waitForPages();
    QRectF left = f.view.pageRectInViewport(1), right = f.view.pageRectInViewport(2);
    // Both pages across the width, the fit's margin beside them (and less
    // than a percent of zoom), none scrolled off.
    const double across = right.right() - left.left();
    QVERIFY2(across <= width - 20 && across >= width - 20 - 2 * 300 * 0.01 - 1, qPrintable(QString::number(across)));
    QVERIFY(left.left() >= 0);
    QCOMPARE(f.view.fitInForce(), PDFView::Fit::Width);

    f.view.fit_to_page();
    f.waitForPages();
    left = f.view.pageRectInViewport(1);
    right = f.view.pageRectInViewport(2);
    QVERIFY(viewportRect(f.view).contains(left) && viewportRect(f.view).contains(right));
    QVERIFY2(left.height() >= height - 30 || right.right() - left.left() >= width - 30,
             qPrintable(QString::number(left.height())));
    QCOMPARE(colourAt(f.view, right.center()), scriptedShade(2));
}

void TestPdfViewSpreads::aLandscapePageStandsAlone()
{
    // Page 3 is landscape: the spreads are 1-2, 3, 4-5.
    Fixture f(5, {{3, QSizeF(300, 200)}});
    f.open(false, {SpreadLayout::Pairing::Facing, false});
    f.view.fit_to_page();
    f.view.go_next_page();
    f.waitForPages();
    QCOMPARE(f.view.currentPage(), 3);
    QCOMPARE(pagesShown(f.view), QList<int>{3});
    const QRectF wide = f.view.pageRectInViewport(3);
    QVERIFY(wide.width() > wide.height());
    QCOMPARE(colourAt(f.view, wide.center()), scriptedShade(3));
    f.view.go_next_page();
    f.waitForPages();
    QCOMPARE(f.view.currentPage(), 4);
    QCOMPARE(pagesShown(f.view), (QList<int>{4, 5}));
}

void TestPdfViewSpreads::switchingLayoutsKeepsThePage()
{
    Fixture f;
    f.open(false, {});
    f.view.goToPage(6);
    f.waitForPages();
    // Into spreads: page 6 stays the current page, in its spread 5-6.
    f.view.setPageSpread({SpreadLayout::Pairing::Facing, false});
    f.view.fit_to_page();
    f.waitForPages();
    QCOMPARE(f.view.currentPage(), 6);
    QCOMPARE(pagesShown(f.view), (QList<int>{5, 6}));
    // Stacked, then back to one page at a time.
    f.view.setContinuousScrolling(true);
    f.waitForPages();
    QCOMPARE(f.view.currentPage(), 6);
    QVERIFY(!f.view.pageRectInViewport(6).isEmpty());
    f.view.setPageSpread({});
    f.view.setContinuousScrolling(false);
    f.waitForPages();
    QCOMPARE(f.view.currentPage(), 6);
    QCOMPARE(colourAt(f.view, f.view.pageRectInViewport(6).center()), scriptedShade(6));
    QVERIFY(f.view.pageRectInViewport(5).isEmpty());
}

QTEST_MAIN(TestPdfViewSpreads)
#include "tst_pdf_view_spreads.moc"
