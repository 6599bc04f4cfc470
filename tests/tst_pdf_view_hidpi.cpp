#include "support/PageOnScreen.h"
#include "support/PdfFixtures.h"
#include "support/ShownPageView.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "core/PdfEngine.h"
#include "view/PDFView.h"

#include <QGraphicsView>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {
// Every screen of this run has a device pixel ratio of 2.
const bool high_dpi_screen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();
} // namespace

class TestPdfViewHighDpi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        useEngineMode(EngineMode::Full);
    }
    void rastersCarryTheScreensPixelRatio_data();
    void rastersCarryTheScreensPixelRatio();
};

void TestPdfViewHighDpi::rastersCarryTheScreensPixelRatio_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("100 %") << 1.0;
    QTest::newRow("150 %") << 1.5;
}

// On a 2x screen the page image has twice the pixels in each direction and
// is MuPDF's own raster at that resolution, while zoom, fit and sizes keep
// their logical meaning.
void TestPdfViewHighDpi::rastersCarryTheScreensPixelRatio()
{
    QFETCH(double, zoom);
    if (!FULL_ENGINE_AVAILABLE())
        QSKIP("the full engine module is not built");
    ShownPageView shown_view;
    PDFDocument &doc = shown_view.doc;
    PDFView &view = shown_view.view;
    const QTemporaryDir &dir = shown_view.dir;
    QCOMPARE(pageArea(view)->devicePixelRatioF(), 2.0);
    QVERIFY(doc.load(writePdf(dir.filePath(QStringLiteral("letter.pdf")))));
    view.setZoomFactor(zoom);
    settle(view);

    const QPixmap &shown = view.currentPixmap();
    const double scale = 1.5 * zoom;
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    QVERIFY(std::abs(shown.width() - 2 * 612 * scale) <= 1);
    QVERIFY(std::abs(shown.height() - 2 * 792 * scale) <= 1);
    QVERIFY(std::abs(shown.deviceIndependentSize().width() - 612 * scale) <= 1);
    QCOMPARE(shownPageRect(view).size(), shown.deviceIndependentSize()); // pixel for pixel
    QCOMPARE(view.zoom_label->text(), QStringLiteral("%1%").arg(int(zoom * 100)));

    QImage reference;
    QString error;
    {
        QMutexLocker locker(&doc.engineLock());
        QVERIFY(doc.engineDocument()->renderPage(0, 2 * scale, nullptr, &reference, &error));
    }
    reference.setDevicePixelRatio(2.0);
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_RGB32),
             reference.convertToFormat(QImage::Format_RGB32));

    // Fitting works in logical pixels: the page fills the viewport's width,
    // less what the whole percentage of the zoom cuts off.
    view.fit_to_width();
    settle(view);
    const double room = pageAreaSize(view).width() - 20;
    const double width = view.currentPixmap().deviceIndependentSize().width();
    QVERIFY(width <= room + 1);
    QVERIFY(width >= room - 612 * 1.5 * 0.01 - 1);
    QCOMPARE(view.currentPixmap().devicePixelRatio(), 2.0);
}

QTEST_MAIN(TestPdfViewHighDpi)
#include "tst_pdf_view_hidpi.moc"
