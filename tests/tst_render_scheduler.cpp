#include "support/PdfFixtures.h"
#include "support/ScriptedEngine.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "session/RenderClient.h"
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

// One client and what it asked for and received. ask() adds to what the
// client wants; an image delivered, or answered from the cache, is no
// longer wanted.
struct Client
{
    RenderClient client;
    std::vector<RenderClient::Want> wants;
    QList<int> received;
    QList<int> *all;

    Client(RenderScheduler &scheduler, QList<int> *all_delivered,
           RenderClient::Kind kind = RenderClient::Kind::Pages)
        : client(scheduler, kind)
        , all(all_delivered)
    {
        QObject::connect(&client, &RenderClient::imageReady, [this](const PageRasterKey &key, const QPixmap &) {
            take(key);
        });
    }

    void take(const PageRasterKey &key)
    {
        std::erase_if(wants, [&](const RenderClient::Want &want) { return want.key == key; });
        received.append(key.page);
        all->append(key.page);
    }
    // Returns how many wants the cache answered at once.
    int ask(const PageRasterKey &key, Priority priority)
    {
        std::vector<RenderClient::Want> now = wants;
        const auto same = std::find_if(now.begin(), now.end(), [&](const auto &want) { return want.key == key; });
        if (same == now.end())
            now.push_back({key, priority});
        else
            same->priority = std::max(same->priority, priority);
        return want(now);
    }
    int want(const std::vector<RenderClient::Want> &now)
    {
        wants = now;
        const auto answers = client.want(wants);
        for (const RenderClient::Answer &answer : answers)
            take(answer.key);
        return static_cast<int>(answers.size());
    }
};

// A document of `pages` pages on the scripted engine, with its scheduler,
// a view's client and a thumbnail list's, and a record of the pages
// delivered to either, in order.
struct Scheduled
{
    ScriptedEngine engine;
    QTemporaryDir dir;
    PDFDocument doc;
    RenderScheduler scheduler;
    QList<int> delivered;
    Client view{scheduler, &delivered};
    Client thumbnails{scheduler, &delivered, RenderClient::Kind::Background};

    explicit Scheduled(int pages, QSet<int> held = {})
    {
        engine.script().pages = pages;
        engine.script().held_pages = held;
        settle_facilities(Facilities{&engine, nullptr, false, false});
        FixtureOptions options;
        options.pages = pages;
        doc.load(writePdf(dir.filePath(QStringLiteral("doc.pdf")), options));
        scheduler.setDocument(&doc);
    }

    PageRasterKey key(int page, double zoom = 0.25) const { return scheduler.keyFor(page, zoom); }
    std::vector<RenderClient::Want> wants(const QList<int> &pages) const
    {
        std::vector<RenderClient::Want> result;
        for (int page : pages)
            result.push_back({key(page), Priority::Visible});
        return result;
    }

    // Every task has ended and reported back.
    bool settle(int count)
    {
        return QTest::qWaitFor([&] {
            return delivered.size() >= count && scheduler.pendingCount() == 0
                   && scheduler.completedCount() == scheduler.startedCount();
        }, 20000);
    }
};

QList<int> sorted(QList<int> pages)
{
    std::sort(pages.begin(), pages.end());
    return pages;
}
} // namespace

class TestRenderScheduler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clientsStateWhatTheyWant_data();
    void clientsStateWhatTheyWant();
    void eachWantLooksTheCacheUpOnce();
    void higherPrioritiesGoFirst();
    void duplicateRequestsAreMerged();
    void aPageAskedForTwiceKeepsTheHigherPriority();
    void aSlowPageAheadGivesWayToTheRequestedOne();
    void pagesThatLeftTheViewportAreAborted();
    void cacheStaysWithinItsBudget();
    void closingWhileRenderingNeitherWaitsNorLeaks();
};

// Page 1 holds the engine while the view (A) and the thumbnail list (B)
// state what they want; then A states a new set. Every image goes, once,
// only to the clients that still want it, and every task reports once.
void TestRenderScheduler::clientsStateWhatTheyWant_data()
{
    QTest::addColumn<QList<int>>("a_first");
    QTest::addColumn<QList<int>>("b_wants");
    QTest::addColumn<QList<int>>("a_then");
    QTest::addColumn<QList<int>>("a_gets");
    QTest::addColumn<QList<int>>("b_gets");
    QTest::addColumn<int>("renders");
    QTest::addColumn<int>("aborted");

    QTest::newRow("new wants withdraw the old ones, running or queued")
        << QList<int>{1, 2, 3} << QList<int>{} << QList<int>{4} << QList<int>{4} << QList<int>{} << 2 << 1;
    QTest::newRow("another client's wants stay")
        << QList<int>{1, 2} << QList<int>{3} << QList<int>{} << QList<int>{} << QList<int>{3} << 2 << 1;
    QTest::newRow("two clients wanting a page share one render")
        << QList<int>{1, 2} << QList<int>{1, 2} << QList<int>{1, 2} << QList<int>{1, 2} << QList<int>{1, 2} << 2 << 0;
    QTest::newRow("a page one client gives up goes on for the other")
        << QList<int>{1, 2} << QList<int>{1} << QList<int>{2} << QList<int>{2} << QList<int>{1} << 2 << 0;
    QTest::newRow("a client that withdraws receives nothing")
        << QList<int>{1, 2} << QList<int>{} << QList<int>{} << QList<int>{} << QList<int>{} << 1 << 1;
    QTest::newRow("the same set again changes nothing")
        << QList<int>{1, 2} << QList<int>{} << QList<int>{2, 1} << QList<int>{1, 2} << QList<int>{} << 2 << 0;
}

void TestRenderScheduler::clientsStateWhatTheyWant()
{
    QFETCH(QList<int>, a_first);
    QFETCH(QList<int>, b_wants);
    QFETCH(QList<int>, a_then);
    QFETCH(QList<int>, a_gets);
    QFETCH(QList<int>, b_gets);
    QFETCH(int, renders);
    QFETCH(int, aborted);

    Scheduled s(4, {1});
    s.view.want(s.wants(a_first));
    s.thumbnails.want(s.wants(b_wants));
    QVERIFY(s.engine.waitForHeld(1));
    s.view.want(s.wants(a_then));
    // The engine's thread notices an abort on its own time.
    QTRY_COMPARE(s.engine.script().aborted_renders, aborted);
    s.engine.release();
    QVERIFY(s.settle(a_gets.size() + b_gets.size()));
    QTest::qWait(20);

    QCOMPARE(sorted(s.view.received), a_gets);
    QCOMPARE(sorted(s.thumbnails.received), b_gets);
    QCOMPARE(s.scheduler.startedCount(), renders);
    QCOMPARE(s.scheduler.abortedCount(), aborted);
    QCOMPARE(s.engine.script().aborted_renders, aborted);
    QCOMPARE(s.scheduler.completedCount(), renders);
    QCOMPARE(s.view.client.wantedCount(), 0);
    QCOMPARE(s.doc.workerCount(), 0);
}

// A miss looks the cache up once and queues; the next want of the image,
// by any client, is answered from the cache at once, with one more look.
// A client that goes withdraws its wants.
void TestRenderScheduler::eachWantLooksTheCacheUpOnce()
{
    Scheduled s(3, {3});
    const int before = s.scheduler.cache().lookupCount();
    QCOMPARE(s.view.ask(s.key(2), Priority::Visible), 0);
    QCOMPARE(s.scheduler.cache().lookupCount(), before + 1);
    // Asked again while queued or running: no look at all.
    s.view.ask(s.key(2), Priority::Visible);
    QCOMPARE(s.scheduler.cache().lookupCount(), before + 1);
    QVERIFY(s.settle(1));
    QCOMPARE(s.scheduler.cache().lookupCount(), before + 1);

    QCOMPARE(s.thumbnails.ask(s.key(2), Priority::Thumbnail), 1);
    QCOMPARE(s.scheduler.cache().lookupCount(), before + 2);
    QCOMPARE(s.thumbnails.received, QList<int>{2});
    QCOMPARE(s.scheduler.startedCount(), 1);
    QCOMPARE(s.scheduler.pendingCount(), 0);

    {
        RenderClient leaving(s.scheduler);
        leaving.want(s.wants({3}));
        QVERIFY(s.engine.waitForHeld(1));
        QCOMPARE(leaving.wantedCount(), 1);
    }
    QTRY_COMPARE(s.engine.script().aborted_renders, 1);
    QCOMPARE(s.scheduler.pendingCount(), 0);
    QTRY_COMPARE(s.scheduler.completedCount(), s.scheduler.startedCount());
    QCOMPARE(s.delivered, (QList<int>{2, 2}));
}

// Requested lowest first while page 1 holds the engine: they leave the
// queue highest first.
void TestRenderScheduler::higherPrioritiesGoFirst()
{
    Scheduled s(6, {1});
    s.view.ask(s.key(1), Priority::Visible);
    QVERIFY(s.engine.waitForHeld(1));
    s.thumbnails.ask(s.key(6), Priority::ThumbnailAhead);
    s.thumbnails.ask(s.key(5), Priority::Thumbnail);
    s.view.ask(s.key(4), Priority::Behind);
    s.view.ask(s.key(3), Priority::Ahead);
    s.view.ask(s.key(2), Priority::Visible);
    s.engine.release();
    QVERIFY(s.settle(6));
    QCOMPARE(s.delivered, (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(s.scheduler.abortedCount(), 0);
}

void TestRenderScheduler::duplicateRequestsAreMerged()
{
    Scheduled s(3, {1});
    s.view.ask(s.key(1), Priority::Ahead);
    QVERIFY(s.engine.waitForHeld(1));
    // The running page asked for again, and a queued one three times.
    s.view.ask(s.key(1), Priority::Visible);
    s.view.ask(s.key(2), Priority::Thumbnail);
    s.view.ask(s.key(2), Priority::Thumbnail);
    s.view.ask(s.scheduler.keyFor(2, 0.25), Priority::Visible);
    QCOMPARE(s.scheduler.pendingCount(), 2);
    s.engine.release();
    QVERIFY(s.settle(2));
    QCOMPARE(s.delivered, (QList<int>{1, 2}));
    QCOMPARE(s.scheduler.startedCount(), 2);

    // A cached image answers at once, without rasterising.
    QCOMPARE(s.view.ask(s.key(2), Priority::Visible), 1);
    QCOMPARE(s.delivered.size(), 3);
    QVERIFY(s.settle(3));
    QCOMPARE(s.delivered.last(), 2);
    QCOMPARE(s.scheduler.startedCount(), 2);
    // Another zoom is another image.
    s.view.ask(s.key(2, 0.5), Priority::Visible);
    QVERIFY(s.settle(4));
    QCOMPARE(s.scheduler.startedCount(), 3);
}

// Asked for by the thumbnails and then by the view (higher), or by the
// view and then by the thumbnails (lower): a queued page takes its place
// by the higher of the two.
void TestRenderScheduler::aPageAskedForTwiceKeepsTheHigherPriority()
{
    Scheduled s(4, {1});
    s.view.ask(s.key(1), Priority::Visible);
    QVERIFY(s.engine.waitForHeld(1));
    s.thumbnails.ask(s.key(3), Priority::Thumbnail);
    s.view.ask(s.key(2), Priority::Behind);
    s.view.ask(s.key(3), Priority::Visible);
    s.view.ask(s.key(4), Priority::Visible);
    s.thumbnails.ask(s.key(4), Priority::ThumbnailAhead);
    QCOMPARE(s.scheduler.pendingCount(), 4);
    s.engine.release();
    QVERIFY(s.settle(6));
    // Each page once to the view; 3 and 4 once more to the thumbnails.
    QCOMPARE(s.view.received, (QList<int>{1, 3, 4, 2}));
    QCOMPARE(s.thumbnails.received, (QList<int>{3, 4}));
    QCOMPARE(s.scheduler.startedCount(), 4);
}

// Without this, a slow page rendered ahead holds the engine and the page
// the user turned to waits behind it.
void TestRenderScheduler::aSlowPageAheadGivesWayToTheRequestedOne()
{
    Scheduled s(4, {2});
    s.view.ask(s.key(2), Priority::Ahead);
    QVERIFY(s.engine.waitForHeld(1));

    s.view.ask(s.key(4), Priority::Visible);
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
    s.view.ask(s.key(2), Priority::Visible);
    QVERIFY(s.engine.waitForHeld(1));
    s.view.ask(s.key(3), Priority::Visible);
    s.thumbnails.ask(s.key(1), Priority::Thumbnail);

    // The user scrolled on to pages 7 to 9: the view's old pages go, the
    // thumbnail stays, behind the new pages.
    s.view.want(s.wants({7, 8, 9}));
    // The engine's thread notices the abort on its own time.
    QTRY_COMPARE(s.engine.script().aborted_renders, 1);
    QVERIFY(!s.scheduler.isPending(s.key(2)));
    QVERIFY(!s.scheduler.isPending(s.key(3)));
    QVERIFY(s.settle(4));
    QCOMPARE(s.delivered, (QList<int>{7, 8, 9, 1}));
    QCOMPARE(s.thumbnails.received, QList<int>{1});
    QCOMPARE(s.engine.script().timed_out_renders, 0);
    QCOMPARE(s.doc.workerCount(), 0);
}

void TestRenderScheduler::cacheStaysWithinItsBudget()
{
    Scheduled s(6);
    s.view.ask(s.key(1), Priority::Visible);
    QVERIFY(s.settle(1));
    // Room for two pages and a half.
    const qint64 page_bytes = PageRasterCache::bytesOf(s.scheduler.cachedImage(s.key(1)));
    QVERIFY(page_bytes > 0);
    s.scheduler.cache().setByteLimit(page_bytes * 5 / 2);
    for (int page = 2; page <= 6; ++page)
        s.view.ask(s.key(page), Priority::Visible);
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
    s.view.ask(s.key(1), Priority::Visible);
    QVERIFY(s.settle(1));
    s.view.ask(s.key(2), Priority::Visible);
    s.view.ask(s.key(3), Priority::Ahead);
    QVERIFY(s.engine.waitForHeld(1));

    s.doc.close(); // would wait for the held page if its render went on
    QCOMPARE(s.engine.script().aborted_renders, 1);
    QCOMPARE(s.doc.workerCount(), 0);
    QCOMPARE(s.scheduler.cache().count(), 0);
    QCOMPARE(s.scheduler.pendingCount(), 0);
    QTest::qWait(50);
    QCOMPARE(s.delivered, QList<int>{1});
    // Requests without a loaded document are ignored.
    s.view.want(s.wants({1}));
    QCOMPARE(s.scheduler.pendingCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(s.engine.script().live_cookies.load(), 0);
}

QTEST_MAIN(TestRenderScheduler)
#include "tst_render_scheduler.moc"
