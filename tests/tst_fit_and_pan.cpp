#include "support/ObjectPdf.h"
#include "support/PageOnScreen.h"
#include "support/PdfFixtures.h"
#include "support/ShownPageView.h"
#include "support/TestFacilities.h"
#include "support/TextPdfFixtures.h"

#include "core/Facilities.h"
#include "document/TextSearchEngine.h"
#include "view/FitModeKeeper.h"
#include "view/PageContentBoxes.h"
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

// Letter pages with a black square of 200 points in the middle of each: a
// page with wide margins.
QByteArray squarePdf(int pages)
{
    ObjectPdf pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("");
    QByteArray kids;
    for (int i = 0; i < pages; ++i) {
        const int content = pdf.add(ObjectPdf::stream("", "0 g 206 296 200 200 re f"));
        kids += QByteArray::number(pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents "
                                           + QByteArray::number(content) + " 0 R >>"))
                + " 0 R ";
    }
    pdf.objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    return pdf.bytes();
}
const QRectF SQUARE(206, 792 - 496, 200, 200); // from the page's top-left corner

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
    const QScrollBar *across = view.graphicsView()->horizontalScrollBar();
    return QStringLiteral("across %7 of %8; page %1 shown %2 x %3 in %4 x %5 at %6")
        .arg(view.currentPage())
        .arg(shownPageRect(view).width())
        .arg(shownPageRect(view).height())
        .arg(pageAreaSize(view).width())
        .arg(pageAreaSize(view).height())
        .arg(view.zoomFactor())
        .arg(across->value())
        .arg(across->maximum())
        + QStringLiteral(" at x %1").arg(shownPageRect(view).left());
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
    void inkBox_data();
    void inkBox();
    void trimmedFitsShowTheContent_data();
    void trimmedFitsShowTheContent();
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

void TestFitAndPan::inkBox_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRectF>("box");

    QImage blank(100, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QTest::newRow("blank") << blank << QRectF(0, 0, 1, 1);
    QTest::newRow("empty image") << QImage() << QRectF(0, 0, 1, 1);

    QImage block = blank;
    for (int y = 50; y < 150; ++y)
        for (int x = 20; x < 60; ++x)
            block.setPixel(x, y, qRgb(0, 0, 0));
    QTest::newRow("black block, padded") << block << QRectF(0.19, 0.24, 0.42, 0.52);

    // A faint anti-aliased hairline and a red dot are ink too.
    QImage faint = blank;
    for (int x = 10; x < 90; ++x)
        faint.setPixel(x, 10, qRgb(230, 230, 230));
    faint.setPixel(50, 189, qRgb(255, 0, 0));
    QTest::newRow("hairline and red dot") << faint << QRectF(0.09, 0.04, 0.82, 0.92);

    // Paper a little off white stays paper.
    QImage cream = blank;
    cream.fill(qRgb(250, 248, 246));
    cream.setPixel(0, 0, qRgb(0, 0, 0));
    QTest::newRow("ink in a corner") << cream << QRectF(0, 0, 0.02, 0.015);
}

void TestFitAndPan::inkBox()
{
    QFETCH(QImage, image);
    QFETCH(QRectF, box);
    const QRectF found = PageContentBoxes::inkBox(image);
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-9; };
    QVERIFY2(near(found.left(), box.left()) && near(found.top(), box.top()) && near(found.width(), box.width())
                 && near(found.height(), box.height()),
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(found.left()).arg(found.top()).arg(found.width()).arg(found.height())));
}

void TestFitAndPan::trimmedFitsShowTheContent_data()
{
    QTest::addColumn<FitMode>("mode");
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<int>("turns");
    QTest::newRow("width, single page") << FitMode::Width << false << 0;
    QTest::newRow("page, single page") << FitMode::Page << false << 0;
    QTest::newRow("width, continuous") << FitMode::Width << true << 0;
    QTest::newRow("page, continuous") << FitMode::Page << true << 0;
    QTest::newRow("width, single page, turned") << FitMode::Width << false << 1;
}

// With the margins trimmed, the square in the middle of a page with wide
// margins fills the room (less the padding around it) and sits in its
// middle; without, it is a third of the width.
void TestFitAndPan::trimmedFitsShowTheContent()
{
    QFETCH(FitMode, mode);
    QFETCH(bool, continuous);
    QFETCH(int, turns);

    Fixture f;
    f.view.setContinuousScrolling(continuous);
    QVERIFY(f.doc.load(writeBytes(f.dir.filePath(QStringLiteral("square.pdf")), squarePdf(3))));
    QVERIFY(f.waitForPage());
    f.view.rotateBy(turns);
    const auto square = [&] {
        // The page's top-left corner is where it shows, turned: the square
        // is in the middle either way round.
        const QRectF page = shownPageRect(f.view, 1);
        const double scale = page.width() / (turns % 2 ? 792.0 : 612.0);
        const QSizeF size = SQUARE.size() * scale;
        return QRectF(page.center() - QPointF(size.width() / 2, size.height() / 2), size);
    };
    const auto fit = [&] { mode == FitMode::Width ? f.view.fit_to_width() : f.view.fit_to_page(); };

    fit();
    QVERIFY(f.waitForPage());
    const QSize room = f.room();
    QVERIFY2(square().width() < room.width() * 0.4, qPrintable(describe(f.view)));

    f.view.setTrimMargins(true);
    // Fitted again once the content box is found: the square, with the
    // little room left around it, fills the room and is in its middle (to
    // within what a small raster tells of the content's edges).
    const auto along = [&] {
        const QSize now = f.room();
        return mode == FitMode::Width ? now.width() : std::min(now.width(), now.height());
    };
    const auto centred = [&](const QRectF &shown) {
        const QPointF middle = QRectF(QPointF(0, 0), pageAreaSize(f.view)).center();
        const double off = mode == FitMode::Width ? std::abs(shown.center().x() - middle.x())
                                                  : QLineF(shown.center(), middle).length();
        return off < along() * 0.03;
    };
    QTRY_VERIFY2(square().width() > along() * 0.9 && centred(square()) && f.waitForPage(), qPrintable(describe(f.view)));
    QVERIFY(square().width() <= along() + 1);
    QCOMPARE(f.view.fitMode(), mode);

    // Another page is fitted and shown the same way.
    f.view.goToPage(2);
    QTRY_VERIFY2(f.view.currentPage() == 2 && f.waitForPage() && centred(shownPageRect(f.view, 2)),
                 qPrintable(describe(f.view)));

    // Back without trimming: the whole page again.
    f.view.setTrimMargins(false);
    QTRY_VERIFY2(shownPageRect(f.view, 2).width() < (turns % 2 ? room.width() * 1.01 : room.width() + 1)
                     && fits(f.view, mode),
                 qPrintable(describe(f.view)));
}

QTEST_MAIN(TestFitAndPan)
#include "tst_fit_and_pan.moc"
