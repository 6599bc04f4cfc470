// Moving the page view between screens of different pixel ratios.

#include "support/PdfFixtures.h"
#include "support/ShownPageView.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "view/PDFView.h"

#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cmath>

#include <unistd.h>

namespace {
// The process id keeps runs going on side by side from sharing a file. Writing, naming it to the
// platform plugin and removing it all build the path here, so they agree on it.
QString screensConfigPath()
{
    return QDir::temp().filePath(QStringLiteral("merolin-two-screens-%1.json").arg(::getpid()));
}

// Two offscreen screens side by side: "standard" at ratio 1, "sharp" at 2.
const bool two_screens = [] {
    QFile config(screensConfigPath());
    if (config.open(QIODevice::WriteOnly)) {
        config.write(R"({"screens": [
            {"name": "standard", "x": 0, "y": 0, "width": 1600, "height": 1000, "dpr": 1.0},
            {"name": "sharp", "x": 1600, "y": 0, "width": 1600, "height": 1000, "dpr": 2.0}]})");
    }
    // This has to be set during static initialisation: the platform plugin is chosen when the main
    // function from QTEST_MAIN constructs the application, and later changes have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screensConfigPath()));
    return true;
}();

QScreen *screenNamed(const QString &name)
{
    // Gives null when no screen has the name, as when the configuration was not taken up, so the
    // caller checks both results before use.
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}
} // namespace

class TestPdfViewScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        useEngineMode(EngineMode::Full);
        // The application already exists when this runs, so the plugin has read the configuration
        // and the file can go.
        QFile::remove(screensConfigPath());
    }
    void anotherScreenRendersAtItsRatio();
};

// The page is rendered afresh at the new screen's ratio, keeping its
// logical size, and back again.
void TestPdfViewScreens::anotherScreenRendersAtItsRatio()
{
    if (!FULL_ENGINE_AVAILABLE())
        QSKIP("the full engine module is not built");
    QScreen *standard = screenNamed(QStringLiteral("standard"));
    QScreen *sharp = screenNamed(QStringLiteral("sharp"));
    QVERIFY(standard && sharp);

    ShownPageView shown_view;
    PDFDocument &doc = shown_view.doc;
    PDFView &view = shown_view.view;
    const QTemporaryDir &dir = shown_view.dir;
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The move below is only a change of ratio if the view starts on the screen at ratio 1.
    QCOMPARE(view.screen(), standard);
    QVERIFY(doc.load(writePdf(dir.filePath(QStringLiteral("letter.pdf")))));
    settle(view);
    QCOMPARE(view.currentPixmap().devicePixelRatio(), 1.0);
    const QSizeF logical = view.currentPixmap().deviceIndependentSize();
    const int width_at_one = view.currentPixmap().width();
    // Taken before the move, so that a higher count afterwards proves a new render and not the old
    // pixmap marked with another ratio.
    const int renders = view.renderTaskCount();

    view.windowHandle()->setScreen(sharp);
    QTRY_COMPARE(view.currentPixmap().devicePixelRatio(), 2.0);
    settle(view);
    QVERIFY(view.renderTaskCount() > renders);
    // One pixel is allowed for rounding: a width of 300.4 would round to 300 at ratio 1 but to 601
    // at ratio 2.
    QVERIFY(std::abs(view.currentPixmap().width() - 2 * width_at_one) <= 1);
    QVERIFY(std::abs(view.currentPixmap().deviceIndependentSize().width() - logical.width()) <= 1);
    QVERIFY(std::abs(view.currentPixmap().deviceIndependentSize().height() - logical.height()) <= 1);

    // Back on the first screen: its own raster again, not the sharp one scaled.
    view.windowHandle()->setScreen(standard);
    QTRY_COMPARE(view.currentPixmap().devicePixelRatio(), 1.0);
    QCOMPARE(view.currentPixmap().width(), width_at_one);
}

QTEST_MAIN(TestPdfViewScreens)
#include "tst_pdf_view_screens.moc"
