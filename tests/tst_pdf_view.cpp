#include "support/PageOnScreen.h"
#include "support/PdfFixtures.h"
#include "support/ScriptedEngine.h"
#include "support/EventCounter.h"
#include "support/ShownPageView.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "view/PDFView.h"
#include "session/RenderClient.h"
#include "session/RenderScheduler.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// Occupies both threads of a pool, so tasks started meanwhile stay queued.
class PoolBlocker
{
public:
    explicit PoolBlocker(QThreadPool &pool)
        : _pool(pool)
    {
        for (int i = 0; i < pool.maxThreadCount(); ++i)
            pool.start([this] {
                _started.release();
                _release.acquire();
            });
        _started.acquire(pool.maxThreadCount());
    }
    ~PoolBlocker() { release(); }
    void release()
    {
        if (_released)
            return;
        _released = true;
        _release.release(_pool.maxThreadCount());
    }

private:
    QThreadPool &_pool;
    QSemaphore _started;
    QSemaphore _release;
    bool _released = false;
};

QList<double> factors(const QSignalSpy &spy)
{
    QList<double> values;
    for (const QList<QVariant> &call : spy)
        values.append(call.at(0).toDouble());
    return values;
}

QList<int> pages(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &call : spy)
        values.append(call.at(0).toInt());
    return values;
}

// A document and a shown view attached to it.
struct Fixture : ShownPageView
{
    void load(int page_count, FixtureOptions options = {})
    {
        options.pages = page_count;
        const QString path = writePdf(dir.filePath(QStringLiteral("doc%1.pdf").arg(page_count)), options);
        QVERIFY(doc.load(path));
        settle(view);
        QVERIFY(!view.isRendering());
        QVERIFY(!view.currentPixmap().isNull());
    }

    double displayedWidth() const { return shownPageRect(view).width(); }
    double displayedHeight() const { return shownPageRect(view).height(); }
};
} // namespace

class TestPdfView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
    }
    void init() { useEngineMode(EngineMode::Virtual); }

    void zoomCommands_data();
    void zoomCommands();
    void sliderSettlesOnAWholePercentage_data();
    void sliderSettlesOnAWholePercentage();
    void navigationWithoutDocument();
    void enableStates_data();
    void enableStates();
    void pageNavigationRendersAndShowsPages();
    void turningPagesLaysNothingOutAgain();
    void longPageCountsFit();
    void returningToThePageOnScreenRequestsNothing();
    void staleResultsAreDropped();
    void typingInThePageBoxNavigatesPerKeystroke();
    void fitGivesTheSameFactorTwice_data();
    void fitGivesTheSameFactorTwice();
    void fitWithoutImageDoesNothing();
    void ctrlWheelZooms_data();
    void ctrlWheelZooms();
    void rotationHoldsThroughResizePageAndFit();
    void aFittedPageIsFittedAgainWhenTurned_data();
    void aFittedPageIsFittedAgainWhenTurned();
    void pageChangesOpenAtTheTop_data();
    void pageChangesOpenAtTheTop();
    void goToPositionShowsThePointAtTheTop_data();
    void goToPositionShowsThePointAtTheTop();
    void pageBoxClampsBeyondTheLastAndGivesTheKeysBack();
    void closingResetsTheView();
    void failedLoadShowsOverlay();
    void attachingAndDetachingDocuments();

    void cachedPagesAreShownWithoutNewTasks();
    void pageKeysReadOnAcrossPages_data();
    void pageKeysReadOnAcrossPages();
    void zoomAfterRenderingAheadNeverShowsAStaleImage();
    void renderingAheadNeverDelaysTheRequestedPage();
    void requestForThePageBeingRenderedAheadWaitsForIt();
    void cacheStaysUnderItsByteLimit();
    void farPagesLeaveTheCache();
    void closingWhileRenderingAheadNeitherWaitsNorLeaks();
    void aPageIsShownWhereItStays();
    void openFittedToWidthRendersOnce_data();
    void openFittedToWidthRendersOnce();
    void thumbnailsShareTheViewsScheduler();
};

void TestPdfView::zoomCommands_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("command");
    QTest::addColumn<double>("argument");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("requests");

    QTest::newRow("in 1.00") << 1.0 << "in" << 0.0 << 1.25 << "125%" << 2;
    QTest::newRow("in 1.25") << 1.25 << "in" << 0.0 << 1.5 << "150%" << 2;
    QTest::newRow("in 1.50") << 1.5 << "in" << 0.0 << 1.75 << "175%" << 2;
    QTest::newRow("in 1.75") << 1.75 << "in" << 0.0 << 2.0 << "200%" << 2;
    QTest::newRow("in 2.00") << 2.0 << "in" << 0.0 << 2.25 << "225%" << 2;
    QTest::newRow("in at 4.0") << 4.0 << "in" << 0.0 << 4.0 << "400%" << 1;
    QTest::newRow("in from 0.1") << 0.1 << "in" << 0.0 << 0.35 << "35%" << 2;
    QTest::newRow("out 1.00") << 1.0 << "out" << 0.0 << 0.75 << "75%" << 2;
    QTest::newRow("out 0.25 to floor") << 0.25 << "out" << 0.0 << 0.1 << "10%" << 2;
    QTest::newRow("out at 0.1") << 0.1 << "out" << 0.0 << 0.1 << "10%" << 1;
    QTest::newRow("fraction, slider moves") << 1.0 << "set" << 0.8567 << 0.85 << "85%" << 2;
    QTest::newRow("fraction, slider stays") << 0.85 << "set" << 0.8599 << 0.8599 << "85%" << 1;
    QTest::newRow("above range") << 1.0 << "set" << 5.0 << 4.0 << "400%" << 2;
    QTest::newRow("below range") << 1.0 << "set" << 0.05 << 0.1 << "10%" << 2;
}

// Each call requests a render and reports the final factor, nested slider
// calls included.
void TestPdfView::zoomCommands()
{
    QFETCH(double, start);
    QFETCH(QString, command);
    QFETCH(double, argument);
    QFETCH(double, expected);
    QFETCH(QString, label);
    QFETCH(int, requests);

    Fixture f;
    f.load(1);
    f.view.setZoomFactor(start);
    settle(f.view);
    QCOMPARE(f.view.zoomFactor(), start);

    QSignalSpy zoom_spy(&f.view, &PDFView::zoomChanged);
    const int before = f.view.renderRequestCount();
    if (command == QLatin1String("in"))
        f.view.zoom_in();
    else if (command == QLatin1String("out"))
        f.view.zoom_out();
    else
        f.view.setZoomFactor(argument);

    QCOMPARE(f.view.zoomFactor(), expected);
    QCOMPARE(f.view.zoom_label->text(), label);
    QCOMPARE(f.view.zoom_slider->value(), static_cast<int>(expected * 100.0));
    QCOMPARE(f.view.renderRequestCount() - before, requests);
    QCOMPARE(factors(zoom_spy), QList<double>(requests, expected));
    // Superseded requests leave the document's registry; a request at the
    // zoom already on screen is answered by the cached image, without a task.
    QCOMPARE(f.doc.workerCount(), expected == start ? 0 : 1);
    settle(f.view);
    QCOMPARE(f.doc.workerCount(), 0);
}

void TestPdfView::sliderSettlesOnAWholePercentage_data()
{
    QTest::addColumn<int>("moved_to");
    QTest::addColumn<int>("settles_at");
    QTest::addColumn<int>("requests");

    QTest::newRow("29") << 29 << 28 << 2;
    QTest::newRow("58") << 58 << 56 << 3;
    QTest::newRow("116") << 116 << 112 << 5;
    QTest::newRow("converts back to itself") << 150 << 150 << 1;
}

void TestPdfView::sliderSettlesOnAWholePercentage()
{
    QFETCH(int, moved_to);
    QFETCH(int, settles_at);
    QFETCH(int, requests);

    Fixture f;
    f.load(1);
    QSignalSpy zoom_spy(&f.view, &PDFView::zoomChanged);
    const int before = f.view.renderRequestCount();

    f.view.zoom_slider->setValue(moved_to);

    QCOMPARE(f.view.zoom_slider->value(), settles_at);
    QCOMPARE(f.view.zoomFactor(), settles_at / 100.0);
    QCOMPARE(f.view.zoom_label->text(), QStringLiteral("%1%").arg(settles_at));
    QCOMPARE(f.view.renderRequestCount() - before, requests);
    QCOMPARE(zoom_spy.size(), requests);
}

void TestPdfView::navigationWithoutDocument()
{
    PDFDocument document;
    DocumentSession session{document};
    PDFView view{session};
    QSignalSpy page_spy(&view, &PDFView::pageChanged);

    view.go_next_page();
    view.go_prev_page();
    QVERIFY(page_spy.isEmpty());
    QVERIFY(!view.setCurrentPage(2));
    QVERIFY(!view.goToPage(0));
    QVERIFY(page_spy.isEmpty());

    view.go_first_page();
    QCOMPARE(pages(page_spy), QList<int>{1});
    view.go_last_page();
    QCOMPARE(pages(page_spy), (QList<int>{1, 1}));
    QCOMPARE(view.renderRequestCount(), 0);
    QVERIFY(shownMessages(view).isEmpty());
}

void TestPdfView::enableStates_data()
{
    QTest::addColumn<int>("page_count"); // 0: attached document not loaded
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("forward");

    QTest::newRow("not loaded") << 0 << 1 << false << false;
    QTest::newRow("one page") << 1 << 1 << false << false;
    QTest::newRow("first of three") << 3 << 1 << false << true;
    QTest::newRow("middle of three") << 3 << 2 << true << true;
    QTest::newRow("last of three") << 3 << 3 << true << false;
}

void TestPdfView::enableStates()
{
    QFETCH(int, page_count);
    QFETCH(int, page);
    QFETCH(bool, back);
    QFETCH(bool, forward);

    Fixture f;
    if (page_count > 0) {
        f.load(page_count);
        QVERIFY(f.view.setCurrentPage(page));
    }
    const bool loaded = page_count > 0;
    const int total = loaded ? page_count : 1;

    QCOMPARE(f.view.first_btn->isEnabled(), back);
    QCOMPARE(f.view.prev_btn->isEnabled(), back);
    QCOMPARE(f.view.next_btn->isEnabled(), forward);
    QCOMPARE(f.view.last_btn->isEnabled(), forward);
    for (QWidget *control : {static_cast<QWidget *>(f.view.page_input), static_cast<QWidget *>(f.view.go_btn),
                             static_cast<QWidget *>(f.view.zoom_slider), static_cast<QWidget *>(f.view.zoom_in_btn),
                             static_cast<QWidget *>(f.view.zoom_out_btn),
                             static_cast<QWidget *>(f.view.fit_width_btn),
                             static_cast<QWidget *>(f.view.fit_page_btn)})
        QCOMPARE(control->isEnabled(), loaded);
    QCOMPARE(f.view.page_input->maximum(), total);
    QCOMPARE(f.view.page_info_label->text(), QStringLiteral("Page %1 of %2").arg(page).arg(total));
}

// A turn changes the page field and label without laying the window out
// again (which would repaint more than the page).
void TestPdfView::turningPagesLaysNothingOutAgain()
{
    Fixture f;
    f.load(12);
    f.view.goToPage(9);
    settle(f.view);
    const EventCounter layout_requests(f.view.control_panel, QEvent::LayoutRequest);
    const QSize label_size = f.view.page_info_label->size();
    f.view.go_next_page();
    settle(f.view);
    QCOMPARE(f.view.page_info_label->text(), QStringLiteral("Page 10 of 12"));
    QCOMPARE(f.view.page_info_label->size(), label_size);
    QCOMPARE(layout_requests.count(), 0);
}

// A file of seven-digit page counts: the label and the page field show
// the whole number instead of cutting it.
void TestPdfView::longPageCountsFit()
{
    Fixture f;
    FixtureOptions options;
    options.count_text = "9999999";
    f.load(1, options);
    QCOMPARE(f.view.pageCount(), 9999999);
    QVERIFY(f.view.setCurrentPage(8888888));
    settle(f.view);
    const QLabel *label = f.view.page_info_label;
    QCOMPARE(label->text(), QStringLiteral("Page 8888888 of 9999999"));
    QVERIFY2(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text()),
             qPrintable(QString::number(label->width())));
    const QLineEdit *field = f.view.page_input->findChild<QLineEdit *>();
    QCOMPARE(field->text(), QStringLiteral("8888888"));
    QVERIFY2(field->width() >= field->fontMetrics().horizontalAdvance(field->text()),
             qPrintable(QString::number(field->width())));
}

void TestPdfView::pageNavigationRendersAndShowsPages()
{
    Fixture f;
    f.load(3);
    QCOMPARE(f.view.pageCount(), 3);
    QVERIFY(shownMessages(f.view).isEmpty());
    QSignalSpy page_spy(&f.view, &PDFView::pageChanged);
    const int before = f.view.renderRequestCount();
    const qint64 first_image = f.view.currentPixmap().cacheKey();

    f.view.go_next_page();
    QCOMPARE(f.view.currentPage(), 2);
    QCOMPARE(f.view.page_input->value(), 2);
    QVERIFY(f.view.isRendering());
    QCOMPARE(shownMessageText(f.view), QStringLiteral("Rendering page..."));
    const ShownMessage loading = shownMessages(f.view).first();
    QCOMPARE(loading.colour, QColor(100, 100, 100));
    QCOMPARE(loading.font.family(), QStringLiteral("Arial"));
    QCOMPARE(loading.font.pointSize(), 16);
    QCOMPARE(loading.centre_from_page_corner, QPointF(0, 0));
    settle(f.view);
    QVERIFY(!f.view.isRendering());
    QVERIFY(shownMessages(f.view).isEmpty());
    QVERIFY(f.view.currentPixmap().cacheKey() != first_image);

    f.view.go_last_page();
    settle(f.view);
    QVERIFY(!f.view.goToPage(4));
    QVERIFY(!f.view.setCurrentPage(0));
    f.view.go_next_page(); // at the last page: nothing
    f.view.go_first_page();
    settle(f.view);
    QCOMPARE(pages(page_spy), (QList<int>{2, 3, 1}));
    QCOMPARE(f.view.renderRequestCount() - before, 3);

    // The page on screen again: announced, but nothing rendered.
    QVERIFY(f.view.goToPage(1));
    QCOMPARE(pages(page_spy).last(), 1);
    QCOMPARE(f.view.renderRequestCount() - before, 3);

    {
        const QSignalBlocker typing_only(f.view.page_input);
        f.view.page_input->setValue(3);
    }
    f.view.go_btn->click();
    QCOMPARE(f.view.currentPage(), 3);
    QCOMPARE(f.view.renderRequestCount() - before, 4);
}

void TestPdfView::returningToThePageOnScreenRequestsNothing()
{
    Fixture f;
    f.load(3);
    const qint64 page_one = f.view.currentPixmap().cacheKey();
    const int before = f.view.renderRequestCount();

    f.view.go_next_page();
    f.view.go_prev_page();
    QCOMPARE(f.view.renderRequestCount() - before, 1);

    settle(f.view); // page 2 arrives for a view back on page 1
    QCOMPARE(f.view.currentPage(), 1);
    QCOMPARE(f.view.currentPixmap().cacheKey(), page_one);
    QVERIFY(f.view.isRendering());
    QCOMPARE(shownMessageText(f.view), QStringLiteral("Rendering page..."));

    f.view.zoom_slider->setValue(150);
    settle(f.view);
    QVERIFY(!f.view.isRendering());
    QVERIFY(shownMessages(f.view).isEmpty());
    QCOMPARE(f.doc.workerCount(), 0);
}

// A task superseded after its last cancellation check still delivers; the
// view must not show that result in place of the newer request's.
void TestPdfView::staleResultsAreDropped()
{
    Fixture f;
    f.load(3);
    const qint64 page_one = f.view.currentPixmap().cacheKey();

    f.view.go_next_page();           // task A, page 2
    f.view.thread_pool.waitForDone(); // A's result is on its way
    {
        PoolBlocker blocker(f.view.thread_pool);
        f.view.go_next_page(); // task B, page 3
        f.view.go_prev_page(); // task C, page 2 again
        QCoreApplication::processEvents(); // A's page-2 image arrives
        QCOMPARE(f.view.currentPage(), 2);
        QVERIFY(f.view.isRendering());
        QCOMPARE(f.view.currentPixmap().cacheKey(), page_one);
        QCOMPARE(shownMessageText(f.view), QStringLiteral("Rendering page..."));
        QCOMPARE(f.doc.workerCount(), 1);
    }
    settle(f.view);
    QVERIFY(!f.view.isRendering());
    QVERIFY(f.view.currentPixmap().cacheKey() != page_one);
    QCOMPARE(f.doc.workerCount(), 0);
}

void TestPdfView::typingInThePageBoxNavigatesPerKeystroke()
{
    Fixture f;
    f.load(14);
    QVERIFY(f.view.setCurrentPage(3));
    settle(f.view);
    QSignalSpy page_spy(&f.view, &PDFView::pageChanged);
    const int before = f.view.renderRequestCount();

    f.view.page_input->setFocus();
    f.view.page_input->selectAll();
    QTest::keyClicks(f.view.page_input, QStringLiteral("12"));

    QCOMPARE(pages(page_spy), (QList<int>{1, 12}));
    QCOMPARE(f.view.renderRequestCount() - before, 2);
    QCOMPARE(f.view.currentPage(), 12);
    QCOMPARE(f.view.page_info_label->text(), QStringLiteral("Page 12 of 14"));
    settle(f.view);
    QVERIFY(!f.view.isRendering());
}

void TestPdfView::fitGivesTheSameFactorTwice_data()
{
    QTest::addColumn<bool>("full_engine");
    QTest::addColumn<bool>("whole_page");

    QTest::newRow("width, engine raster") << true << false;
    QTest::newRow("page, engine raster") << true << true;
    QTest::newRow("width, placeholder") << false << false;
    QTest::newRow("page, placeholder") << false << true;
}

// The fit factor depends on the page, not on the zoom the image on screen
// was made for, and the page then fills the available room (less 20 px).
void TestPdfView::fitGivesTheSameFactorTwice()
{
    QFETCH(bool, full_engine);
    QFETCH(bool, whole_page);
    if (full_engine) {
        useEngineMode(EngineMode::Full);
        QVERIFY2(FULL_ENGINE_AVAILABLE(), "the full engine module is not built");
    }

    Fixture f;
    f.load(1);
    // Page size at zoom 1.0: a Letter raster at 1.5 px per point, or the
    // fixed-size placeholder page.
    const QSizeF page = full_engine ? QSizeF(612 * 1.5, 792 * 1.5) : QSizeF(800, 1000);
    QSize room;
    const auto fit = [&] {
        room = pageAreaSize(f.view) - QSize(20, 20);
        whole_page ? f.view.fit_to_page() : f.view.fit_to_width();
        const double by_width = room.width() / page.width();
        return whole_page ? std::min(by_width, room.height() / page.height()) : by_width;
    };

    // From 100 % the slider moves, so the zoom ends on a whole percentage.
    const double wanted = fit();
    const int percent = static_cast<int>(wanted * 100.0);
    QVERIFY(percent != 100);
    QCOMPARE(f.view.zoom_slider->value(), percent);
    QCOMPARE(f.view.zoomFactor(), percent / 100.0);
    settle(f.view);
    if (full_engine) {
        // A raster made for the new zoom, shown pixel for pixel.
        QCOMPARE(shownPageRect(f.view).size(), f.view.currentPixmap().deviceIndependentSize());
        QVERIFY(std::abs(f.view.currentPixmap().width() - page.width() * f.view.zoomFactor()) <= 1);
    }
    QVERIFY(f.displayedWidth() <= room.width() + 1);
    QVERIFY(f.displayedWidth() >= page.width() * (wanted - 0.01) - 1);
    if (whole_page)
        QVERIFY(f.displayedHeight() <= room.height() + 1);

    // Fitting again divides by the page size at zoom 1.0, not by the image
    // on screen (an engine raster's size is rounded to whole pixels). With
    // the slider already there, the computed factor itself stays in force.
    const int before = f.view.renderRequestCount();
    const double again = fit();
    const int again_percent = static_cast<int>(again * 100.0);
    if (!whole_page) // fit to page may have dropped the scroll bars
        QCOMPARE(again_percent, percent);
    QCOMPARE(f.view.zoom_slider->value(), again_percent);
    if (again_percent == percent) {
        QVERIFY(std::abs(f.view.zoomFactor() - again) < 0.002);
        QCOMPARE(f.view.renderRequestCount() - before, 1);
    }
    settle(f.view);
    const bool fills_width = std::abs(f.displayedWidth() - room.width()) <= page.width() * 0.01 + 1;
    const bool fills_height = std::abs(f.displayedHeight() - room.height()) <= page.height() * 0.01 + 1;
    QVERIFY(fills_width || (whole_page && fills_height));
    QVERIFY(f.displayedWidth() <= room.width() + 1);
}

void TestPdfView::fitWithoutImageDoesNothing()
{
    Fixture f;
    QSignalSpy zoom_spy(&f.view, &PDFView::zoomChanged);
    f.view.fit_to_width();
    f.view.fit_to_page();

    // Loaded, but the first image has not arrived yet.
    const QString path = writePdf(f.dir.filePath(QStringLiteral("pending.pdf")), FixtureOptions{});
    QVERIFY(f.doc.load(path));
    QVERIFY(f.view.currentPixmap().isNull());
    const int before = f.view.renderRequestCount();
    f.view.fit_to_width();
    f.view.fit_to_page();

    QVERIFY(zoom_spy.isEmpty());
    QCOMPARE(f.view.zoomFactor(), 1.0);
    QCOMPARE(f.view.renderRequestCount(), before);
    settle(f.view);
}

void TestPdfView::ctrlWheelZooms_data()
{
    QTest::addColumn<bool>("over_page"); // sent to the graphics view's viewport
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("ctrl up") << false << QPoint(0, 120) << true << 1.25 << false;
    QTest::newRow("ctrl down") << false << QPoint(0, -120) << true << 0.75 << false;
    QTest::newRow("ctrl horizontal only") << false << QPoint(120, 0) << true << 0.75 << false;
    QTest::newRow("ctrl up over the page") << true << QPoint(0, 120) << true << 1.25 << false;
    QTest::newRow("plain wheel scrolls") << false << QPoint(0, -120) << false << 1.0 << true;
}

void TestPdfView::ctrlWheelZooms()
{
    QFETCH(bool, over_page);
    QFETCH(QPoint, delta);
    QFETCH(bool, ctrl);
    QFETCH(double, zoom);
    QFETCH(bool, scrolls);

    Fixture f;
    f.load(1);
    QScrollBar *vertical = pageScrollBar(f.view);
    QVERIFY(vertical->maximum() > 0); // the page is taller than the viewport
    vertical->setValue(0);
    const int scrolled = vertical->value();

    QWidget *target = over_page ? pageArea(f.view) : static_cast<QWidget *>(&f.view);
    const QPointF pos(target->width() / 2, target->height() / 4);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), delta, Qt::NoButton,
                      ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);

    QVERIFY(event.isAccepted());
    QCOMPARE(f.view.zoomFactor(), zoom);
    QCOMPARE(vertical->value() != scrolled, scrolls);
    settle(f.view);
}

void TestPdfView::rotationHoldsThroughResizePageAndFit()
{
    useEngineMode(EngineMode::Full);
    Fixture f;
    f.load(3);
    f.view.rotateBy(1);
    QVERIFY(shownPageRect(f.view).width() > shownPageRect(f.view).height()); // Letter, turned

    f.view.resize(f.view.width() + 40, f.view.height());
    f.view.go_next_page();
    settle(f.view);
    f.view.zoom_in();
    settle(f.view);
    QCOMPARE(f.view.rotation(), 1);
    QVERIFY(shownPageRect(f.view).width() > shownPageRect(f.view).height());

    // Fit works on the page as turned: its long side across the width.
    f.view.fit_to_width();
    settle(f.view);
    const int available = pageAreaSize(f.view).width() - 20;
    // Within the slider's whole percentage below the exact fit.
    const double fitted = shownPageRect(f.view).width();
    QVERIFY2(fitted <= available + 1 && fitted >= available * 0.985,
             qPrintable(QStringLiteral("%1 of %2").arg(fitted).arg(available)));
    f.view.fit_to_page();
    settle(f.view);
    QVERIFY(shownPageRect(f.view).height() <= pageAreaSize(f.view).height() - 19);
    QVERIFY(shownPageRect(f.view).width() > shownPageRect(f.view).height());

    // Turned back by three more quarter turns; a new document starts upright.
    f.view.rotateBy(3);
    QVERIFY(shownPageRect(f.view).width() < shownPageRect(f.view).height());
    f.view.rotateBy(-1);
    f.load(2);
    QCOMPARE(f.view.rotation(), 0);
    QVERIFY(shownPageRect(f.view).width() < shownPageRect(f.view).height());
}

void TestPdfView::aFittedPageIsFittedAgainWhenTurned_data()
{
    QTest::addColumn<QString>("fit");
    QTest::addColumn<int>("turns");
    QTest::newRow("fit page, right") << "page" << 1;
    QTest::newRow("fit page, left") << "page" << -1;
    QTest::newRow("fit width, right") << "width" << 1;
    QTest::newRow("fit width, twice") << "width" << 2;
}

// Turned, a page fitted to the width or as a whole fits the same way as
// it now stands.
void TestPdfView::aFittedPageIsFittedAgainWhenTurned()
{
    QFETCH(QString, fit);
    QFETCH(int, turns);
    useEngineMode(EngineMode::Full);
    Fixture f;
    f.load(3);
    if (fit == QLatin1String("page"))
        f.view.fit_to_page();
    else
        f.view.fit_to_width();
    settle(f.view);
    for (int turn = 0; turn < std::abs(turns); ++turn)
        f.view.rotateBy(turns > 0 ? 1 : -1);
    settle(f.view);

    const QRectF shown = shownPageRect(f.view);
    const QSize room = pageAreaSize(f.view) - QSize(20, 20);
    QCOMPARE(shown.width() > shown.height(), std::abs(turns) % 2 == 1);
    // Within the whole percentage below the exact fit.
    if (fit == QLatin1String("page")) {
        const double filled = std::max(shown.width() / room.width(), shown.height() / room.height());
        QVERIFY2(filled <= 1.002 && filled >= 0.985, qPrintable(QString::number(filled)));
    } else {
        QVERIFY2(shown.width() <= room.width() + 1 && shown.width() >= room.width() * 0.985,
                 qPrintable(QStringLiteral("%1 of %2").arg(shown.width()).arg(room.width())));
    }
}

void TestPdfView::pageChangesOpenAtTheTop_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("page");

    QTest::newRow("next") << "next" << 2 << 3;
    QTest::newRow("previous") << "previous" << 3 << 2;
    QTest::newRow("first") << "first" << 3 << 1;
    QTest::newRow("last") << "last" << 2 << 4;
    QTest::newRow("page box") << "box" << 1 << 3;
    QTest::newRow("go to page") << "goto" << 1 << 4;
    QTest::newRow("back to a cached page") << "previous" << 2 << 1;
}

// Only scrolling past an edge opens a page at its bottom; every other way
// to a page shows it from its top, wherever the last page was scrolled to.
void TestPdfView::pageChangesOpenAtTheTop()
{
    QFETCH(QString, command);
    QFETCH(int, start);
    QFETCH(int, page);

    Fixture f;
    f.view.setRenderAhead(true);
    f.load(4);
    f.view.setZoomFactor(1.5);
    QVERIFY(f.view.setCurrentPage(start));
    settle(f.view);
    QScrollBar *bar = pageScrollBar(f.view);
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());

    if (command == QLatin1String("next"))
        f.view.go_next_page();
    else if (command == QLatin1String("previous"))
        f.view.go_prev_page();
    else if (command == QLatin1String("first"))
        f.view.go_first_page();
    else if (command == QLatin1String("last"))
        f.view.go_last_page();
    else if (command == QLatin1String("box"))
        f.view.page_input->setValue(page);
    else
        QVERIFY(f.view.goToPage(page));
    settle(f.view);
    QCOMPARE(f.view.currentPage(), page);
    QCOMPARE(bar->value(), bar->minimum());
}

void TestPdfView::goToPositionShowsThePointAtTheTop_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("page");

    QTest::newRow("another page") << 0 << 2;
    QTest::newRow("the page on screen") << 0 << 1;
    QTest::newRow("turned right") << 1 << 2;
}

void TestPdfView::goToPositionShowsThePointAtTheTop()
{
    QFETCH(int, rotation);
    QFETCH(int, page);

    useEngineMode(EngineMode::Full);
    Fixture f;
    f.load(3);
    f.view.rotateBy(rotation);
    QSignalSpy pages_spy(&f.view, &PDFView::pageChanged);
    const QPointF point(100, 150); // points on the page
    QVERIFY(f.view.goToPosition(page, point));
    settle(f.view);
    QCOMPARE(f.view.currentPage(), page);
    QCOMPARE(pages(pages_spy), QList<int>{page});
    // Letter at 1.5 pixels per point, as rasterised at 100 %.
    const QPoint shown = f.view.viewportPositionOf(page, point).toPoint();
    QVERIFY2(std::abs(shown.y()) <= 1, qPrintable(QString::number(shown.y())));
    QVERIFY(shown.x() >= 0 && shown.x() < pageAreaSize(f.view).width());
    // Hit-testing finds the point again, and the way back gives its position.
    const PageLayout::PagePoint hit = f.view.pagePointAt(shown);
    QCOMPARE(hit.page, page);
    QVERIFY(QLineF(hit.point, point).length() < 1.5);
    QVERIFY(QLineF(f.view.viewportPositionOf(page, point), shown).length() < 1.5);

    QVERIFY(!f.view.goToPosition(9, point));
    QVERIFY(!f.view.goToPosition(0, point));
}

// Enter in the page box reads on from the page: PageDown then pages the
// document, not the number. A number beyond the last page goes to the last.
void TestPdfView::pageBoxClampsBeyondTheLastAndGivesTheKeysBack()
{
    Fixture f;
    f.load(4);
    QSignalSpy notices(&f.view, &PDFView::notice);
    f.view.page_input->setFocus();
    f.view.page_input->selectAll();
    QTest::keyClicks(f.view.page_input, QStringLiteral("99999"));
    QCOMPARE(f.view.currentPage(), 1); // nothing yet: 9 is beyond the last page too
    QTest::keyClick(f.view.page_input, Qt::Key_Return);
    QCOMPARE(f.view.currentPage(), 4);
    QCOMPARE(f.view.page_input->value(), 4);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().first().toString(), QStringLiteral("There is no page 99999: showing the last page, 4"));
    QCOMPARE(f.view.focusWidget(), pageKeyTarget(f.view));

    f.view.page_input->setFocus();
    f.view.page_input->setValue(2);
    QTest::mouseClick(f.view.go_btn, Qt::LeftButton);
    QCOMPARE(f.view.currentPage(), 2);
    QCOMPARE(f.view.focusWidget(), pageKeyTarget(f.view));
    QCOMPARE(notices.size(), 1);
}

void TestPdfView::closingResetsTheView()
{
    Fixture f;
    f.load(3);
    QVERIFY(f.view.setCurrentPage(2));
    settle(f.view);
    f.view.zoom_slider->setValue(150);
    f.view.thread_pool.waitForDone(); // its image is on its way when the file closes

    QStringList events;
    connect(&f.view, &PDFView::zoomChanged, &f.view,
            [&](double factor) { events << QStringLiteral("zoom %1").arg(factor); });
    connect(&f.view, &PDFView::viewClosed, &f.view, [&] { events << QStringLiteral("closed"); });
    const int before = f.view.renderRequestCount();

    f.doc.close();
    QCoreApplication::processEvents();

    QCOMPARE(events, (QStringList{QStringLiteral("zoom 1"), QStringLiteral("closed")}));
    QVERIFY(f.view.currentPixmap().isNull());
    QVERIFY(!f.view.isRendering());
    QCOMPARE(f.view.renderRequestCount(), before);
    QCOMPARE(f.view.currentPage(), 1);
    QCOMPARE(f.view.pageCount(), 1);
    QCOMPARE(f.view.zoomFactor(), 1.0);
    QCOMPARE(f.view.zoom_slider->value(), 100);
    QCOMPARE(f.view.zoom_label->text(), QStringLiteral("100%"));
    QCOMPARE(f.view.page_input->value(), 1);
    QCOMPARE(f.view.page_input->maximum(), 1);
    QCOMPARE(f.view.page_info_label->text(), QStringLiteral("Page 1 of 1"));
    QVERIFY(!f.view.zoom_in_btn->isEnabled());
    QVERIFY(!f.view.next_btn->isEnabled());
    QVERIFY(shownMessages(f.view).isEmpty());
    QVERIFY(shownPageRect(f.view).isEmpty());
    QVERIFY(f.view.currentPixmap().isNull());

    // The next document starts from page 1 at 100 %.
    f.load(2);
    QCOMPARE(f.view.pageCount(), 2);
    QCOMPARE(f.view.zoomFactor(), 1.0);
}

void TestPdfView::failedLoadShowsOverlay()
{
    Fixture f;
    const QString path = writeBytes(f.dir.filePath(QStringLiteral("broken.pdf")), QByteArray("not a pdf at all"));
    QVERIFY(!f.doc.load(path));
    QVERIFY(!f.doc.errorString().isEmpty());

    QCOMPARE(shownMessageText(f.view), QStringLiteral("Document load failed: %1").arg(f.doc.errorString()));
    const ShownMessage text = shownMessages(f.view).first();
    QCOMPARE(text.colour, QColor(255, 50, 50));
    QCOMPARE(text.font.family(), QStringLiteral("Arial"));
    QCOMPARE(text.font.pointSize(), 12);
    QCOMPARE(text.centre_from_page_corner, QPointF(0, 0));
    QVERIFY(f.view.currentPixmap().isNull());
    QVERIFY(shownPageRect(f.view).isEmpty());
}

void TestPdfView::attachingAndDetachingDocuments()
{
    Fixture f;
    f.load(4);

    // A view attached to a loaded document shows its first page at once.
    DocumentSession second_session{f.doc};
    PDFView second{second_session};
    QSignalSpy page_spy(&second, &PDFView::pageChanged);
    second.setDocument(&f.doc);
    QCOMPARE(second.pageCount(), 4);
    QCOMPARE(second.page_input->maximum(), 4);
    QCOMPARE(second.renderRequestCount(), 1);
    QVERIFY(second.next_btn->isEnabled());
    QVERIFY(page_spy.isEmpty());
    settle(second);
    QVERIFY(!second.currentPixmap().isNull());

    // Detached, it keeps its state and no longer follows the document.
    second.setDocument(nullptr);
    QSignalSpy closed_spy(&second, &PDFView::viewClosed);
    f.doc.close();
    QVERIFY(closed_spy.isEmpty());
    QCOMPARE(second.pageCount(), 4);
    QVERIFY(!second.currentPixmap().isNull());
    QCOMPARE(second.renderRequestCount(), 1);
}

namespace {
// Render-ahead pages are cached once the view has had time to render them.
bool waitUntilCached(PDFView &view, const QList<int> &wanted)
{
    const auto cached = [&] {
        for (int page : wanted) {
            PageRasterKey key{page, view.zoomFactor(), 1.0, FULL_ENGINE_AVAILABLE()};
            if (!view.pageCache().contains(key))
                return false;
        }
        return true;
    };
    return QTest::qWaitFor(cached, 20000);
}

QPixmap cachedImage(const PDFView &view, int page)
{
    PageRasterCache copy = view.pageCache();
    return copy.find(PageRasterKey{page, view.zoomFactor(), 1.0, FULL_ENGINE_AVAILABLE()});
}
} // namespace

void TestPdfView::cachedPagesAreShownWithoutNewTasks()
{
    Fixture f;
    f.view.setRenderAhead(true);
    f.load(4);
    QVERIFY(waitUntilCached(f.view, {1, 2}));
    f.view.go_next_page();
    QVERIFY(waitUntilCached(f.view, {1, 2, 3}));
    QVERIFY(f.view.thread_pool.waitForDone(20000));
    QCoreApplication::processEvents();
    const int tasks = f.view.renderTaskCount() + f.view.renderAheadCount();

    // Back and forth over pages on hand: every turn shows its page at once.
    for (int page : {1, 2, 3, 2, 1}) {
        QVERIFY(f.view.setCurrentPage(page));
        QVERIFY(!f.view.isRendering());
        QVERIFY(shownMessages(f.view).isEmpty());
        QCOMPARE(f.view.currentPixmap().cacheKey(), cachedImage(f.view, page).cacheKey());
    }
    QCOMPARE(f.view.renderTaskCount() + f.view.renderAheadCount(), tasks);
    QCOMPARE(f.doc.workerCount(), 0);
}

namespace {
// Stand-ins for keys in the table below: a wheel notch down or up over the page.
constexpr int WHEEL_DOWN = -1;
constexpr int WHEEL_UP = -2;
} // namespace

void TestPdfView::pageKeysReadOnAcrossPages_data()
{
    QTest::addColumn<int>("start_page");
    QTest::addColumn<QString>("start_at"); // top or bottom of the page
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("shown"); // top, bottom, lower (scrolled down), higher

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("PageDown inside the page scrolls") << 1 << "top" << int(Qt::Key_PageDown) << none << 1 << "lower";
    QTest::newRow("PageDown at the bottom turns") << 1 << "bottom" << int(Qt::Key_PageDown) << none << 2 << "top";
    QTest::newRow("Space at the bottom turns") << 1 << "bottom" << int(Qt::Key_Space) << none << 2 << "top";
    QTest::newRow("PageUp inside the page scrolls") << 2 << "bottom" << int(Qt::Key_PageUp) << none << 2 << "higher";
    QTest::newRow("PageUp at the top turns back") << 2 << "top" << int(Qt::Key_PageUp) << none << 1 << "bottom";
    QTest::newRow("Shift+Space at the top turns back")
        << 2 << "top" << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1 << "bottom";
    QTest::newRow("PageDown on the last page stays") << 3 << "bottom" << int(Qt::Key_PageDown) << none << 3 << "bottom";
    QTest::newRow("Home opens page 1 at its top") << 2 << "bottom" << int(Qt::Key_Home) << none << 1 << "top";
    QTest::newRow("End") << 1 << "top" << int(Qt::Key_End) << none << 3 << "top";
    QTest::newRow("Down arrow scrolls") << 1 << "top" << int(Qt::Key_Down) << none << 1 << "lower";
    QTest::newRow("j scrolls") << 1 << "top" << int(Qt::Key_J) << none << 1 << "lower";
    QTest::newRow("k scrolls back") << 1 << "bottom" << int(Qt::Key_K) << none << 1 << "higher";
    // The wheel, a notch at a time, reads on the same way.
    QTest::newRow("wheel inside the page scrolls") << 1 << "top" << WHEEL_DOWN << none << 1 << "lower";
    QTest::newRow("wheel at the bottom turns") << 1 << "bottom" << WHEEL_DOWN << none << 2 << "top";
    QTest::newRow("wheel at the top turns back") << 2 << "top" << WHEEL_UP << none << 1 << "bottom";
    QTest::newRow("wheel on the last page stays") << 3 << "bottom" << WHEEL_DOWN << none << 3 << "bottom";
}

// With the page focused, the page keys scroll through a page and go on to
// the next or previous page at its edges.
void TestPdfView::pageKeysReadOnAcrossPages()
{
    QFETCH(int, start_page);
    QFETCH(QString, start_at);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, page);
    QFETCH(QString, shown);

    Fixture f;
    f.load(3);
    QVERIFY(f.view.setCurrentPage(start_page));
    settle(f.view);
    QScrollBar *bar = pageScrollBar(f.view);
    QVERIFY(bar->maximum() > 0); // the page is taller than the view
    bar->setValue(start_at == QLatin1String("top") ? bar->minimum() : bar->maximum());
    const int before = bar->value();
    pageKeyTarget(f.view)->setFocus();

    if (key == WHEEL_DOWN || key == WHEEL_UP) {
        QWidget *viewport = f.view.graphicsView()->viewport();
        const QPointF centre(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, key == WHEEL_DOWN ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    } else {
        QTest::keyClick(pageKeyTarget(f.view), Qt::Key(key), modifiers);
    }
    settle(f.view);

    QCOMPARE(f.view.currentPage(), page);
    if (shown == QLatin1String("top"))
        QCOMPARE(bar->value(), bar->minimum());
    else if (shown == QLatin1String("bottom"))
        QCOMPARE(bar->value(), bar->maximum());
    else if (shown == QLatin1String("lower"))
        QVERIFY(bar->value() > before);
    else
        QVERIFY(bar->value() < before);
}

// Pages rendered ahead at one zoom are never shown at another.
void TestPdfView::zoomAfterRenderingAheadNeverShowsAStaleImage()
{
    useEngineMode(EngineMode::Full);
    QVERIFY2(FULL_ENGINE_AVAILABLE(), "the full engine module is not built");
    Fixture f;
    f.view.setRenderAhead(true);
    f.load(3);
    QVERIFY(waitUntilCached(f.view, {2}));
    // Nothing more ahead, so that page 2 at the new zoom is surely not on hand.
    f.view.setRenderAhead(false);

    f.view.setZoomFactor(1.5);
    settle(f.view);
    const int tasks = f.view.renderTaskCount();
    f.view.go_next_page();
    QVERIFY(f.view.isRendering()); // the page 2 on hand is for 100 %
    QCOMPARE(f.view.renderTaskCount(), tasks + 1);
    QVERIFY(QTest::qWaitFor([&] { return !f.view.isRendering(); }, 20000));
    QCOMPARE(f.view.currentPage(), 2);
    QVERIFY(std::abs(f.view.currentPixmap().width() - 612 * 1.5 * 1.5) <= 1);
}

// A slow page being rendered ahead gives way at once: its rasterisation is
// aborted, so the page the user asked for is not held back.
void TestPdfView::renderingAheadNeverDelaysTheRequestedPage()
{
    ScriptedEngine engine;
    engine.script().pages = 4;
    engine.script().held_pages = {2};
    settle_facilities(Facilities{&engine, nullptr, false, false});
    Fixture f;
    f.view.setRenderAhead(true);
    f.load(4);
    QVERIFY(engine.waitForHeld(1)); // page 2 is being rendered ahead

    f.view.go_last_page();
    QVERIFY(QTest::qWaitFor([&] { return !f.view.isRendering(); }, 20000));
    QCOMPARE(f.view.currentPage(), 4);
    QCOMPARE(engine.script().aborted_renders, 1);
    QCOMPARE(engine.script().timed_out_renders, 0);
    QVERIFY(shownMessages(f.view).isEmpty());
}

// Asking for the page that is being rendered ahead takes that task's result
// instead of starting another.
void TestPdfView::requestForThePageBeingRenderedAheadWaitsForIt()
{
    ScriptedEngine engine;
    engine.script().pages = 3;
    engine.script().held_pages = {2};
    settle_facilities(Facilities{&engine, nullptr, false, false});
    Fixture f;
    f.view.setRenderAhead(true);
    f.load(3);
    QVERIFY(engine.waitForHeld(1));
    const int tasks = f.view.renderTaskCount();

    f.view.go_next_page();
    QVERIFY(f.view.isRendering());
    QCOMPARE(shownMessageText(f.view), QStringLiteral("Rendering page..."));
    engine.release();
    QVERIFY(QTest::qWaitFor([&] { return !f.view.isRendering(); }, 20000));
    QCOMPARE(f.view.currentPage(), 2);
    QCOMPARE(f.view.renderTaskCount(), tasks);
    QCOMPARE(f.view.currentPixmap().cacheKey(), cachedImage(f.view, 2).cacheKey());
    QCOMPARE(engine.script().aborted_renders, 0);
}

void TestPdfView::cacheStaysUnderItsByteLimit()
{
    Fixture f;
    // Room for two placeholder pages (800 x 1000, 32-bit) and a half.
    const qint64 limit = 800 * 1000 * 4 * 5 / 2;
    f.view.setPageCacheLimit(limit);
    f.view.setRenderAhead(true);
    f.load(6);
    for (int page = 1; page <= 6; ++page) {
        QVERIFY(f.view.setCurrentPage(page));
        settle(f.view);
        QTest::qWait(50); // lets a page ahead start
        settle(f.view);
        QVERIFY(f.view.pageCache().bytesUsed() <= limit);
        QVERIFY(f.view.pageCache().count() <= 2);
    }
    // The page on screen is among those kept.
    QCOMPARE(f.view.currentPixmap().cacheKey(), cachedImage(f.view, 6).cacheKey());
}

// Going on through a document keeps only the pages around the one on screen,
// however large the byte limit: memory levels off.
void TestPdfView::farPagesLeaveTheCache()
{
    Fixture f;
    f.view.setPageCacheLimit(qint64(1) << 30);
    f.load(7);
    for (int page = 2; page <= 7; ++page) {
        QVERIFY(f.view.setCurrentPage(page));
        settle(f.view);
    }
    const auto cachedPages = [&] {
        QList<int> cached;
        for (int page = 1; page <= 7; ++page) {
            if (f.view.pageCache().contains(PageRasterKey{page, f.view.zoomFactor(), 1.0, FULL_ENGINE_AVAILABLE()}))
                cached.append(page);
        }
        return cached;
    };
    QTRY_COMPARE(cachedPages(), (QList<int>{5, 6, 7}));
    // The page on screen is among them.
    QCOMPARE(f.view.currentPixmap().cacheKey(), cachedImage(f.view, 7).cacheKey());
}

void TestPdfView::closingWhileRenderingAheadNeitherWaitsNorLeaks()
{
    ScriptedEngine engine;
    engine.script().pages = 3;
    engine.script().held_pages = {2};
    settle_facilities(Facilities{&engine, nullptr, false, false});
    {
        Fixture f;
        f.view.setRenderAhead(true);
        f.load(3);
        QVERIFY(engine.waitForHeld(1));

        f.doc.close(); // would wait for the held page if its render went on
        QCOMPARE(engine.script().aborted_renders, 1);
        QCOMPARE(f.doc.workerCount(), 0);
        QCOMPARE(f.view.pageCache().count(), 0);
        settle(f.view);
        QVERIFY(f.view.currentPixmap().isNull());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(engine.script().live_cookies.load(), 0);
    QCOMPARE(engine.script().timed_out_renders, 0);
}

// The scroll bar a taller page needs is there as soon as the page is shown,
// so the page does not move sideways a moment later.
void TestPdfView::aPageIsShownWhereItStays()
{
    ScriptedEngine engine;
    settle_facilities(Facilities{&engine, nullptr, false, false});
    Fixture f;
    f.view.setFitWidthOnLoad(true);
    // The page area as it would be painted the moment each page is shown.
    QList<QImage> as_shown;
    connect(&f.view, &PDFView::pageImageShown, &f.view, [&] { as_shown.append(pageAreaImage(f.view)); });
    f.load(3);
    QVERIFY(pageScrollBar(f.view)->isVisible());
    QVERIFY(!as_shown.isEmpty());
    QCOMPARE(as_shown.last(), pageAreaImage(f.view));

    f.view.go_next_page();
    settle(f.view);
    QCOMPARE(f.view.currentPage(), 2);
    QCOMPARE(as_shown.last(), pageAreaImage(f.view));
}

void TestPdfView::openFittedToWidthRendersOnce_data()
{
    QTest::addColumn<bool>("continuous");
    QTest::newRow("single page") << false;
    QTest::newRow("continuous") << true;
}

// In a window on screen, the first page is rendered once, at the zoom that
// fits it to the width; fitting again changes nothing.
void TestPdfView::openFittedToWidthRendersOnce()
{
    QFETCH(bool, continuous);
    ScriptedEngine engine;
    settle_facilities(Facilities{&engine, nullptr, false, false});
    Fixture f;
    f.view.setContinuousScrolling(continuous);
    f.view.setFitWidthOnLoad(true);
    const int before = f.view.renderTaskCount();
    f.load(3);
    // Continuous mode renders the page below too, and nothing at the zooms
    // passed on the way to the fit.
    const int rasterised = continuous ? 2 : 1;
    if (continuous)
        QCOMPARE(f.view.renderScheduler().startedCount(), rasterised);
    else
        QCOMPARE(f.view.renderTaskCount() - before, rasterised);
    const double fitted = f.view.zoomFactor();
    QVERIFY(fitted != 1.0);
    QVERIFY(std::abs(f.displayedWidth() - (pageAreaSize(f.view).width() - 20)) <= 2);
    const QImage opened = pageAreaImage(f.view);

    f.view.fit_to_width();
    settle(f.view);
    QCOMPARE(f.view.zoomFactor(), fitted);
    if (continuous)
        QCOMPARE(f.view.renderScheduler().startedCount(), rasterised);
    else
        QCOMPARE(f.view.renderTaskCount() - before, rasterised);
    QCOMPARE(pageAreaImage(f.view), opened);
}

// Small renders for a sidebar go through the view's scheduler, behind the
// page on screen, and stay cached while the view moves on.
void TestPdfView::thumbnailsShareTheViewsScheduler()
{
    ScriptedEngine engine;
    engine.script().pages = 6;
    engine.script().held_pages = {2};
    settle_facilities(Facilities{&engine, nullptr, false, false});
    Fixture f;
    f.load(6);
    RenderScheduler &scheduler = f.view.renderScheduler();
    RenderClient thumbnails(scheduler, RenderClient::Kind::Background);
    QSignalSpy ready(&thumbnails, &RenderClient::imageReady);
    const PageRasterKey thumbnail = scheduler.keyFor(6, 0.1);
    thumbnails.want({{thumbnail, RenderClient::Priority::Thumbnail},
                     {scheduler.keyFor(5, 0.1), RenderClient::Priority::Thumbnail}});
    QTRY_COMPARE(ready.size(), 2);
    QCOMPARE(ready.first().first().value<PageRasterKey>(), thumbnail);

    // A thumbnail of a held page waits; the page the user turns to goes first.
    thumbnails.want({{scheduler.keyFor(2, 0.1), RenderClient::Priority::Thumbnail}});
    QVERIFY(engine.waitForHeld(1));
    f.view.go_last_page();
    QVERIFY(QTest::qWaitFor([&] { return !f.view.isRendering(); }, 20000));
    QCOMPARE(f.view.currentPage(), 6);
    QCOMPARE(engine.script().aborted_renders, 1);
    engine.release();
    QTRY_VERIFY(scheduler.isCached(scheduler.keyFor(2, 0.1)));

    // Far pages leave the cache; thumbnails stay.
    f.view.go_first_page();
    settle(f.view);
    QTRY_VERIFY(!f.view.pageCache().contains(PageRasterKey{6, f.view.zoomFactor(), 1.0, true}));
    QVERIFY(scheduler.isCached(thumbnail));
}

QTEST_MAIN(TestPdfView)
#include "tst_pdf_view.moc"
