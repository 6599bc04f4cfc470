// The annotation tool on a page view with its text layer: markups of the
// selection, notes placed with a click, undo and redo, and the page drawn
// again with what was added.
#include "support/PageOnScreen.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"
#include "support/TextPdfFixtures.h"

#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "document/PDFDocument.h"
#include "document/TextSearchEngine.h"
#include "session/DocumentSession.h"
#include "navigation/ThumbnailRenderer.h"
#include "tools/AnnotationTool.h"
#include "tools/PagePrinter.h"
#include "view/PDFView.h"
#include "view/PageTextOverlay.h"

#include <QAction>
#include <QFile>
#include <QInputDialog>
#include <QMenu>
#include <QMutexLocker>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs while the program's globals are set up, before QTEST_MAIN creates the application, which
// picks its platform plugin from this variable. Setting it inside a test would be too late.
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// The upright fixture page in points, needed to turn a point on the page into a place on the
// screen.
const QSizeF PAGE_SIZE(612, 792);

// The parts of a reader window that the tool needs, without the window. The members are built in
// the order they stand, each from ones above it, and destroyed in reverse, so their order must not
// change.
struct Reader
{
    PDFDocument document;
    DocumentSession session{document};
    PDFView view{session};
    PageTextOverlay overlay{&view, &session.textSearch()};
    AnnotationTool tool{session, &overlay, &view};

    Reader()
    {
        view.setDocument(&document);
        view.resize(900, 700);
        view.show();
        // The tool gets mouse positions of the viewport and asks this function which page and
        // which point on it they mean.
        tool.attachTo(pageArea(view), [this](const QPoint &viewport_pos) {
            const auto place = view.pagePointAt(viewport_pos);
            return std::make_pair(place.page, place.point);
        });
    }

    // Runs before the members are destroyed: the document is closed first, then the text search is
    // given time to finish, so its work does not outlast the objects it belongs to.
    ~Reader()
    {
        document.close();
        session.textSearch().waitForIdle();
    }

    // Loads the file and returns once page 1 is drawn and its text has reached the overlay. False
    // means that loading failed or that one of the two waits ran out after ten seconds.
    bool open(const QString &path)
    {
        if (!document.load(path))
            return false;
        if (!QTest::qWaitFor([&] { return !view.isRendering() && !view.currentPixmap().isNull(); }, 10000))
            return false;
        QWidget *viewport = pageArea(view);
        // Moves the mouse over the page before waiting for the overlay's text. The second move
        // ends five pixels away, so the position really changes.
        QTest::mouseMove(viewport, viewport->rect().center());
        QTest::mouseMove(viewport, viewport->rect().center() + QPoint(5, 5));
        return QTest::qWaitFor([&] { return overlay.textPage() == 1; }, 10000);
    }

    // Reads the annotations from the engine itself and not from the view. The page is counted from
    // 1 here and from 0 in the engine. A failed read gives an empty list, which the callers' size
    // checks then report.
    QList<PdfAnnotation> annotations(int page = 1)
    {
        // The engine document is shared with the rendering, so it is read under the document's
        // lock.
        QMutexLocker locker(&document.engineLock());
        QList<PdfAnnotation> list;
        QString error;
        document.engineDocument()->pageAnnotations(page - 1, &list, &error);
        return list;
    }

    // The colour on the screen at a point of the page, taken from a fresh picture of the page area
    // on each call, so that it can be polled until a redraw has come through.
    QColor shownColorAt(const QPointF &page_point)
    {
        const QImage image = pageAreaImage(view);
        return image.pixelColor(shownPagePoint(view, page_point, PAGE_SIZE).toPoint());
    }
};

} // namespace

class TestAnnotationTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void markupOfTheSelection_data();
    void markupOfTheSelection();
    void contextMenuOffersMarkupsAndColours();
    void noteWhereTheUserClicks();
    void undoAndRedo_data();
    void undoAndRedo();
    void printedFileCarriesUnsavedAnnotations();
    void thumbnailShowsTheChange();
    void continuousViewShowsTheChange();

private:
    // Writes a page with two lines of text into the test folder and returns its path. Using a name
    // again overwrites the earlier file. The file is closed when the function returns, so the
    // bytes are on disk before a reader opens it.
    QString textFile(const QString &name, int rotate = 0)
    {
        TextFixture fixture;
        fixture.rotate = rotate;
        fixture.pages = {{QStringLiteral("Annotated words here"), QStringLiteral("Second line")}};
        QFile file(_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(makeTextPdf(fixture));
        return file.fileName();
    }
    QTemporaryDir _dir;
};

void TestAnnotationTool::initTestCase()
{
    // The mode is set before the engine is asked for; a skip here skips the whole class.
    useEngineMode(EngineMode::Full);
    if (!facilities().full_engine)
        QSKIP("The MuPDF engine module is not built");
}

void TestAnnotationTool::markupOfTheSelection_data()
{
    // The type is the annotation's name in the PDF file and is compared with what the engine reads
    // back.
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("rotate");
    QTest::addRow("highlight") << "Highlight" << 0;
    QTest::addRow("underline") << "Underline" << 0;
    QTest::addRow("strike out") << "StrikeOut" << 0;
    // On a turned page the selection comes in many small pieces, which checks the quads beyond the
    // plain case of one per line.
    QTest::addRow("highlight on a page turned a quarter") << "Highlight" << 90;
}

// The selection's text becomes marked, in yellow by default, and the page
// on screen is drawn again with the mark.
void TestAnnotationTool::markupOfTheSelection()
{
    QFETCH(QString, type);
    QFETCH(int, rotate);
    Reader reader;
    QVERIFY(reader.open(textFile(QStringLiteral("markup.pdf"), rotate)));
    reader.overlay.selectAll();
    // The selection may take a moment to appear, so it is awaited before its rectangles are read.
    QTRY_VERIFY(reader.overlay.hasSelection());
    // Kept now because marking clears the selection, and the rectangles are compared with the
    // annotation afterwards.
    const QList<QRectF> selected = reader.overlay.selectionPageRects();
    // Upright, one piece per line; turned, the overlay gives a piece a glyph.
    QVERIFY(rotate != 0 ? selected.size() > 2 : selected.size() == 2);
    const QPointF inside(TEXT_LEFT + 3, TEXT_TOP - 2);
    // Taken before marking, to show later that the blue was there and went away.
    const QColor before = reader.shownColorAt(inside);

    QVERIFY(reader.tool.markSelection(type));
    QVERIFY(!reader.overlay.hasSelection());
    QVERIFY(reader.session.changes().hasUnsavedChanges());
    const QList<PdfAnnotation> annotations = reader.annotations();
    // Both lines become one annotation with several quads, not one annotation per line.
    QCOMPARE(annotations.size(), 1);
    QCOMPARE(annotations.first().type, type);
    // Four corners per selected piece: the two lines of the upright page give 8 points.
    QCOMPARE(annotations.first().quad_points.size(), 4 * selected.size());
    QCOMPARE(annotations.first().color.rgb(), AnnotationTool::palette().first().color.rgb());
    // The selected piece is made one point smaller on each side, so rounding at the edges does not
    // fail the check.
    QVERIFY(annotations.first().rect.contains(selected.first().adjusted(1, 1, -1, -1)));
    // The marked pieces are where the selection was, as the page is shown.
    QRectF marked;
    // The first four points are the corners of the first piece. Each is given a tiny size, because
    // uniting with a rectangle of no width and height would ignore it and leave the bounds empty.
    for (const QPointF &corner : annotations.first().quad_points.mid(0, 4))
        marked |= QRectF(corner, QSizeF(0.01, 0.01));
    QVERIFY2(qAbs(marked.left() - selected.first().left()) < 1 && qAbs(marked.top() - selected.first().top()) < 1
                 && qAbs(marked.width() - selected.first().width()) < 1,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(marked.left()).arg(marked.top()).arg(marked.width()).arg(marked.height())));
    // An underline or strike out leaves the paper at this point white, so only the highlight is
    // looked at, and only upright, where PAGE_SIZE fits the page as shown.
    if (type == QLatin1String("Highlight") && rotate == 0) {
        // Yellow over the white around the glyphs: the blue goes.
        QVERIFY(before.blue() > 200);
        // The redraw comes after markSelection() has returned, so the colour is polled and not
        // read once.
        QTRY_VERIFY(reader.shownColorAt(QPointF(TEXT_LEFT + 1, selected.first().top() + 1)).blue() < 150);
    }
    // Without a selection there is nothing to mark.
    QVERIFY(!reader.tool.markSelection(type));
}

void TestAnnotationTool::contextMenuOffersMarkupsAndColours()
{
    Reader reader;
    QVERIFY(reader.open(textFile(QStringLiteral("menu.pdf"))));
    reader.overlay.selectAll();
    QTRY_VERIFY(reader.overlay.hasSelection());
    QMenu menu;
    // Filled while there is a selection for the markups to work on.
    reader.tool.fillMenu(&menu);
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << action->text();
    QCOMPARE(texts, QStringList({"&Highlight", "&Underline", "Stri&ke Out", "Colo&ur"}));
    // The colours sit in a submenu under the last entry, one action for each colour of the
    // palette.
    QMenu *colours = menu.actions().last()->menu();
    QCOMPARE(colours->actions().size(), AnnotationTool::palette().size());
    // The colour is picked first and the markup second: picking a colour adds nothing by itself
    // but decides what the next markup looks like. The third colour is used because the first is
    // the default and would prove nothing.
    colours->actions().at(2)->trigger();
    menu.actions().at(1)->trigger();
    const QList<PdfAnnotation> annotations = reader.annotations();
    QCOMPARE(annotations.size(), 1);
    QCOMPARE(annotations.first().type, QStringLiteral("Underline"));
    QCOMPARE(annotations.first().color.rgb(), AnnotationTool::palette().at(2).color.rgb());
}

// With the Note tool on, a click on the page asks for the text and puts the
// note there; Cancel puts none.
void TestAnnotationTool::noteWhereTheUserClicks()
{
    Reader reader;
    QVERIFY(reader.open(textFile(QStringLiteral("note.pdf"))));
    PromptRecorder prompts;
    // The answers are used in order: the first click is cancelled and the second accepted.
    prompts.dialog_results << QDialog::Rejected << QDialog::Accepted;
    // The text is typed in both dialogs, so the first attempt shows that Cancel drops a text
    // already entered.
    prompts.on_dialog = [](QDialog *dialog) {
        if (auto *input = qobject_cast<QInputDialog *>(dialog))
            input->setTextValue(QStringLiteral("Look at this"));
    };
    const QPointF spot(300, 400);
    // A click lands on a whole pixel, so the point is rounded here and the note's place is
    // compared with some tolerance below.
    const QPoint click = shownPagePoint(reader.view, spot, PAGE_SIZE).toPoint();
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The tool has to be switched on for each attempt, since it turns itself off after one
        // click, whether the dialog was accepted or cancelled.
        reader.tool.noteAction()->setChecked(true);
        QTest::mouseClick(pageArea(reader.view), Qt::LeftButton, Qt::NoModifier, click);
        QVERIFY(!reader.tool.noteAction()->isChecked());
    }
    QCOMPARE(prompts.records.size(), 2);
    const QList<PdfAnnotation> annotations = reader.annotations();
    // Two dialogs but one note: the cancelled one left nothing behind.
    QCOMPARE(annotations.size(), 1);
    QCOMPARE(annotations.first().type, QStringLiteral("Text"));
    QCOMPARE(annotations.first().contents, QStringLiteral("Look at this"));
    QVERIFY2(QLineF(annotations.first().rect.topLeft(), spot).length() < 3,
             qPrintable(QStringLiteral("%1,%2").arg(annotations.first().rect.left()).arg(annotations.first().rect.top())));
    // A click without the tool is the page's own again.
    QTest::mouseClick(pageArea(reader.view), Qt::LeftButton, Qt::NoModifier, click);
    // Still two dialogs, so the last click did not ask for a note.
    QCOMPARE(prompts.records.size(), 2);
}

void TestAnnotationTool::undoAndRedo_data()
{
    QTest::addColumn<QString>("steps"); // a: add, d: delete the last listed, u: undo, r: redo
    // The number of annotations after each step, so this list must be as long as the steps.
    QTest::addColumn<QList<int>>("counts");
    QTest::addRow("add, undo, redo") << "aur" << QList<int>{1, 0, 1};
    QTest::addRow("two adds undone in turn") << "aauu" << QList<int>{1, 2, 1, 0};
    // The new add drops what could be redone. The last step therefore does nothing and the count
    // stays at 1; redoing the first add would make it 2.
    QTest::addRow("redo after a new add is gone") << "auar" << QList<int>{1, 0, 1, 1};
    // Undo brings the deleted note back and redo deletes it again. The second redo finds nothing
    // left and keeps the count at 0.
    QTest::addRow("delete undone and redone") << "adurr" << QList<int>{1, 0, 1, 0, 0};
    // An undo at the start and a redo at the end have nothing to act on and must leave the count
    // as it is.
    QTest::addRow("nothing to undo") << "uar" << QList<int>{0, 1, 1};
}

void TestAnnotationTool::undoAndRedo()
{
    QFETCH(QString, steps);
    QFETCH(QList<int>, counts);
    Reader reader;
    QVERIFY(reader.open(textFile(QStringLiteral("undo.pdf"))));
    PdfNewAnnotation note;
    note.type = QStringLiteral("Text");
    note.rect = QRectF(200, 300, 0, 0);
    note.contents = QStringLiteral("undo me");
    for (int i = 0; i < steps.size(); ++i) {
        switch (steps.at(i).toLatin1()) {
        case 'a':
            QVERIFY(reader.tool.add(1, note));
            break;
        case 'd':
            // The id is read from the document at this moment, not remembered from the add.
            QVERIFY(reader.tool.remove(1, reader.annotations().last().id));
            break;
        case 'u':
            reader.tool.undo();
            break;
        case 'r':
            reader.tool.redo();
            break;
        }
        // Compared after every step, so a failure shows at the step that caused it and not at the
        // end.
        QCOMPARE(int(reader.annotations().size()), counts.at(i));
    }
    // Applies where the steps end with a note left, such as add, undo, redo: what redo puts back
    // must carry its text and not just be counted.
    for (const PdfAnnotation &left : reader.annotations())
        QCOMPARE(left.contents, QStringLiteral("undo me"));
}

// Printing into a PDF file draws the annotations meant to print, also those
// not saved yet, and leaves the document's own file alone.
void TestAnnotationTool::printedFileCarriesUnsavedAnnotations()
{
    Reader reader;
    const QString file = textFile(QStringLiteral("print.pdf"));
    // The bytes are read before the reader opens the file, for the comparison at the end.
    const QByteArray original = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QVERIFY(reader.open(file));
    PdfNewAnnotation square;
    square.type = QStringLiteral("Square");
    square.color = QColor(0, 0, 255);
    square.rect = QRectF(200, 400, 150, 100);
    // Added to the open document and not saved, so the printer can only get it from memory.
    QVERIFY(reader.tool.add(1, square));

    PagePrinter printer(reader.session, &reader.view);
    std::unique_ptr<QPrinter> target = PagePrinter::make_printer();
    const QString printed = _dir.filePath(QStringLiteral("printed.pdf"));
    // Printing goes into a PDF file, so the test needs no printer.
    target->setOutputFormat(QPrinter::PdfFormat);
    target->setOutputFileName(printed);
    QString error;
    QCOMPARE(printer.print_pages(target.get(), &error), PagePrinter::Outcome::Printed);
    QProcess mutool;
    // The trace lists the drawing commands of page 1 as text on standard output, where a colour
    // can be searched for without comparing pixels.
    mutool.start(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-F"), QStringLiteral("trace"),
                                            QStringLiteral("-o"), QStringLiteral("-"), printed, QStringLiteral("1")});
    QVERIFY(mutool.waitForFinished(30000));
    const QString trace = QString::fromLatin1(mutool.readAllStandardOutput());
    // The square's blue border is drawn on the sheet.
    QVERIFY2(trace.contains(QStringLiteral("color=\"0 0 1\"")), qPrintable(trace.left(2000)));
    QFile again(file);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), original);
}

void TestAnnotationTool::thumbnailShowsTheChange()
{
    Reader reader;
    QVERIFY(reader.open(textFile(QStringLiteral("thumb.pdf"))));
    ThumbnailRenderer thumbnails(&reader.document, &reader.session.renderScheduler());
    // Asks for the thumbnail anew on each call. While there is none yet the colour is invalid,
    // which is what the first wait below goes by.
    const auto centre = [&] {
        const QImage image = thumbnails.thumbnail(1).toImage();
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    };
    QTRY_VERIFY(centre().isValid());
    // White paper before the change, so the fall of red afterwards comes from the annotation.
    QVERIFY(centre().blue() > 200 && centre().red() > 200);
    PdfNewAnnotation square;
    // A highlight fills its area, while a Square would draw a border and leave the centre white.
    square.type = QStringLiteral("Highlight");
    square.color = QColor(0, 0, 255);
    // Spans 100 to 512 across and 200 to 600 down, well around the middle of the page at 306, 396.
    square.quads = {QRectF(100, 200, 412, 400)};
    QVERIFY(reader.tool.add(1, square));
    // Blue over white keeps the blue and takes the red away, so red is the channel to watch.
    QTRY_VERIFY(centre().red() < 80);
}

// Pages shown one below the other are drawn again the same way.
void TestAnnotationTool::continuousViewShowsTheChange()
{
    Reader reader;
    // Set before the file is opened, so the page is laid out this way from the start.
    reader.view.setContinuousScrolling(true);
    QVERIFY(reader.open(textFile(QStringLiteral("continuous.pdf"))));
    const QPointF spot(300, 400);
    QTRY_VERIFY(reader.shownColorAt(spot).red() > 200);
    PdfNewAnnotation square;
    square.type = QStringLiteral("Highlight");
    square.color = QColor(0, 0, 255);
    // Reaches from 250 to 350 and from 350 to 450, with the watched spot in its middle.
    square.quads = {QRectF(250, 350, 100, 100)};
    QVERIFY(reader.tool.add(1, square));
    QTRY_VERIFY(reader.shownColorAt(spot).red() < 80);
}

QTEST_MAIN(TestAnnotationTool)
#include "tst_annotation_tool.moc"
