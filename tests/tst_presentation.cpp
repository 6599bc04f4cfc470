// Presentation: the document as slides on the whole screen, fitted to it,
// stepped through with the keys, the mouse and the wheel, ending on the
// page the reader goes on from.

#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"

#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "view/PDFView.h"
#include "view/PresentationView.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The part of the screen that is not black: where the slide is drawn.
QRect slideArea(QWidget &widget)
{
    // With Format_RGB32 each pixel is one QRgb, which the cast of the scan line below relies on.
    const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect area;
    for (int y = 0; y < shot.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            // Grey values up to 16 still count as black. The first brighter pixel replaces the
            // null rectangle, later ones stretch it, and an all-black shot leaves it null.
            if (qGray(line[x]) > 16)
                area = area.united(QRect(x, y, 1, 1));
        }
    }
    return area;
}

// The member order matters: the session is built on the document, and destruction runs backwards,
// so the directory with the loaded file goes last.
struct Slides
{
    QTemporaryDir dir;
    PDFDocument doc;
    DocumentSession session{doc};

    bool load(int pages)
    {
        FixtureOptions options;
        options.pages = pages;
        return doc.load(writePdf(dir.filePath(QStringLiteral("slides.pdf")), options));
    }
};

// Polls for up to ten seconds and returns false on a timeout, so callers wrap it in QVERIFY. A
// grab taken before this succeeds may not show the final slide.
bool waitForExactSlide(PresentationView &view)
{
    return QTest::qWaitFor([&view] { return view.showsExactImage(); }, 10000);
}

} // namespace

class TestPresentation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { useEngineMode(EngineMode::Full); }
    void cleanup() { useEngineMode(EngineMode::Virtual); }

    // A portrait page on a landscape screen: as tall as the screen, centred,
    // with the page's own proportions.
    void slideFillsTheScreen()
    {
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        Slides slides;
        QVERIFY(slides.load(3));
        PresentationView view(slides.session, 1);
        view.resize(1000, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(waitForExactSlide(view));

        const QRect area = slideArea(view);
        QVERIFY2(area.height() >= 596, qPrintable(QString::number(area.height())));
        // A Letter page is 612 x 792 points, so at the full height of 600 it is about 463.6 wide,
        // leaving black bars at both sides of the 1000-pixel view.
        const double expected_width = 600 * 612.0 / 792.0;
        QVERIFY2(std::abs(area.width() - expected_width) <= 4, qPrintable(QString::number(area.width())));
        QVERIFY(std::abs(area.center().x() - 500) <= 3);
    }

    // Each row starts on page 1 of 5, and the number is the page after all its keys: two PageDowns
    // and a Left go 1, 2, 3, 2.
    void stepsThroughTheSlides_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("page");
        QTest::newRow("PageDown") << QList<int>{Qt::Key_PageDown} << 2;
        QTest::newRow("Space, Right, Down") << QList<int>{Qt::Key_Space, Qt::Key_Right, Qt::Key_Down} << 4;
        QTest::newRow("on, then back") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Left} << 2;
        // Both keys step back, and from page 1 they must leave the page where it is.
        QTest::newRow("not before the first") << QList<int>{Qt::Key_PageUp, Qt::Key_Backspace} << 1;
        QTest::newRow("End, not past the last") << QList<int>{Qt::Key_End, Qt::Key_PageDown} << 5;
        QTest::newRow("End, Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 1;
    }
    void stepsThroughTheSlides()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, page);
        Slides slides;
        QVERIFY(slides.load(5));
        PresentationView view(slides.session, 1);
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(waitForExactSlide(view));
        // The finished slide of page 1, kept as the reference for the comparison at the end.
        const QImage first = view.grab().toImage();
        for (int key : keys)
            QTest::keyClick(&view, Qt::Key(key));
        // The page number must follow the keys at once; only the image may come later, hence the
        // second wait below.
        QCOMPARE(view.currentPage(), page);
        QVERIFY(waitForExactSlide(view));
        // Another page's slide looks different ("Page N" on each).
        QCOMPARE(view.grab().toImage() == first, page == 1);
    }

    void mouseAndWheelStep()
    {
        Slides slides;
        QVERIFY(slides.load(4));
        PresentationView view(slides.session, 2);
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Starting on page 2, the left button steps on to 3 and the right button back to 2.
        QTest::mouseClick(&view, Qt::LeftButton);
        QCOMPARE(view.currentPage(), 3);
        QTest::mouseClick(&view, Qt::RightButton);
        QCOMPARE(view.currentPage(), 2);
        const QPointF centre(400, 300);
        // A full notch is a delta of 120, so two events of -60 add up to one step, from 2 to 3.
        // Stepping on each event would end on 4, and dropping the halves would stay on 2.
        for (int i = 0; i < 2; ++i) { // two half notches make one
            QWheelEvent wheel(centre, view.mapToGlobal(centre), QPoint(), QPoint(0, -60), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&view, &wheel);
        }
        QCOMPARE(view.currentPage(), 3);
    }

    // F5 in the window presents from the current page; Esc ends it and the
    // reader is on the page the presentation ended on.
    void fromTheWindowAndBack()
    {
        QTemporaryDir dir;
        PromptRecorder prompts;
        TarvikPDFReader window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With no document open, F5 must only raise the message, which the recorder collects.
        QTest::keyClick(&window, Qt::Key_F5);
        QCOMPARE(prompts.records.size(), 1);
        QCOMPARE(prompts.records.first().text, QStringLiteral("Please open a PDF file first"));

        FixtureOptions options;
        options.pages = 6;
        window.open_file(writePdf(dir.filePath(QStringLiteral("talk.pdf")), options));
        QVERIFY(window.is_pdf_loaded);
        window.pdf_view->setCurrentPage(2);
        QTest::keyClick(&window, Qt::Key_F5);
        // The pointer is set only while a presentation runs, so it serves as the sign of both its
        // start and its end.
        QVERIFY(window.presentation);
        QCOMPARE(window.presentation->currentPage(), 2);
        QVERIFY(window.presentation->isFullScreen());
        // The keys go to the presentation itself, not to the reader's window: two steps from page
        // 2 reach page 4.
        QTest::keyClick(window.presentation, Qt::Key_PageDown);
        QTest::keyClick(window.presentation, Qt::Key_PageDown);
        QTest::keyClick(window.presentation, Qt::Key_Escape);
        // Polled, since the presentation may go away only once events are processed.
        QTRY_VERIFY(!window.presentation);
        // The session must have taken over page 4, not kept page 2 from where the presentation
        // began.
        QCOMPARE(window.session->currentPage(), 4);
    }
};

QTEST_MAIN(TestPresentation)
#include "tst_presentation.moc"
