#include "support/PdfFixtures.h"
#include "support/ScriptedEngine.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "session/RenderScheduler.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Priority = RenderScheduler::Priority;

namespace {
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// A document of `pages` pages on the scripted engine, with its scheduler
// and a record of the pages delivered, in order.
struct Scheduled
{
    ScriptedEngine engine;
    QTemporaryDir dir;
    PDFDocument doc;
    RenderScheduler scheduler;
    QList<int> delivered;

    explicit Scheduled(int pages, QSet<int> held = {})
    {
        engine.script().pages = pages;
        engine.script().held_pages = held;
        settle_facilities(Facilities{&engine, nullptr, false, false});
        FixtureOptions options;
        options.pages = pages;
        doc.load(writePdf(dir.filePath(QStringLiteral("doc.pdf")), options));
        scheduler.setDocument(&doc);
        QObject::connect(&scheduler, &RenderScheduler::imageReady,
                         [this](const PageRasterKey &key, const QPixmap &) { delivered.append(key.page); });
    }

    PageRasterKey key(int page, double zoom = 0.25) const { return scheduler.keyFor(page, zoom); }

    bool settle(int count)
    {
        return QTest::qWaitFor([&] { return delivered.size() >= count && scheduler.pendingCount() == 0; }, 20000);
    }
};
} // namespace

class TestRenderScheduler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void higherPrioritiesGoFirst();
    void duplicateRequestsAreMerged();
    void aSlowPageAheadGivesWayToTheRequestedOne();
    void pagesThatLeftTheViewportAreAborted();
    void cacheStaysWithinItsBudget();
    void closingWhileRenderingNeitherWaitsNorLeaks();
};

// Requested lowest first while page 1 holds the engine: they leave the
// queue highest first.
void TestRenderScheduler::higherPrioritiesGoFirst()
{
    Scheduled s(6, {1});
    s.scheduler.request(s.key(1), Priority::Visible);
    QVERIFY(s.engine.waitForHeld(1));
    s.scheduler.request(6, 0.25, Priority::Print);
    s.scheduler.request(5, 0.25, Priority::Thumbnail);
    s.scheduler.request(s.key(4), Priority::Behind);
    s.scheduler.request(s.key(3), Priority::Ahead);
    s.scheduler.request(s.key(2), Priority::Visible);
    s.engine.release();
    QVERIFY(s.settle(6));
    QCOMPARE(s.delivered, (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(s.scheduler.abortedCount(), 0);
}

void TestRenderScheduler::duplicateRequestsAreMerged()
{
    Scheduled s(3, {1});
    s.scheduler.request(s.key(1), Priority::Ahead);
    QVERIFY(s.engine.waitForHeld(1));
    // The running page asked for again, and a queued one three times.
    s.scheduler.request(s.key(1), Priority::Visible);
    s.scheduler.request(s.key(2), Priority::Thumbnail);
    s.scheduler.request(s.key(2), Priority::Thumbnail);
    s.scheduler.request(2, 0.25, Priority::Visible);
    QCOMPARE(s.scheduler.pendingCount(), 2);
    s.engine.release();
    QVERIFY(s.settle(2));
    QCOMPARE(s.delivered, (QList<int>{1, 2}));
    QCOMPARE(s.scheduler.startedCount(), 2);

    // A cached image answers without rasterising, still from the event loop.
    s.scheduler.request(s.key(2), Priority::Visible);
    QCOMPARE(s.delivered.size(), 2);
    QVERIFY(s.settle(3));
    QCOMPARE(s.delivered.last(), 2);
    QCOMPARE(s.scheduler.startedCount(), 2);
    // Another zoom is another image.
    s.scheduler.request(s.key(2, 0.5), Priority::Visible);
    QVERIFY(s.settle(4));
    QCOMPARE(s.scheduler.startedCount(), 3);
}

// Without this, a slow page rendered ahead holds the engine and the page
// the user turned to waits behind it.
void TestRenderScheduler::aSlowPageAheadGivesWayToTheRequestedOne()
{
    Scheduled s(4, {2});
    s.scheduler.request(s.key(2), Priority::Ahead);
    QVERIFY(s.engine.waitForHeld(1));

    s.scheduler.request(s.key(4), Priority::Visible);
    QVERIFY(QTest::qWaitFor([&] { return !s.delivered.isEmpty(); }, 20000));
    QCOMPARE(s.delivered, QList<int>{4});
    QCOMPARE(s.engine.script().aborted_renders, 1);
    QCOMPARE(s.engine.script().timed_out_renders, 0);

    // The page ahead went back to the queue and starts again afterwards.
    QVERIFY(s.engine.waitForHeld(2));
    QVERIFY(s.scheduler.isRunning(s.key(2)));
    s.engine.release();
    QVERIFY(s.settle(2));
    QCOMPARE(s.delivered, (QList<int>{4, 2}));
}

void TestRenderScheduler::pagesThatLeftTheViewportAreAborted()
{
    Scheduled s(9, {2});
    s.scheduler.request(s.key(2), Priority::Visible);
    QVERIFY(s.engine.waitForHeld(1));
    s.scheduler.request(s.key(3), Priority::Visible);
    s.scheduler.request(s.key(1), Priority::Thumbnail);

    // The user scrolled on to pages 7 to 9: their pages go, the thumbnail stays.
    s.scheduler.cancelPagesOutside(7, 9);
    // The engine's thread notices the abort on its own time.
    QTRY_COMPARE(s.engine.script().aborted_renders, 1);
    QVERIFY(!s.scheduler.isPending(s.key(2)));
    QVERIFY(!s.scheduler.isPending(s.key(3)));
    QVERIFY(s.settle(1));
    QCOMPARE(s.delivered, QList<int>{1});
    QCOMPARE(s.engine.script().timed_out_renders, 0);
    QCOMPARE(s.doc.workerCount(), 0);
}

void TestRenderScheduler::cacheStaysWithinItsBudget()
{
    Scheduled s(6);
    s.scheduler.request(s.key(1), Priority::Visible);
    QVERIFY(s.settle(1));
    // Room for two pages and a half.
    const qint64 page_bytes = PageRasterCache::bytesOf(s.scheduler.cachedImage(s.key(1)));
    QVERIFY(page_bytes > 0);
    s.scheduler.cache().setByteLimit(page_bytes * 5 / 2);
    for (int page = 2; page <= 6; ++page)
        s.scheduler.request(s.key(page), Priority::Visible);
    QVERIFY(s.settle(6));
    QVERIFY(s.scheduler.cache().bytesUsed() <= s.scheduler.cache().byteLimit());
    QCOMPARE(s.scheduler.cache().count(), 2);
    QVERIFY(s.scheduler.isCached(s.key(6)));
    QVERIFY(s.scheduler.isCached(s.key(5)));
    QCOMPARE(RenderScheduler::CACHE_BYTES, DocumentMemoryBudget::PAGE_IMAGES);
}

void TestRenderScheduler::closingWhileRenderingNeitherWaitsNorLeaks()
{
    Scheduled s(3, {2});
    s.scheduler.request(s.key(1), Priority::Visible);
    QVERIFY(s.settle(1));
    s.scheduler.request(s.key(2), Priority::Visible);
    s.scheduler.request(s.key(3), Priority::Ahead);
    QVERIFY(s.engine.waitForHeld(1));

    s.doc.close(); // would wait for the held page if its render went on
    QCOMPARE(s.engine.script().aborted_renders, 1);
    QCOMPARE(s.doc.workerCount(), 0);
    QCOMPARE(s.scheduler.cache().count(), 0);
    QCOMPARE(s.scheduler.pendingCount(), 0);
    QTest::qWait(50);
    QCOMPARE(s.delivered, QList<int>{1});
    // Requests without a loaded document are ignored.
    s.scheduler.request(s.key(1), Priority::Visible);
    QCOMPARE(s.scheduler.pendingCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(s.engine.script().live_cookies.load(), 0);
}

QTEST_MAIN(TestRenderScheduler)
#include "tst_render_scheduler.moc"
