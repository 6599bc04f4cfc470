// Page thumbnails in the sidebar, rendered by the page view's scheduler:
// only those in sight, behind every page the reader turns to, withdrawn
// when scrolled away, and kept within the shared memory budget.

#include "support/PdfFixtures.h"
#include "support/ScriptedEngine.h"
#include "support/ShownPageView.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "session/DocumentNavigation.h"
#include "navigation/NavigationSidebar.h"
#include "navigation/ThumbnailListView.h"
#include "navigation/ThumbnailModel.h"
#include "navigation/ThumbnailRenderer.h"
#include "view/PDFView.h"
#include "session/RenderScheduler.h"
#include "session/PageSizeProbe.h"
#include "document/PDFRenderWorker.h"
#include "ui/ColorScheme.h"

#include <QListView>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <mutex>

namespace {
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// A page view on a scripted engine and, beside it, the sidebar on its
// thumbnails, wired as the main window wires them.
struct ThumbnailFixture : ShownPageView
{
    DocumentNavigation navigation{&doc};
    ThumbnailRenderer renderer{&doc, &view.renderScheduler()};
    NavigationSidebar sidebar{&navigation, &renderer};

    void load(int pages)
    {
        FixtureOptions options;
        options.pages = pages;
        QVERIFY(doc.load(writePdf(dir.filePath(QStringLiteral("doc.pdf")), options)));
        settle(view);
        QVERIFY(!view.currentPixmap().isNull());
        sidebar.startDocument(pages, 792.0 / 612.0);
        sidebar.resize(200, 600);
        sidebar.show();
        sidebar.tabs()->setCurrentIndex(NavigationSidebar::THUMBNAIL_TAB);
    }
    QListView *list() const { return sidebar.thumbnailView(); }
    QPixmap shown(int page) const
    {
        return sidebar.thumbnailModel()->index(page - 1).data(Qt::DecorationRole).value<QPixmap>();
    }
    // Rows that fit in the list, a partly shown one at either end included.
    int rowsInSight() const { return list()->viewport()->height() / list()->sizeHintForRow(0) + 2; }
    bool fullyShown(int page) const
    {
        return list()->viewport()->rect().contains(list()->visualRect(sidebar.thumbnailModel()->index(page - 1)));
    }
    QList<int> pagesFullyShown() const
    {
        QList<int> pages;
        for (int page = 1; page <= sidebar.thumbnailModel()->rowCount(); ++page) {
            if (fullyShown(page))
                pages << page;
        }
        return pages;
    }
    void scrollToPage(int page)
    {
        list()->scrollTo(sidebar.thumbnailModel()->index(page - 1), QAbstractItemView::PositionAtTop);
    }
};

void holdPages(ScriptedEngine &engine, const QSet<int> &pages)
{
    std::unique_lock locker(engine.script().mutex);
    engine.script().held_pages = pages;
}

// Pixels of `row` in the list as the screen shows it that `wanted` picks.
int pixelsOnScreen(QListView *list, int row, const std::function<bool(QColor)> &wanted)
{
    QWidget *window = list->window();
    const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
    const QRect cell = list->visualRect(list->model()->index(row, 0)) & list->viewport()->rect();
    const QRect shown(list->viewport()->mapTo(window, cell.topLeft()), cell.size());
    int count = 0;
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        for (int x = shown.left(); x <= shown.right(); ++x)
            count += wanted(screen.pixelColor(x, y)) ? 1 : 0;
    return count;
}

QSet<int> pageRange(int first, int last)
{
    QSet<int> pages;
    for (int page = first; page <= last; ++page)
        pages.insert(page);
    return pages;
}
} // namespace

class TestThumbnails : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() { useEngineMode(EngineMode::Virtual); }

    void pageTurnsGoBeforeThumbnails();
    void thumbnailsLeavingSightAreWithdrawn();
    void thumbnailsAreSmallAndShareTheCache();
    void pagesAheadOutlastThumbnails();
    void followedTurnsScrollOntoFinishedThumbnails();
    void listOnScreenShowsArrivingImagesAndTheMark();
    void listKeysStartFromTheReadersPage();
    void thumbnailsAreShownPixelForPixel();
    void pagesTheViewMeasuredGetThumbnailsOfTheirSize();
    void listBackgroundFollowsTheTheme_data();
    void listBackgroundFollowsTheTheme();
};

// A thumbnail being rasterised gives way to the page the reader turns to,
// and is finished afterwards.
void TestThumbnails::pageTurnsGoBeforeThumbnails()
{
    ScriptedEngine engine;
    engine.script().pages = 8;
    settle_facilities(Facilities{&engine, nullptr, false, false});
    ThumbnailFixture f;
    holdPages(engine, {2});
    f.load(8);
    QVERIFY(engine.waitForHeld(1)); // the thumbnail of page 2
    QVERIFY(!f.shown(1).isNull());

    f.view.go_last_page();
    QVERIFY(QTest::qWaitFor([&] { return !f.view.isRendering(); }, 20000));
    QCOMPARE(f.view.currentPage(), 8);
    QVERIFY(!f.view.currentPixmap().isNull());
    QCOMPARE(engine.script().aborted_renders, 1);
    QVERIFY(f.shown(2).isNull());

    engine.release();
    for (int page = 2; page <= 4; ++page)
        QTRY_VERIFY(!f.shown(page).isNull());
    QCOMPARE(engine.script().timed_out_renders, 0);
}

// Scrolling through a long list asks only for the pages it stops at: a
// thumbnail on its way when its row leaves the list is aborted, and the
// ones still queued are withdrawn.
void TestThumbnails::thumbnailsLeavingSightAreWithdrawn()
{
    ScriptedEngine engine;
    engine.script().pages = 2000;
    settle_facilities(Facilities{&engine, nullptr, false, false});
    ThumbnailFixture f;
    holdPages(engine, pageRange(2, 2000));
    f.load(2000);
    QVERIFY(engine.waitForHeld(1));
    RenderScheduler &scheduler = f.view.renderScheduler();
    const int in_sight = f.rowsInSight();
    QVERIFY(scheduler.pendingCount() <= in_sight);

    for (int page : {400, 900, 1500})
        f.scrollToPage(page);
    // The page 2 thumbnail stopped in the engine; only the last stop waits.
    QTRY_COMPARE(engine.script().aborted_renders, 1);
    QVERIFY(scheduler.pendingCount() <= in_sight);
    QCOMPARE(f.renderer.pendingCount(), scheduler.pendingCount());

    engine.release();
    QTRY_VERIFY(!f.shown(1500).isNull());
    QTRY_COMPARE(scheduler.pendingCount(), 0);
    QVERIFY(f.shown(2).isNull());
    QVERIFY2(engine.script().renders_started <= 2 * in_sight + 2,
             qPrintable(QString::number(engine.script().renders_started)));
}

// Each thumbnail is a small raster, counted in the page cache's budget;
// besides the cache, the sidebar keeps only what is in sight and around it.
void TestThumbnails::thumbnailsAreSmallAndShareTheCache()
{
    ScriptedEngine engine;
    engine.script().pages = 600;
    settle_facilities(Facilities{&engine, nullptr, false, false});
    ThumbnailFixture f;
    f.load(600);
    const PageRasterCache &cache = f.view.pageCache();
    for (int page = 1; page <= 600; page += 20) {
        f.scrollToPage(page);
        QTRY_VERIFY(!f.shown(page).isNull());
    }
    const QPixmap thumbnail = f.shown(581);
    QCOMPARE(thumbnail.deviceIndependentSize().toSize(), QSize(ThumbnailRenderer::THUMBNAIL_WIDTH, 155));
    QVERIFY(cache.bytesUsed() <= cache.byteLimit());
    QVERIFY(cache.count() > 30); // the thumbnails, beside the page on screen
    QVERIFY2(f.renderer.keptCount() <= 3 * f.rowsInSight(), qPrintable(QString::number(f.renderer.keptCount())));

    // A new document starts from nothing.
    f.doc.close();
    QCOMPARE(f.renderer.keptCount(), 0);
    QCOMPARE(cache.count(), 0);
}

// Thumbnails queue behind the pages the view keeps in the shared page
// cache: scrolling the list never pushes out the page rendered ahead, so
// the next page turn still finds it.
void TestThumbnails::pagesAheadOutlastThumbnails()
{
    ScriptedEngine engine;
    engine.script().pages = 600;
    settle_facilities(Facilities{&engine, nullptr, false, false});
    ThumbnailFixture f;
    f.view.setRenderAhead(true);
    f.load(600);
    const PageRasterKey next{2, f.view.zoomFactor(), 1.0, true};
    QTRY_VERIFY(f.view.pageCache().contains(next));
    // Room for the page on screen, the one ahead and a dozen thumbnails.
    const qint64 page_bytes = PageRasterCache::bytesOf(f.view.currentPixmap());
    f.view.setPageCacheLimit(2 * page_bytes + 12 * 120 * 155 * 3);
    const int ahead = f.view.renderAheadCount();

    for (int page = 1; page <= 600; page += 20) {
        f.scrollToPage(page);
        QTRY_VERIFY(!f.shown(page).isNull());
    }
    QVERIFY(f.view.pageCache().contains(next));
    QCOMPARE(f.view.renderAheadCount(), ahead);
    const int tasks = f.view.renderTaskCount();
    f.view.go_next_page();
    QVERIFY(!f.view.isRendering());
    QCOMPARE(f.view.renderTaskCount(), tasks);
}

// Following the reader page by page, the list stays put while the page is
// in sight and moves a screenful past its end, onto thumbnails made while
// the reader read: every row a turn shows has its image.
void TestThumbnails::followedTurnsScrollOntoFinishedThumbnails()
{
    ScriptedEngine engine;
    engine.script().pages = 600;
    settle_facilities(Facilities{&engine, nullptr, false, false});
    ThumbnailFixture f;
    f.load(600);
    QVERIFY(QTest::qWaitForWindowExposed(&f.sidebar));
    RenderScheduler &scheduler = f.view.renderScheduler();
    QScrollBar *scroll_bar = f.list()->verticalScrollBar();
    int moves = 0;
    const auto turnTo = [&](int page, bool forward) {
        const QString what = QStringLiteral("page %1").arg(page);
        // The reader reads the page before.
        QTest::qWait(200);
        QTRY_COMPARE(scheduler.pendingCount(), 0);
        const bool was_shown = f.fullyShown(page);
        const int scrolled = scroll_bar->value();
        f.sidebar.followPage(page);
        // The turn itself asks for nothing: what comes next waits until
        // the page is on screen.
        QCOMPARE(scheduler.pendingCount(), 0);
        QVERIFY2(f.fullyShown(page), qPrintable(what));
        if (was_shown) {
            QCOMPARE(scroll_bar->value(), scrolled);
        } else {
            ++moves;
            const QRect row = f.list()->visualRect(f.sidebar.thumbnailModel()->index(page - 1));
            if (forward)
                QCOMPARE(row.top(), 0);
            else
                QVERIFY2(scroll_bar->value() == 0 || row.bottom() == f.list()->viewport()->rect().bottom(),
                         qPrintable(what));
        }
        for (int shown : f.pagesFullyShown())
            QVERIFY2(!f.shown(shown).isNull(), qPrintable(what + QStringLiteral(", thumbnail %1").arg(shown)));
    };
    const int turns = 3 * f.rowsInSight();
    for (int page = 1; page <= turns && !QTest::currentTestFailed(); ++page)
        turnTo(page, true);
    QVERIFY(scroll_bar->value() > 0);
    // A screenful at a time, rather than a row on every turn.
    const int screenfuls = turns / qobject_cast<ThumbnailListView *>(f.list())->rowsInSight() + 1;
    QVERIFY2(moves <= screenfuls, qPrintable(QStringLiteral("%1 moves, %2 turns").arg(moves).arg(turns)));
    // Back again, the same.
    moves = 0;
    for (int page = turns - 1; page >= 1 && !QTest::currentTestFailed(); --page)
        turnTo(page, false);
    QCOMPARE(scroll_bar->value(), 0);
    QVERIFY2(moves <= screenfuls, qPrintable(QStringLiteral("%1 moves, %2 turns").arg(moves).arg(turns)));
}

// What the list shows follows its rows: a thumbnail that arrives while its
// row is in sight appears there, and the mark moves with the reader's page.
void TestThumbnails::listOnScreenShowsArrivingImagesAndTheMark()
{
    ScriptedEngine engine;
    engine.script().pages = 60;
    settle_facilities(Facilities{&engine, nullptr, false, false});
    ThumbnailFixture f;
    // The scripted pages 45 to 50 are tinted; page 49's image is held.
    holdPages(engine, {49});
    f.load(60);
    QVERIFY(QTest::qWaitForWindowExposed(&f.sidebar));
    const auto tinted = [](QColor pixel) { return pixel.red() < 225 && pixel.green() > 240; };
    const auto accent = [](QColor pixel) { return pixel == QColor(0x25, 0x63, 0xEB); };
    f.sidebar.followPage(48);
    QTRY_VERIFY(!f.shown(48).isNull());
    QTRY_VERIFY(pixelsOnScreen(f.list(), 47, tinted) > 1000);
    QVERIFY(pixelsOnScreen(f.list(), 47, accent) > 0);

    f.sidebar.followPage(49);
    QTRY_VERIFY(pixelsOnScreen(f.list(), 48, accent) > 0);
    QTRY_COMPARE(pixelsOnScreen(f.list(), 47, accent), 0);
    QCOMPARE(pixelsOnScreen(f.list(), 48, tinted), 0);
    engine.release();
    QTRY_VERIFY(!f.shown(49).isNull());
    QTRY_VERIFY(pixelsOnScreen(f.list(), 48, tinted) > 1000);
    QVERIFY(pixelsOnScreen(f.list(), 47, tinted) > 1000);
}

// The list's arrow keys start from the page being read, whether the page
// was turned before the list had the focus or while it had it.
void TestThumbnails::listKeysStartFromTheReadersPage()
{
    ThumbnailFixture f;
    f.load(20);
    QSignalSpy chosen(&f.sidebar, &NavigationSidebar::placeChosen);
    const auto keyToPage = [&](Qt::Key key) {
        QTest::keyClick(f.list(), key);
        QTest::keyClick(f.list(), Qt::Key_Return);
        return chosen.isEmpty() ? 0 : chosen.takeLast().at(0).value<NavigationPlace>().page;
    };
    f.sidebar.followPage(5);
    f.sidebar.followPage(7);
    f.list()->activateWindow();
    f.list()->setFocus();
    QTRY_VERIFY(f.list()->hasFocus());
    QCOMPARE(keyToPage(Qt::Key_Down), 8);

    f.sidebar.followPage(12);
    QCOMPARE(keyToPage(Qt::Key_Up), 11);
}

// A thumbnail made for its box is shown as it was rendered, pixel for pixel,
// even where rounding its edges made it a pixel taller than the box.
void TestThumbnails::thumbnailsAreShownPixelForPixel()
{
    useEngineMode(EngineMode::Full);
    ThumbnailFixture f;
    f.load(3);
    QVERIFY(QTest::qWaitForWindowExposed(&f.sidebar));
    QTRY_VERIFY(!f.shown(2).isNull());
    const QImage thumbnail = f.shown(2).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(thumbnail.width(), ThumbnailRenderer::THUMBNAIL_WIDTH);
    f.list()->viewport()->repaint();

    QWidget *window = f.list()->window();
    const QImage screen = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QRect cell = f.list()->visualRect(f.sidebar.thumbnailModel()->index(1));
    const QPoint corner = f.list()->viewport()->mapTo(window, cell.topLeft());
    // The page's border is drawn over the image's outermost pixels.
    const QRect inner = thumbnail.rect().adjusted(1, 1, -1, -1);
    const QImage expected = thumbnail.copy(inner);
    bool found = false;
    for (int y = 0; y + thumbnail.height() <= cell.height() && !found; ++y)
        for (int x = 0; x + thumbnail.width() <= cell.width() && !found; ++x)
            found = screen.copy(inner.translated(corner + QPoint(x, y))) == expected;
    QVERIFY(found);
}

// The view and the thumbnails read one table of page sizes: a landscape
// page the view has measured is rasterised for its thumbnail at its own
// size, not at the first page's and scaled down.
void TestThumbnails::pagesTheViewMeasuredGetThumbnailsOfTheirSize()
{
    ScriptedEngine engine;
    engine.script().pages = 3;
    engine.script().page_sizes.insert(2, QSizeF(792, 612));
    settle_facilities(Facilities{&engine, nullptr, false, false});
    ThumbnailFixture f;
    f.view.setContinuousScrolling(true);
    FixtureOptions options;
    options.pages = 3;
    QVERIFY(f.doc.load(writePdf(f.dir.filePath(QStringLiteral("doc.pdf")), options)));
    PageSizeProbe &sizes = f.view.renderScheduler().pageSizes();
    QTRY_VERIFY(sizes.isMeasured(2));
    QCOMPARE(sizes.size(2), QSizeF(792, 612));

    f.sidebar.startDocument(3, 792.0 / 612.0);
    f.sidebar.resize(200, 600);
    f.sidebar.show();
    f.sidebar.tabs()->setCurrentIndex(NavigationSidebar::THUMBNAIL_TAB);
    QTRY_VERIFY(!f.shown(2).isNull());
    const QPixmap thumbnail = f.shown(2);
    QCOMPARE(qRound(thumbnail.deviceIndependentSize().width()), ThumbnailRenderer::THUMBNAIL_WIDTH);
    QVERIFY(thumbnail.deviceIndependentSize().height() < ThumbnailRenderer::THUMBNAIL_WIDTH);
    const double zoom = ThumbnailRenderer::THUMBNAIL_WIDTH / 792.0 / PDFRenderWorker::RASTER_SCALE_PER_ZOOM;
    QVERIFY(f.view.pageCache().contains(PageRasterKey{2, zoom, 1.0, true}));
}

void TestThumbnails::listBackgroundFollowsTheTheme_data()
{
    QTest::addColumn<bool>("night");
    QTest::newRow("day") << false;
    QTest::newRow("night") << true;
}

// Around the thumbnails and below the last one, the list shows the
// theme's sidebar colour.
void TestThumbnails::listBackgroundFollowsTheTheme()
{
    QFETCH(bool, night);
    ScriptedEngine engine;
    engine.script().pages = 2;
    settle_facilities(Facilities{&engine, nullptr, false, false});
    ThumbnailFixture f;
    f.load(2);
    QVERIFY(QTest::qWaitForWindowExposed(&f.sidebar));
    const ColorScheme &scheme = ColorScheme::forNightMode(night);
    f.sidebar.applyScheme(scheme);
    const QColor background(scheme.value(QStringLiteral("sidebar_bg")));
    const auto onScreen = [&f](QPoint in_list) {
        const QImage screen = f.sidebar.screen()->grabWindow(f.sidebar.winId()).toImage();
        return screen.pixelColor(f.list()->viewport()->mapTo(&f.sidebar, in_list));
    };
    const QRect first = f.list()->visualRect(f.sidebar.thumbnailModel()->index(0));
    const QRect last = f.list()->visualRect(f.sidebar.thumbnailModel()->index(1));
    QVERIFY(last.bottom() + 10 < f.list()->viewport()->height());
    QTRY_COMPARE(onScreen(QPoint(first.left() + 2, first.top() + 2)), background);
    QCOMPARE(onScreen(QPoint(last.center().x(), last.bottom() + 5)), background);
    QCOMPARE(onScreen(QPoint(f.list()->viewport()->width() - 2, f.list()->viewport()->height() - 2)), background);
}

QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
