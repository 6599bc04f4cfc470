#include "support/ObjectPdf.h"
#include "support/PageOnScreen.h"
#include "support/PdfFixtures.h"
#include "support/ShownPageView.h"
#include "support/TestFacilities.h"
#include "support/TextPdfFixtures.h"

#include "core/Facilities.h"
#include "document/TextSearchEngine.h"
#include "view/FitModeKeeper.h"
#include "view/PDFView.h"
#include "view/PageTextOverlay.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace {
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

constexpr int FIT_MARGIN = 20;

// Pages of the sizes given (points), each with a black bar across its top.
QByteArray sizedPdf(const QList<QSizeF> &sizes)
{
    ObjectPdf pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add(""); // the page tree, once the pages have their numbers
    QByteArray kids;
    for (const QSizeF &size : sizes) {
        const QByteArray bar = QByteArray("0 g 10 ") + QByteArray::number(size.height() - 30) + " "
                               + QByteArray::number(size.width() - 20) + " 20 re f";
        const int content = pdf.add(ObjectPdf::stream("", bar));
        const int page = pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(size.width())
                                 + " " + QByteArray::number(size.height()) + "] /Contents "
                                 + QByteArray::number(content) + " 0 R >>");
        kids += QByteArray::number(page) + " 0 R ";
    }
    pdf.objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(sizes.size()) + " >>";
    return pdf.bytes();
}

// Letter upright, Letter on its side, Letter upright.
const QList<QSizeF> MIXED{{612, 792}, {792, 612}, {612, 792}};

struct Fixture : ShownPageView
{
    bool load(const QList<QSizeF> &sizes = MIXED)
    {
        const QString path = writeBytes(dir.filePath(QStringLiteral("mixed.pdf")), sizedPdf(sizes));
        if (!doc.load(path))
            return false;
        return waitForPage();
    }

    bool waitForPage()
    {
        return QTest::qWaitFor([this] {
            settle(view);
            return !view.isRendering() && !view.currentPixmap().isNull() && !shownPageRect(view).isEmpty();
        }, 10000);
    }

    QSize room() const { return pageAreaSize(view) - QSize(FIT_MARGIN, FIT_MARGIN); }
};

// How the page on screen fits the page area, as a user sees it: fitted
// within the whole percentage the zoom settles on.
bool fitsWidth(const PDFView &view)
{
    const double width = shownPageRect(view).width();
    const int room = pageAreaSize(view).width() - FIT_MARGIN;
    return width <= room + 1 && width >= room * 0.985;
}

bool fitsWhole(const PDFView &view)
{
    const QRectF shown = shownPageRect(view);
    const QSize room = pageAreaSize(view) - QSize(FIT_MARGIN, FIT_MARGIN);
    const double filled = std::max(shown.width() / room.width(), shown.height() / room.height());
    return filled <= 1.002 && filled >= 0.985;
}

bool fits(const PDFView &view, FitMode mode)
{
    return mode == FitMode::Width ? fitsWidth(view) : fitsWhole(view);
}

QString describe(const PDFView &view)
{
    return QStringLiteral("page %1 shown %2 x %3 in %4 x %5 at %6")
        .arg(view.currentPage())
        .arg(shownPageRect(view).width())
        .arg(shownPageRect(view).height())
        .arg(pageAreaSize(view).width())
        .arg(pageAreaSize(view).height())
        .arg(view.zoomFactor());
}

void drag(QWidget *area, Qt::MouseButton button, const QPoint &from, const QPoint &to)
{
    QTest::mousePress(area, button, {}, from);
    QTest::mouseMove(area, (from + to) / 2);
    QTest::mouseMove(area, to);
    QTest::mouseRelease(area, button, {}, to);
}
} // namespace

Q_DECLARE_METATYPE(FitMode)

class TestFitAndPan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        useEngineMode(EngineMode::Full);
        QVERIFY2(FULL_ENGINE_AVAILABLE(), "the full engine module is not built");
    }

    void aFitHoldsThroughChanges_data();
    void aFitHoldsThroughChanges();
    void aZoomByHandEndsTheFit_data();
    void aZoomByHandEndsTheFit();
    void statusShowsTheMode();
    void dragPans_data();
    void dragPans();
    void theHandToolDoesNotSelectText();
};

void TestFitAndPan::aFitHoldsThroughChanges_data()
{
    QTest::addColumn<FitMode>("mode");
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<QString>("change");

    for (const bool continuous : {false, true}) {
        const char *scrolling = continuous ? "continuous" : "single page";
        for (const auto &[mode, name] : {std::pair{FitMode::Width, "width"}, std::pair{FitMode::Page, "page"}}) {
            for (const char *change : {"narrower", "wider", "shorter", "turned", "page on its side", "mode switch"})
                QTest::addRow("%s, %s, %s", name, scrolling, change) << mode << continuous << QString::fromLatin1(change);
        }
    }
}

// Chosen once, a fit is done again whenever the room or the page changes,
// and never leaves a sideways scroll bar behind.
void TestFitAndPan::aFitHoldsThroughChanges()
{
    QFETCH(FitMode, mode);
    QFETCH(bool, continuous);
    QFETCH(QString, change);

    Fixture f;
    f.view.resize(1300, 900);
    f.view.setContinuousScrolling(continuous);
    QVERIFY(f.load());
    mode == FitMode::Width ? f.view.fit_to_width() : f.view.fit_to_page();
    QVERIFY(f.waitForPage());
    QVERIFY2(fits(f.view, mode), qPrintable(describe(f.view)));
    const double fitted_zoom = f.view.zoomFactor();

    if (change == QLatin1String("narrower"))
        f.view.resize(1100, 900);
    else if (change == QLatin1String("wider"))
        f.view.resize(1600, 900);
    else if (change == QLatin1String("shorter"))
        f.view.resize(1300, 600);
    else if (change == QLatin1String("turned"))
        f.view.rotateBy(1);
    else if (change == QLatin1String("page on its side"))
        f.view.goToPage(2);
    else
        f.view.setContinuousScrolling(!continuous);

    QTRY_VERIFY2(fits(f.view, mode) && f.waitForPage(), qPrintable(describe(f.view)));
    QCOMPARE(f.view.fitMode(), mode);
    // Continuous pages scroll sideways as far as the widest page needs.
    if (!f.view.continuousScrolling())
        QVERIFY(!f.view.graphicsView()->horizontalScrollBar()->isVisible());
    // An upright page fitted whole is held back by the height alone, and a
    // fit to the width does not change with the height.
    const bool width_changed = change == QLatin1String("narrower") || change == QLatin1String("wider");
    const bool same_zoom = (mode == FitMode::Page && width_changed)
                           || (mode == FitMode::Width && change == QLatin1String("shorter"));
    if (!same_zoom && change != QLatin1String("mode switch"))
        QVERIFY(f.view.zoomFactor() != fitted_zoom);
}

void TestFitAndPan::aZoomByHandEndsTheFit_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("zoom in") << "zoom in";
    QTest::newRow("slider") << "slider";
    QTest::newRow("ctrl+wheel") << "wheel";
    QTest::newRow("a zoom set") << "set";
}

// After a zoom of one's own, the window's size no longer changes the zoom.
void TestFitAndPan::aZoomByHandEndsTheFit()
{
    QFETCH(QString, how);
    Fixture f;
    f.view.resize(1300, 900);
    QVERIFY(f.load());
    QSignalSpy modes(&f.view, &PDFView::fitModeChanged);
    f.view.fit_to_width();
    QVERIFY(f.waitForPage());
    QCOMPARE(f.view.fitMode(), FitMode::Width);

    if (how == QLatin1String("zoom in")) {
        f.view.zoom_in();
    } else if (how == QLatin1String("slider")) {
        f.view.zoom_slider->setValue(80);
    } else if (how == QLatin1String("wheel")) {
        QWidget *area = pageArea(f.view);
        const QPointF at = QRectF(area->rect()).center();
        QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area, &wheel);
    } else {
        f.view.setZoomFactor(1.3);
    }
    QCOMPARE(f.view.fitMode(), FitMode::None);
    QCOMPARE(modes.size(), 2);
    const double chosen = f.view.zoomFactor();
    QVERIFY(f.waitForPage());

    f.view.resize(1100, 900);
    QVERIFY(f.waitForPage());
    f.view.rotateBy(1);
    QVERIFY(f.waitForPage());
    QCOMPARE(f.view.zoomFactor(), chosen);
}

// The window's status reads the mode while it holds, the zoom otherwise.
void TestFitAndPan::statusShowsTheMode()
{
    QCOMPARE(FitModeKeeper::statusText(FitMode::Width, 1.59), QStringLiteral("Fit Width"));
    QCOMPARE(FitModeKeeper::statusText(FitMode::Page, 0.7), QStringLiteral("Fit Page"));
    QCOMPARE(FitModeKeeper::statusText(FitMode::None, 1.59), QStringLiteral("159%"));
    QCOMPARE(FitModeKeeper::statusText(FitMode::None, 0.29), QStringLiteral("28%"));
}

void TestFitAndPan::dragPans_data()
{
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("hand");
    QTest::addColumn<bool>("pans");

    for (const bool continuous : {false, true}) {
        const char *scrolling = continuous ? "continuous" : "single page";
        QTest::addRow("%s, middle", scrolling) << continuous << Qt::MiddleButton << false << true;
        QTest::addRow("%s, middle with the hand", scrolling) << continuous << Qt::MiddleButton << true << true;
        QTest::addRow("%s, left with the hand", scrolling) << continuous << Qt::LeftButton << true << true;
        QTest::addRow("%s, right with the hand", scrolling) << continuous << Qt::RightButton << true << false;
    }
}

// The page follows the pointer both ways: dragged up and left, what lay
// below and to the right comes into sight.
void TestFitAndPan::dragPans()
{
    QFETCH(bool, continuous);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, hand);
    QFETCH(bool, pans);

    Fixture f;
    f.view.setContinuousScrolling(continuous);
    QVERIFY(f.load({{612, 792}, {612, 792}}));
    f.view.setZoomFactor(2.0); // wider and taller than the page area
    QVERIFY(f.waitForPage());
    f.view.setHandTool(hand);
    const QRectF before = shownPageRect(f.view, 1);

    QWidget *area = pageArea(f.view);
    const QPoint from = area->rect().center();
    drag(area, button, from, from - QPoint(60, 90));

    const QRectF after = shownPageRect(f.view, 1);
    if (pans) {
        QCOMPARE(after.topLeft(), before.topLeft() - QPointF(60, 90));
    } else {
        QCOMPARE(after.topLeft(), before.topLeft());
    }
    QCOMPARE(f.view.zoomFactor(), 2.0);
}

// With the Hand tool a drag that starts on the text pans and selects
// nothing; back at the selection tool, the same drag selects.
void TestFitAndPan::theHandToolDoesNotSelectText()
{
    ShownPageView f;
    PageTextOverlay overlay(&f.view, &f.session.textSearch());
    TextFixture text;
    text.pages = {{QStringLiteral("A line of text to select by dragging over it")}};
    QVERIFY(f.doc.load(writeBytes(f.dir.filePath(QStringLiteral("text.pdf")), makeTextPdf(text))));
    QTRY_VERIFY(!f.view.isRendering() && !f.view.currentPixmap().isNull());
    f.view.setZoomFactor(2.0);
    QTRY_VERIFY(!f.view.isRendering());
    QWidget *area = pageArea(f.view);
    const QSizeF page(612, 792);
    const auto on_line = [&](int column) {
        return shownPagePoint(f.view, QPointF(TEXT_LEFT + TEXT_ADVANCE * column + 6, TEXT_TOP - 6), page).toPoint();
    };
    f.view.graphicsView()->verticalScrollBar()->setValue(0);
    f.view.graphicsView()->horizontalScrollBar()->setValue(0);
    // The pointer comes to the page, which has its text read.
    QTest::mouseMove(area, on_line(2));
    QTest::mouseMove(area, on_line(3));
    QTRY_COMPARE(overlay.textPage(), 1);

    f.view.setHandTool(true);
    const QRectF before = shownPageRect(f.view);
    drag(area, Qt::LeftButton, on_line(10), on_line(2));
    QVERIFY(!overlay.hasSelection());
    QVERIFY(shownPageRect(f.view).left() < before.left());
    QCOMPARE(area->cursor().shape(), Qt::OpenHandCursor);

    f.view.setHandTool(false);
    const QRectF panned = shownPageRect(f.view);
    drag(area, Qt::LeftButton, on_line(2), on_line(6));
    QVERIFY(overlay.hasSelection());
    QCOMPARE(shownPageRect(f.view), panned);
}

QTEST_MAIN(TestFitAndPan)
#include "tst_fit_and_pan.moc"
