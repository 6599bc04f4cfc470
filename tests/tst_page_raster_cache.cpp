/*
 * Checks that a cache of page pixmaps stays within a limit counted in bytes, and that it gives up
 * the least recently used pages first. Images of a known number of kilobytes go in under keys made
 * by page(). Each test then compares which keys remain, the entry count and the bytes used. The
 * eviction and key tests run once per data row, and every test builds its own cache, so no state
 * passes between them.
 */
#include "session/PageRasterCache.h"

#include <QGuiApplication>
#include <QTest>

Q_DECLARE_METATYPE(PageRasterKey)

namespace {
// Initialised before main() runs, so the platform is chosen before QTEST_MAIN creates the
// application object. Setting it inside a test would be too late.
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// A 32-bit image of `kb` kilobytes (256 x kb pixels).
QPixmap imageOf(int kb)
{
    // RGB32 takes 4 bytes a pixel, so a row of 256 pixels is 1024 bytes and `kb` rows make exactly
    // `kb` kilobytes.
    QImage image(256, kb, QImage::Format_RGB32);
    image.fill(Qt::white);
    return QPixmap::fromImage(image);
}

PageRasterKey page(int number, double zoom = 1.0) { return PageRasterKey{number, zoom, 1.0, true}; }

// Sees only entries under the default key of page(); the same page at another zoom is not
// reported.
QList<int> pagesKept(const PageRasterCache &cache, int last_page)
{
    QList<int> kept;
    for (int number = 1; number <= last_page; ++number)
        if (cache.contains(page(number)))
            kept << number;
    return kept;
}
} // namespace

class TestPageRasterCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void evictsLeastRecentlyUsedByBytes_data();
    void evictsLeastRecentlyUsedByBytes();
    void everyPartOfTheKeyCounts_data();
    void everyPartOfTheKeyCounts();
    void replacingDroppingAndClearing();
    void keepingOnlyOnePageGivesTheRestBack();
};

void TestPageRasterCache::evictsLeastRecentlyUsedByBytes_data()
{
    QTest::addColumn<int>("limit_kb");
    QTest::addColumn<QList<int>>("sizes_kb"); // page i + 1 has sizes_kb[i]
    QTest::addColumn<int>("touched");         // page looked up before the last insert; 0: none
    QTest::addColumn<QList<int>>("kept");

    QTest::newRow("all fit") << 40 << QList<int>{10, 10, 10} << 0 << QList<int>{1, 2, 3};
    QTest::newRow("oldest goes") << 25 << QList<int>{10, 10, 10} << 0 << QList<int>{2, 3};
    // Looking up page 1 leaves page 2 the oldest, so the third insert (30 KB against 25) drops
    // page 2.
    QTest::newRow("a look-up keeps a page") << 25 << QList<int>{10, 10, 10} << 1 << QList<int>{1, 3};
    // 60 KB against 40: dropping page 1 leaves 50, dropping page 2 leaves 40, which just fits.
    QTest::newRow("a large page pushes out several") << 40 << QList<int>{10, 10, 10, 30} << 0 << QList<int>{3, 4};
    // The 30 KB image is refused outright, without first emptying the cache to make room.
    QTest::newRow("larger than the limit is not kept") << 20 << QList<int>{10, 30} << 0 << QList<int>{1};
    QTest::newRow("no room at all") << 0 << QList<int>{1} << 0 << QList<int>{};
}

void TestPageRasterCache::evictsLeastRecentlyUsedByBytes()
{
    QFETCH(int, limit_kb);
    QFETCH(QList<int>, sizes_kb);
    QFETCH(int, touched);
    QFETCH(QList<int>, kept);

    PageRasterCache cache(qint64(limit_kb) * 1024);
    for (int i = 0; i < sizes_kb.size(); ++i) {
        if (i == sizes_kb.size() - 1 && touched)
            QVERIFY(!cache.find(page(touched)).isNull());
        cache.insert(page(i + 1), imageOf(sizes_kb[i]));
        QVERIFY(cache.bytesUsed() <= cache.byteLimit());
    }
    QCOMPARE(pagesKept(cache, sizes_kb.size()), kept);
    qint64 bytes = 0;
    for (int number : kept)
        bytes += qint64(sizes_kb[number - 1]) * 1024;
    QCOMPARE(cache.bytesUsed(), bytes);
    QCOMPARE(cache.count(), kept.size());
}

void TestPageRasterCache::everyPartOfTheKeyCounts_data()
{
    QTest::addColumn<PageRasterKey>("other");
    QTest::newRow("page") << PageRasterKey{2, 1.0, 1.0, true};
    QTest::newRow("zoom") << PageRasterKey{1, 1.25, 1.0, true};
    QTest::newRow("device pixel ratio") << PageRasterKey{1, 1.0, 2.0, true};
    QTest::newRow("placeholder") << PageRasterKey{1, 1.0, 1.0, false};
}

void TestPageRasterCache::everyPartOfTheKeyCounts()
{
    QFETCH(PageRasterKey, other);
    // One megabyte is ample for a 4 KB image, so a miss below can come only from the key.
    PageRasterCache cache(1 << 20);
    cache.insert(page(1), imageOf(4));
    QVERIFY(cache.contains(page(1)));
    QVERIFY(!cache.contains(other));
    QVERIFY(cache.find(other).isNull());
}

void TestPageRasterCache::replacingDroppingAndClearing()
{
    PageRasterCache cache(100 * 1024);
    const QPixmap first = imageOf(10);
    const QPixmap second = imageOf(20);
    cache.insert(page(1), first);
    cache.insert(page(1), second);
    QCOMPARE(cache.count(), 1);
    QCOMPARE(cache.bytesUsed(), 20 * 1024);
    // Copies of a pixmap share its cacheKey(), so this proves that the second image is returned.
    QCOMPARE(cache.find(page(1)).cacheKey(), second.cacheKey());

    cache.insert(page(2), imageOf(30));
    cache.setByteLimit(40 * 1024); // page 1 was used less recently
    QCOMPARE(pagesKept(cache, 2), QList<int>{2});
    // Page 2 holds 30 KB; two more of 5 KB reach the 40 KB limit exactly, so nothing is evicted
    // before the drop.
    cache.insert(page(3), imageOf(5));
    cache.insert(page(4), imageOf(5));
    cache.dropPagesOutside(3, 3);
    QCOMPARE(pagesKept(cache, 4), QList<int>{3});
    QCOMPARE(cache.bytesUsed(), 5 * 1024);
    cache.clear();
    QCOMPARE(cache.count(), 0);
    QCOMPARE(cache.bytesUsed(), 0);
}

// Out of sight, a document keeps the view's images of one page only.
void TestPageRasterCache::keepingOnlyOnePageGivesTheRestBack()
{
    PageRasterCache cache(100 * 1024);
    cache.insert(page(1), imageOf(10));
    cache.insert(page(2), imageOf(20));
    cache.insert(page(2, 2.0), imageOf(30));
    cache.insert(page(3), imageOf(5));
    cache.insert(PageRasterKey{2, 0.2, 1.0, true}, imageOf(1), true); // its thumbnail
    // Both zooms of page 2 stay, 20 + 30 = 50 KB, while its thumbnail goes although it has the
    // same page number.
    cache.keepOnly(2);
    QCOMPARE(cache.count(), 2);
    QVERIFY(cache.contains(page(2)) && cache.contains(page(2, 2.0)));
    QCOMPARE(cache.bytesUsed(), 50 * 1024);
    // Nothing of a page never shown is kept.
    cache.keepOnly(9);
    QCOMPARE(cache.count(), 0);
    QCOMPARE(cache.bytesUsed(), 0);
}

QTEST_MAIN(TestPageRasterCache)
#include "tst_page_raster_cache.moc"
