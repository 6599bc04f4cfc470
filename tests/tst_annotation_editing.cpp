// Drawing annotations on the page view with the Annotate tools, editing
// them (those made here and those the file had) with undo and redo, the
// toolbar, the tool tip of a note, and printing with or without them.
#include "support/ObjectPdf.h"
#include "support/PageOnScreen.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"
#include "support/TextPdfFixtures.h"

#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "document/DocumentSource.h"
#include "document/PDFDocument.h"
#include "document/TextSearchEngine.h"
#include "session/DocumentSession.h"
#include "tools/AnnotationEditor.h"
#include "tools/AnnotationShapeTool.h"
#include "tools/AnnotationTool.h"
#include "tools/AnnotationToolbar.h"
#include "tools/PagePrinter.h"
#include "tools/PageRasterJob.h"
#include "view/PDFView.h"
#include "view/PageTextOverlay.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHelpEvent>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMutexLocker>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

namespace {
// A namespace-scope initializer runs before main(), so the platform is already chosen when
// QTEST_MAIN builds the application. Setting it inside a test would come too late, as the platform
// plugin is loaded with the application object. It also replaces a value given in the environment.
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// In points, equal to the MediaBox written by annotatedFile(). Page points in these tests count y
// downwards from the top edge, whereas the PDF files count it upwards from the bottom: y in one is
// 792 - y in the other.
const QSizeF PAGE_SIZE(612, 792);

// The caller passes an object number as text and gets that object's dictionary as mutool prints
// it. If mutool fails to start or runs past 30 seconds, the result is whatever had been read,
// possibly nothing, so a check that the text contains something then fails.
QString mutoolShow(const QString &path, const QString &what)
{
    QProcess mutool;
    mutool.start(QStringLiteral("mutool"), {QStringLiteral("show"), path, what});
    mutool.waitForFinished(30000);
    return QString::fromLatin1(mutool.readAllStandardOutput());
}

// Lists the drawing operations of page 1 on standard output, with colours as attributes such as
// color="0 0 1". Callers check that the result is not empty first, since a check that a colour is
// absent would also pass when mutool printed nothing.
QString mutoolTrace(const QString &path)
{
    QProcess mutool;
    mutool.start(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-F"), QStringLiteral("trace"),
                                            QStringLiteral("-o"), QStringLiteral("-"), path, QStringLiteral("1")});
    mutool.waitForFinished(30000);
    return QString::fromLatin1(mutool.readAllStandardOutput());
}

// Measures the straight distance and not each axis: a point off by 2 both across and down is about
// 2.83 away and fails the default of 2. Some slack is needed because mouse positions are rounded
// to whole pixels.
bool near(const QPointF &a, const QPointF &b, double within = 2)
{
    return QLineF(a, b).length() <= within;
}

// Comparing two opposite corners covers place and size together. A rectangle that kept its top
// left but grew by 10 fails on the second corner.
bool near(const QRectF &a, const QRectF &b, double within = 2)
{
    return near(a.topLeft(), b.topLeft(), within) && near(a.bottomRight(), b.bottomRight(), within);
}

QString describe(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

// Members are built in the order they stand and destroyed in reverse, and each one is handed
// references or pointers to those above it. Moving the document, session or view below the tools
// would give the tools objects that do not exist yet.
struct Reader
{
    PDFDocument document;
    DocumentSession session{document};
    PDFView view{session};
    PageTextOverlay overlay{&view, &session.textSearch()};
    AnnotationTool tool{session, &overlay, &view};
    AnnotationEditor editor{session, tool, &view};
    AnnotationShapeTool shapes{session, tool, &view};

    Reader()
    {
        view.setDocument(&document);
        view.resize(900, 900);
        view.show();
        // Turns a position in the page area into a page number and a point on that page. The three
        // tools share it, so a press means the same place to each of them. It captures this, so a
        // Reader has to stay where it was built.
        const auto locator = [this](const QPoint &viewport_pos) {
            const auto place = view.pagePointAt(viewport_pos);
            return std::make_pair(place.page, place.point);
        };
        tool.attachTo(pageArea(view), locator);
        editor.attachTo(pageArea(view), locator);
        shapes.attachTo(pageArea(view), locator);
    }

    ~Reader()
    {
        // This body runs before the members are destroyed: the document is closed, then the text
        // search is left to finish, while the session and document it belongs to still exist.
        document.close();
        session.textSearch().waitForIdle();
    }

    bool open(const QString &path)
    {
        if (!document.load(path))
            return false;
        // Both conditions are needed: a view that has not begun to render is not rendering either,
        // but has no pixmap yet. The tests send mouse events to places on the shown page, so they
        // need it on the screen first.
        return QTest::qWaitFor([&] { return !view.isRendering() && !view.currentPixmap().isNull(); }, 10000);
    }

    // Pages count from 1 here and from 0 in the engine, so page 1 is asked for as 0. The list is a
    // snapshot taken under the engine lock; after an edit it has to be fetched again. The lock is
    // released on return, before the caller goes on to edit.
    QList<PdfAnnotation> annotations(int page = 1)
    {
        QMutexLocker locker(&document.engineLock());
        QList<PdfAnnotation> list;
        QString error;
        document.engineDocument()->pageAnnotations(page - 1, &list, &error);
        return list;
    }

    // Maps to the page as it is shown now, so the same page point gives another pixel after the
    // view is turned. The rounding to whole pixels is why drawn shapes are compared with near().
    QPoint at(const QPointF &page_point) const { return shownPagePoint(view, page_point, PAGE_SIZE).toPoint(); }

    // A drag with the left button from one page point to another.
    void drag(const QPointF &from, const QPointF &to)
    {
        QWidget *area = pageArea(view);
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, at(from));
        // Four moves, the last one at the end point itself. From (150,200) to (350,300) they go to
        // (200,225), (250,250), (300,275) and (350,300), which gives the freehand tool points
        // between press and release.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(area, at(from + (to - from) * step / 4.0));
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, at(to));
    }

    // Writes the engine's document, edits included, under the engine lock. The tests save under a
    // name other than the opened file's, then read the result with mutool. False means that the
    // save failed.
    bool save(const QString &path)
    {
        QMutexLocker locker(&document.engineLock());
        QString error;
        return document.engineDocument()->saveTo(path, PdfSaveOptions{}, &error);
    }
};

} // namespace

// Each test opens its own file in its own Reader, so no edits or undo steps carry over from one
// test or row to the next. What they share is the temporary directory, where rows of one test may
// write the same source file again.
class TestAnnotationEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot before the tests, and takes the rows of a test from the slot with
    // the same name and _data at its end.
    void initTestCase();
    void toolDrawsItsStandardAnnotation_data();
    void toolDrawsItsStandardAnnotation();
    void cancelledFreeTextAddsNothing();
    void editsAreUndoable_data();
    void editsAreUndoable();
    void undoFollowsAnAnnotationMadeAgain();
    void fileAnnotationsEditTheSame();
    void clickOffAnnotationsKeepsTextSelection();
    void noteShowsItsTextAndAuthorOnHover();
    void toolbarShowsEveryToolWithItsColours();
    void printAnnotationsOption_data();
    void printAnnotationsOption();
    void printDialogOffersTheOption();

private:
    // Makes a page with two lines of text and no annotations, so the annotations found later come
    // from the test. An existing file of that name is overwritten.
    QString textFile(const QString &name, int rotate = 0)
    {
        TextFixture fixture;
        fixture.rotate = rotate;
        fixture.pages = {{QStringLiteral("Annotated words here"), QStringLiteral("Second line")}};
        QFile file(_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(makeTextPdf(fixture));
        // The name is copied out before the QFile goes out of scope, and its destructor flushes
        // and closes the file. The caller therefore opens a complete file.
        return file.fileName();
    }
    // A page that already carries a blue Square (object 4, with its
    // appearance) and a note (object 5), as another program would have
    // written them.
    QString annotatedFile(const QString &name)
    {
        // Objects are numbered from 1 in the order they are added, and the references below rely
        // on it: 2 is the page tree, 3 the page, 4 and 5 the annotations and 6 the appearance.
        // Adding an object in between means renumbering the references.
        ObjectPdf pdf;
        pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
        pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>");
        // Seen from the top of the page this is (100,100) with a size of 200 by 200: its upper
        // edge is at 792 - 692 = 100 and its lower at 792 - 492 = 300.
        pdf.add("<< /Type /Annot /Subtype /Square /Rect [100 492 300 692] /C [0 0 1] /F 4 /T (Someone)"
                " /AP << /N 6 0 R >> >>");
        // From the top it spans y 180 to 200, so its centre is (410,190), where the hover test
        // points. This note has both an author and contents, while the square has an author alone.
        pdf.add("<< /Type /Annot /Subtype /Text /Rect [400 592 420 612] /C [1 1 0] /F 4 /T (Ann Author)"
                " /Contents (Read this first) >>");
        // The line is 2 wide and runs 1 inside the box, so it paints the outermost 2 units on each
        // side and leaves the middle empty. The box is as large as the square's /Rect, so it is
        // drawn without scaling.
        pdf.add(ObjectPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]", "0 0 1 RG 2 w 1 1 198 198 re S"));
        QFile file(_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(pdf.bytes());
        return file.fileName();
    }
    // Removes the directory and the files in it when the test object is destroyed.
    QTemporaryDir _dir;
};

void TestAnnotationEditing::initTestCase()
{
    // The full engine is asked for before the check of what is available. A skip in this slot
    // skips the whole class, so a build without the engine, or a machine without mutool, reports
    // skipped tests and not failures.
    useEngineMode(EngineMode::Full);
    if (!facilities().full_engine)
        QSKIP("The MuPDF engine module is not built");
    if (QStandardPaths::findExecutable(QStringLiteral("mutool")).isEmpty())
        QSKIP("mutool is not installed");
}

void TestAnnotationEditing::toolDrawsItsStandardAnnotation_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("turns"); // the view's quarter turns
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("shown_color"); // as mutool shows it
    // Free text carries its colour in the default appearance string, as the operands of rg,
    // whereas the other kinds here have it in /C.
    QTest::addRow("free text") << "FreeText" << 0 << QColor(0, 0, 0) << "/DA (/Helv 12 Tf 0 0 0 rg)";
    QTest::addRow("freehand") << "Ink" << 0 << QColor(255, 0, 0) << "/C [ 1 0 0 ]";
    QTest::addRow("rectangle") << "Square" << 0 << QColor(0, 0, 255) << "/C [ 0 0 1 ]";
    QTest::addRow("ellipse") << "Circle" << 0 << QColor(0, 255, 0) << "/C [ 0 1 0 ]";
    // The turned rows expect the same page coordinates as the upright ones: the drag is given in
    // page points, and only the pixels it passes over change.
    QTest::addRow("rectangle on a view turned a quarter") << "Square" << 1 << QColor(0, 0, 255) << "/C [ 0 0 1 ]";
    QTest::addRow("freehand on a view turned upside down") << "Ink" << 2 << QColor(255, 0, 0) << "/C [ 1 0 0 ]";
}

// A drag with each tool makes the standard annotation where it was drawn
// on the page (at any turn of the view), in the tool's colour, with the
// Print flag, its author and date, kept in the saved file.
void TestAnnotationEditing::toolDrawsItsStandardAnnotation()
{
    QFETCH(QString, type);
    QFETCH(int, turns);
    QFETCH(QColor, color);
    QFETCH(QString, shown_color);
    Reader reader;
    QVERIFY(reader.open(textFile(type + QStringLiteral(".pdf"))));
    // Turning the view renders it again. Without the wait below, the drag could be aimed at the
    // layout from before the turn.
    reader.view.rotateBy(turns);
    QTRY_VERIFY(!reader.view.isRendering());
    PromptRecorder prompts;
    // One accepted answer is queued for all kinds, though free text is the one expected to ask.
    // The count of prompts further down catches a tool that asks when it should not.
    prompts.dialog_results << QDialog::Accepted;
    prompts.on_dialog = [](QDialog *dialog) {
        if (auto *input = qobject_cast<QInputDialog *>(dialog))
            input->setTextValue(QStringLiteral("Typed on the page"));
    };
    // The colour is set before the tool is started and used, so the shape drawn next has to take
    // it from the tool.
    reader.tool.setColorFor(type, color);
    reader.shapes.actionFor(type)->trigger();
    QCOMPARE(reader.shapes.activeType(), type);
    const QPointF from(150, 200), to(350, 300);
    reader.drag(from, to);
    // The tool stays on for the next shape.
    QCOMPARE(reader.shapes.activeType(), type);

    const QList<PdfAnnotation> annotations = reader.annotations();
    QCOMPARE(annotations.size(), 1);
    const PdfAnnotation &made = annotations.first();
    QCOMPARE(made.type, type);
    // Compares 8-bit channels. A colour that went through the fractions of a PDF need not equal
    // the QColor it came from bit for bit.
    QCOMPARE(made.color.rgb(), color.rgb());
    QVERIFY(made.printable);
    QVERIFY(reader.session.changes().hasUnsavedChanges());
    // A stroke is judged by its two ends, which also shows that its points run in the order they
    // were drawn. The other kinds are judged by their rectangle, here (150,200) with a size of 200
    // by 100.
    if (type == QLatin1String("Ink")) {
        QCOMPARE(made.ink_list.size(), 1);
        QVERIFY(made.ink_list.first().size() >= 2);
        QVERIFY2(near(made.ink_list.first().first(), from), qPrintable(describe(QRectF(made.ink_list.first().first(), QSizeF()))));
        QVERIFY(near(made.ink_list.first().last(), to));
    } else {
        QVERIFY2(near(made.rect, QRectF(from, to)), qPrintable(describe(made.rect)));
    }
    QCOMPARE(made.contents, type == QLatin1String("FreeText") ? QStringLiteral("Typed on the page") : QString());
    QCOMPARE(prompts.records.size(), type == QLatin1String("FreeText") ? 1 : 0);

    // The number of turns is part of the name because Square and Ink each appear in two rows.
    const QString saved = _dir.filePath(type + QString::number(turns) + QStringLiteral("-saved.pdf"));
    QVERIFY(reader.save(saved));
    // The id is used as the object number in the saved file, so these checks also depend on the
    // save keeping object numbers as they are.
    const QString shown = mutoolShow(saved, QString::number(made.id));
    // The line end makes the match exact, so a longer subtype that begins with the same letters
    // does not pass. The /F check below does the same: 4 is the Print flag alone, with no other
    // flag set.
    QVERIFY2(shown.contains(QStringLiteral("/Subtype /") + type + QLatin1Char('\n')), qPrintable(shown));
    QVERIFY2(shown.contains(shown_color), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("/F 4\n")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("/AP")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("/M (D:")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("/T (")), qPrintable(shown));
    if (type == QLatin1String("Ink"))
        QVERIFY2(shown.contains(QStringLiteral("/InkList [")), qPrintable(shown));
    if (type == QLatin1String("FreeText"))
        QVERIFY2(shown.contains(QStringLiteral("/Contents (Typed on the page)")), qPrintable(shown));
    // Upright on the page itself: 792 - 300 = 492 from the bottom.
    if (type == QLatin1String("Square"))
        QVERIFY2(shown.contains(QStringLiteral("/Rect [ 150 492 350 592 ]")), qPrintable(shown));
}

void TestAnnotationEditing::cancelledFreeTextAddsNothing()
{
    Reader reader;
    QVERIFY(reader.open(textFile(QStringLiteral("cancel.pdf"))));
    PromptRecorder prompts; // rejects
    reader.shapes.actionFor(QStringLiteral("FreeText"))->trigger();
    reader.drag(QPointF(150, 200), QPointF(350, 300));
    // Shows that the drag did reach the prompt. Without this, a drag that missed the page would
    // also leave no annotation, and the test would pass without cancelling anything.
    QCOMPARE(prompts.records.size(), 1);
    QVERIFY(reader.annotations().isEmpty());
    QVERIFY(!reader.session.changes().hasUnsavedChanges());
    // A click with the ink tool draws no stroke; Esc puts the tool away.
    reader.shapes.actionFor(QStringLiteral("Ink"))->trigger();
    QTest::mouseClick(pageArea(reader.view), Qt::LeftButton, Qt::NoModifier, reader.at(QPointF(200, 200)));
    QVERIFY(reader.annotations().isEmpty());
    QTest::keyClick(reader.view.graphicsView(), Qt::Key_Escape);
    QVERIFY(reader.shapes.activeType().isEmpty());
}

void TestAnnotationEditing::editsAreUndoable_data()
{
    // The second column names the branch that makes the edit and the one that checks it. A new
    // value needs both, as an unknown one would make no edit and be checked as a change of text.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("edit");
    QTest::addRow("move a rectangle by dragging it") << "Square" << "drag";
    QTest::addRow("move a freehand stroke") << "Ink" << "drag";
    QTest::addRow("move a highlight") << "Highlight" << "drag";
    QTest::addRow("resize by the bottom-right handle") << "Square" << "resize";
    QTest::addRow("resize an ellipse by its left side") << "Circle" << "resize-left";
    QTest::addRow("colour from the menu") << "Circle" << "colour";
    QTest::addRow("opacity from the menu") << "Square" << "opacity";
    QTest::addRow("free text's text") << "FreeText" << "text";
    QTest::addRow("note's text by a double click") << "Text" << "double-click";
    QTest::addRow("delete key") << "Ink" << "delete";
}

// Every edit shows in the document at once, Undo takes it back exactly and
// Redo makes it again.
void TestAnnotationEditing::editsAreUndoable()
{
    QFETCH(QString, type);
    QFETCH(QString, edit);
    Reader reader;
    QVERIFY(reader.open(textFile(QStringLiteral("edit.pdf"))));
    // Rectangle, quads and strokes are all filled in, so one setup serves each kind of annotation
    // in the table.
    PdfNewAnnotation made;
    made.type = type;
    made.color = QColor(255, 0, 0);
    made.rect = QRectF(200, 300, 150, 100);
    made.quads = {QRectF(200, 300, 150, 20)};
    made.strokes = {{QPointF(200, 300), QPointF(260, 350), QPointF(350, 330)}};
    made.contents = QStringLiteral("First words");
    QVERIFY(reader.tool.add(1, made));
    // Read back from the document and not taken from what was asked for, so later comparisons
    // start from what the engine really stored, such as the rectangle of a stroke or a note.
    const PdfAnnotation original = reader.annotations().first();
    // The point has to lie on the annotation for the click to select it. A stroke is hit at its
    // middle point; (230,310) lies inside both the rectangle, 200 to 350 by 300 to 400, and the
    // highlight's quad, which ends at y 320.
    const QPointF inside = type == QLatin1String("Ink") ? QPointF(260, 350)
                           : type == QLatin1String("Text") ? original.rect.center()
                                                            : QPointF(230, 310);

    PromptRecorder prompts;
    prompts.dialog_results << QDialog::Accepted;
    prompts.on_dialog = [](QDialog *dialog) {
        if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
            // The prompt has to start from the present text, so that the user edits it and does
            // not type it anew.
            QCOMPARE(input->textValue(), QStringLiteral("First words"));
            input->setTextValue(QStringLiteral("Second thoughts"));
        }
    };
    // A click selects it, with handles where it can be resized.
    QTest::mouseClick(pageArea(reader.view), Qt::LeftButton, Qt::NoModifier, reader.at(inside));
    QVERIFY(reader.editor.hasSelection());
    QCOMPARE(reader.editor.selected().id, original.id);

    const QPointF by(40, 30);
    if (edit == QLatin1String("drag")) {
        // The drag starts on the body of the selected annotation, away from the corners and sides,
        // so that it moves and does not resize: for the square from (230,310) to (270,340).
        reader.drag(inside, inside + by);
    } else if (edit == QLatin1String("resize")) {
        // Pulls the corner from about (350,400) to (390,430) while the top left stays, so the
        // square grows from 150 by 100 to 190 by 130.
        reader.drag(original.rect.bottomRight(), original.rect.bottomRight() + by);
    } else if (edit == QLatin1String("resize-left")) {
        // Takes the middle of the left side and pulls it 50 outwards, from about (200,350) to
        // (150,350). The right side has to stay, so the width goes from 150 to 200.
        reader.drag(QPointF(original.rect.left(), original.rect.center().y()),
                    QPointF(original.rect.left() - 50, original.rect.center().y()));
    } else if (edit == QLatin1String("colour") || edit == QLatin1String("opacity")) {
        QMenu menu;
        reader.editor.fillMenu(&menu);
        // Relies on the order of the menu: colours first, then opacity, each a submenu. The third
        // choice is taken in both, which for colours has to be the palette entry at index 2 that
        // the check looks up.
        QMenu *choices = menu.actions().at(edit == QLatin1String("colour") ? 0 : 1)->menu();
        QVERIFY(choices);
        choices->actions().at(2)->trigger(); // Blue; 50%
    } else if (edit == QLatin1String("text")) {
        QVERIFY(reader.editor.editSelectedContents());
    } else if (edit == QLatin1String("double-click")) {
        QTest::mouseDClick(pageArea(reader.view), Qt::LeftButton, Qt::NoModifier, reader.at(inside));
    } else if (edit == QLatin1String("delete")) {
        QTest::keyClick(reader.view.graphicsView(), Qt::Key_Delete);
    }

    // Used after the edit and again after the redo. A failing check inside a lambda leaves just
    // the lambda, which is why the test asks currentTestFailed() after calling it.
    const auto check_changed = [&] {
        const QList<PdfAnnotation> now = reader.annotations();
        if (edit == QLatin1String("delete")) {
            QVERIFY(now.isEmpty());
            return;
        }
        QCOMPARE(now.size(), 1);
        const PdfAnnotation &changed = now.first();
        if (edit == QLatin1String("drag")) {
            QVERIFY2(near(changed.rect, original.rect.translated(by), 3), qPrintable(describe(changed.rect)));
            for (int i = 0; i < original.quad_points.size(); ++i)
                QVERIFY(near(changed.quad_points.at(i), original.quad_points.at(i) + by));
            // value(0) gives an empty stroke when there is none, so for other kinds the loop does
            // not run and first() is not called on an empty list. The loop over quad points is
            // skipped in the same way.
            for (int i = 0; i < original.ink_list.value(0).size(); ++i)
                QVERIFY(near(changed.ink_list.first().at(i), original.ink_list.first().at(i) + by));
        } else if (edit == QLatin1String("resize")) {
            QVERIFY2(near(changed.rect, original.rect.adjusted(0, 0, by.x(), by.y())), qPrintable(describe(changed.rect)));
        } else if (edit == QLatin1String("resize-left")) {
            QVERIFY2(near(changed.rect, original.rect.adjusted(-50, 0, 0, 0)), qPrintable(describe(changed.rect)));
        } else if (edit == QLatin1String("colour")) {
            QCOMPARE(changed.color.rgb(), AnnotationTool::palette().at(2).color.rgb());
        } else if (edit == QLatin1String("opacity")) {
            QVERIFY(qAbs(changed.opacity - 0.5) < 0.01);
        } else {
            QCOMPARE(changed.contents, QStringLiteral("Second thoughts"));
        }
        // An edit of one property must leave the colour alone, so this is checked for all edits
        // but the change of colour itself.
        if (edit != QLatin1String("colour"))
            QCOMPARE(changed.color.rgb(), original.color.rgb());
    };
    // The rectangle has to be back within 0.5, closer than after a drag, because undo restores
    // stored values and goes through no mouse pixels. The id is left out, since undoing a delete
    // gives the annotation a new one.
    const auto check_original = [&] {
        const QList<PdfAnnotation> now = reader.annotations();
        QCOMPARE(now.size(), 1);
        const PdfAnnotation &back = now.first();
        QCOMPARE(back.type, original.type);
        QVERIFY2(near(back.rect, original.rect, 0.5), qPrintable(describe(back.rect)));
        QCOMPARE(back.color.rgb(), original.color.rgb());
        QVERIFY(qAbs(back.opacity - original.opacity) < 0.01);
        QCOMPARE(back.contents, original.contents);
        QCOMPARE(back.quad_points.size(), original.quad_points.size());
        QCOMPARE(back.ink_list.size(), original.ink_list.size());
    };
    check_changed();
    if (QTest::currentTestFailed())
        return;
    // One undo has to be enough, so an edit must count as a single step, even a drag made of four
    // moves. A second step would leave the annotation halfway, or remove it if it reached the add
    // from the setup.
    QVERIFY(reader.tool.undo());
    check_original();
    if (QTest::currentTestFailed())
        return;
    // After a delete this has to remove the annotation that the undo has just made again, under
    // its new number.
    QVERIFY(reader.tool.redo());
    check_changed();
}

// Undo of a delete makes the annotation again under a new number; the
// steps before it still reach it.
void TestAnnotationEditing::undoFollowsAnAnnotationMadeAgain()
{
    Reader reader;
    QVERIFY(reader.open(textFile(QStringLiteral("renumber.pdf"))));
    PdfNewAnnotation made;
    made.type = QStringLiteral("Square");
    made.rect = QRectF(200, 300, 100, 100);
    made.color = QColor(255, 0, 0);
    // Receives the number of the new annotation. The steps recorded below are add, move and
    // delete; the first two know the square by this number, which no longer fits once the delete
    // has been undone.
    int id = 0;
    QVERIFY(reader.tool.add(1, made, &id));
    QVERIFY(reader.editor.select(1, id));
    QVERIFY(reader.editor.moveSelectedBy(QPointF(50, 0)));
    // Selecting by the same id again shows that a move changes the annotation in place and does
    // not replace it.
    QVERIFY(reader.editor.select(1, id));
    QVERIFY(reader.editor.deleteSelected());
    QVERIFY(!reader.editor.hasSelection());
    QVERIFY(reader.annotations().isEmpty());
    QVERIFY(reader.tool.undo()); // made again, moved
    QCOMPARE(reader.annotations().size(), 1);
    QVERIFY(near(reader.annotations().first().rect, QRectF(250, 300, 100, 100)));
    QVERIFY(reader.tool.undo()); // moved back
    QVERIFY(near(reader.annotations().first().rect, QRectF(200, 300, 100, 100)));
    QVERIFY(reader.tool.undo()); // gone
    QVERIFY(reader.annotations().isEmpty());
    // The first redo adds the square again, and the second has to move that one by 50, from x 200
    // to 250, though the move was recorded for an earlier number.
    QVERIFY(reader.tool.redo());
    QVERIFY(reader.tool.redo());
    QVERIFY(near(reader.annotations().first().rect, QRectF(250, 300, 100, 100)));
}

// Annotations the file had are selected, moved and deleted as any other.
void TestAnnotationEditing::fileAnnotationsEditTheSame()
{
    Reader reader;
    QVERIFY(reader.open(annotatedFile(QStringLiteral("existing.pdf"))));
    // (150,150) is well inside the blue square, where its appearance paints nothing. The click has
    // to select it all the same, so the whole rectangle counts and not just the border.
    QTest::mouseClick(pageArea(reader.view), Qt::LeftButton, Qt::NoModifier, reader.at(QPointF(150, 150)));
    QVERIFY(reader.editor.hasSelection());
    QCOMPARE(reader.editor.selected().id, 4);
    // Moves by (20,40), so the square goes from (100,100) to (120,140) with its size kept. Colour
    // and author came with the file and have to survive the move.
    reader.drag(QPointF(150, 150), QPointF(170, 190));
    QList<PdfAnnotation> now = reader.annotations();
    QCOMPARE(now.size(), 2);
    QVERIFY2(near(now.first().rect, QRectF(120, 140, 200, 200)), qPrintable(describe(now.first().rect)));
    QCOMPARE(now.first().color.rgb(), QColor(0, 0, 255).rgb());
    QCOMPARE(now.first().author, QStringLiteral("Someone"));

    QTest::keyClick(reader.view.graphicsView(), Qt::Key_Delete);
    QCOMPARE(reader.annotations().size(), 1);
    QCOMPARE(reader.annotations().first().type, QStringLiteral("Text"));
    // The first undo brings the deleted square back at its moved place; the second takes back the
    // move, which puts it at (100,100) again.
    QVERIFY(reader.tool.undo());
    QCOMPARE(reader.annotations().size(), 2);
    QVERIFY(reader.tool.undo());
    // Made again, it comes last.
    now = reader.annotations();
    QCOMPARE(now.last().type, QStringLiteral("Square"));
    QVERIFY2(near(now.last().rect, QRectF(100, 100, 200, 200)), qPrintable(describe(now.last().rect)));

    const QString saved = _dir.filePath(QStringLiteral("existing-saved.pdf"));
    QVERIFY(reader.save(saved));
    QVERIFY(mutoolShow(saved, QString::number(now.last().id)).contains(QStringLiteral("/Subtype /Square")));
}

// A press off every annotation is the page's: it selects text as before
// and lets go of the selected annotation.
void TestAnnotationEditing::clickOffAnnotationsKeepsTextSelection()
{
    Reader reader;
    QVERIFY(reader.open(textFile(QStringLiteral("select.pdf"))));
    PdfNewAnnotation made;
    made.type = QStringLiteral("Square");
    made.rect = QRectF(300, 400, 100, 100);
    int id = 0;
    QVERIFY(reader.tool.add(1, made, &id));
    QVERIFY(reader.editor.select(1, id));
    QWidget *area = pageArea(reader.view);
    // The text of the page has to be with the overlay before the drag starts, or there would be
    // nothing to select. Moving the pointer over the text first and waiting for textPage() ensures
    // this.
    QTest::mouseMove(area, reader.at(QPointF(TEXT_LEFT + 5, TEXT_TOP - 8)));
    QTRY_COMPARE(reader.overlay.textPage(), 1);
    reader.drag(QPointF(TEXT_LEFT + 2, TEXT_TOP - 8), QPointF(TEXT_LEFT + 5 * TEXT_ADVANCE, TEXT_TOP - 8));
    QVERIFY(!reader.editor.hasSelection());
    QTRY_VERIFY(reader.overlay.hasSelection());
    QCOMPARE(reader.annotations().first().rect, reader.annotations().first().rect);
    // The drag over the text must not have carried the square along, although it was selected when
    // the button went down.
    QVERIFY(near(reader.annotations().first().rect, made.rect));
}

void TestAnnotationEditing::noteShowsItsTextAndAuthorOnHover()
{
    Reader reader;
    QVERIFY(reader.open(annotatedFile(QStringLiteral("hover.pdf"))));
    QWidget *area = pageArea(reader.view);
    area->activateWindow();
    const QPoint over_note = reader.at(QPointF(410, 190));
    // The event is built and sent by hand, so the test does not depend on the delay before Qt
    // shows a tool tip or on the real pointer.
    QHelpEvent event(QEvent::ToolTip, over_note, area->mapToGlobal(over_note));
    QApplication::sendEvent(area, &event);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Ann Author\nRead this first"));
    // Nothing to say over an annotation without text.
    QToolTip::hideText();
    // The first annotation is the blue square, which has an author but no contents. An author
    // alone must not bring up a tool tip.
    QCOMPARE(AnnotationEditor::toolTipText(reader.annotations().first()), QString());
}

// The toolbar has every tool, each with its palette; a colour picked there
// is the one the next annotation of that kind takes.
void TestAnnotationEditing::toolbarShowsEveryToolWithItsColours()
{
    Reader reader;
    QVERIFY(reader.open(textFile(QStringLiteral("toolbar.pdf"))));
    QMainWindow window;
    AnnotationToolbar toolbar(&window);
    toolbar.setTools(&reader.tool, &reader.shapes);
    QCOMPARE(toolbar.showAction()->text(), QStringLiteral("&Annotation Toolbar"));
    QCOMPARE(toolbar.showAction()->shortcut(), QKeySequence(Qt::Key_F6));
    QStringList texts;
    for (const QString &type : AnnotationToolbar::types()) {
        QToolButton *button = toolbar.buttonFor(type);
        QVERIFY2(button, qPrintable(type));
        texts << button->text();
        QVERIFY(button->menu());
        // The menu may hold more entries than the palette, so this sets a lower bound. The palette
        // colours have to come first, as the test picks one by its index further down.
        QVERIFY(button->menu()->actions().size() >= AnnotationTool::palette().size());
        // Yellow for marks and notes; the first colour is checked.
        if (!AnnotationShapeTool::types().contains(type))
            QCOMPARE(reader.tool.colorFor(type), AnnotationTool::palette().first().color);
    }
    // Fixes the labels and also the order of the buttons, because the texts were gathered in the
    // order of types().
    QCOMPARE(texts, (QStringList{"Highlight", "Underline", "Strike Out", "Note", "Free Text", "Freehand",
                                 "Rectangle", "Ellipse"}));
    // Without a text selection the markups wait; the other tools can start.
    QVERIFY(!toolbar.buttonFor(QStringLiteral("Highlight"))->defaultAction()->isEnabled());
    QVERIFY(toolbar.buttonFor(QStringLiteral("Square"))->defaultAction()->isEnabled());

    QToolButton *ellipse = toolbar.buttonFor(QStringLiteral("Circle"));
    ellipse->menu()->actions().at(1)->trigger(); // Green
    QCOMPARE(reader.tool.colorFor(QStringLiteral("Circle")), AnnotationTool::palette().at(1).color);
    // Colours are kept for each kind by itself: picking green for ellipses must leave rectangles
    // with their own starting colour, the palette entry at index 4.
    QCOMPARE(reader.tool.colorFor(QStringLiteral("Square")), AnnotationTool::palette().at(4).color);
    ellipse->defaultAction()->trigger();
    reader.drag(QPointF(150, 200), QPointF(250, 300));
    QCOMPARE(reader.annotations().first().color.rgb(), AnnotationTool::palette().at(1).color.rgb());
    // One tool at a time, the Note tool among them.
    reader.tool.noteAction()->trigger();
    QVERIFY(reader.shapes.activeType().isEmpty());
}

void TestAnnotationEditing::printAnnotationsOption_data()
{
    QTest::addColumn<bool>("to_file"); // a PDF file, or rasters as for a printer
    QTest::addColumn<bool>("annotations");
    QTest::addRow("into a PDF file, with annotations") << true << true;
    QTest::addRow("into a PDF file, without") << true << false;
    QTest::addRow("rasters, with annotations") << false << true;
    QTest::addRow("rasters, without") << false << false;
}

// "Print annotations" off leaves the annotations off the printed pages,
// the saved ones of the file and those not saved yet alike.
void TestAnnotationEditing::printAnnotationsOption()
{
    QFETCH(bool, to_file);
    QFETCH(bool, annotations);
    Reader reader;
    QVERIFY(reader.open(annotatedFile(QStringLiteral("print.pdf"))));
    // Added but never saved, so it exists just as a change in the session. Together with the blue
    // square from the file it covers both sources of annotations.
    PdfNewAnnotation made;
    made.type = QStringLiteral("Square");
    made.color = QColor(255, 0, 0);
    made.rect = QRectF(350, 400, 150, 150);
    QVERIFY(reader.tool.add(1, made));
    PagePrinter printer(reader.session, &reader.view);
    QVERIFY(printer.prints_annotations());
    printer.set_print_annotations(annotations);

    if (to_file) {
        std::unique_ptr<QPrinter> target = PagePrinter::make_printer();
        // The flag is formatted as a number, so the two rows write printed-1.pdf and
        // printed-0.pdf.
        const QString printed = _dir.filePath(QStringLiteral("printed-%1.pdf").arg(annotations));
        target->setOutputFormat(QPrinter::PdfFormat);
        target->setOutputFileName(printed);
        QString error;
        QCOMPARE(printer.print_pages(target.get(), &error), PagePrinter::Outcome::Printed);
        const QString trace = mutoolTrace(printed);
        QVERIFY(!trace.isEmpty());
        // The file's blue square and the new red one.
        QCOMPARE(trace.contains(QStringLiteral("color=\"0 0 1\"")), annotations);
        // Comparing with the option itself covers both rows: the colour must be there when it is
        // on and missing when it is off. The page has no content of its own, so blue and red can
        // come from nothing but the two squares.
        QCOMPARE(trace.contains(QStringLiteral("color=\"1 0 0\"")), annotations);
        return;
    }
    // The raster job as the print of a printer drives it.
    const std::shared_ptr<const DocumentSource> source = reader.session.sourceWithChanges(reader.session.source());
    QVERIFY(source);
    // A scale of 1 gives one pixel for each point. The image is then 612 by 792, and page points
    // can be used directly as pixel positions below.
    PageRasterJob job(source, {1}, [](const QSizeF &) { return 1.0; });
    job.setAnnotationsDrawn(annotations);
    QImage page;
    QVERIFY(job.run([&](const QImage &image, int) {
        page = image;
        return true;
    }));
    QCOMPARE(page.size(), QSize(612, 792));
    // Inside the blue square's border, and the red one's.
    const QColor blue_edge = page.pixelColor(100, 200);
    // Both samples lie on a left border, halfway down: the blue square spans y 100 to 300 from x
    // 100, and the red one y 400 to 550 from x 350.
    const QColor red_edge = page.pixelColor(350, 450);
    // White paper has full blue as well, so the low red is what tells the border from an empty
    // page. The limits leave room for smoothed edges.
    QCOMPARE(blue_edge.blue() > 200 && blue_edge.red() < 80, annotations);
    QCOMPARE(red_edge.red() > 200 && red_edge.blue() < 80, annotations);
}

// The print dialog has "Print annotations", on; cleared, the print leaves
// the annotations out.
void TestAnnotationEditing::printDialogOffersTheOption()
{
    Reader reader;
    QVERIFY(reader.open(annotatedFile(QStringLiteral("dialog.pdf"))));
    const QString printed = _dir.filePath(QStringLiteral("from-dialog.pdf"));
    PromptRecorder prompts;
    prompts.dialog_results << QDialog::Accepted;
    // Starts as false, so the test also fails if no dialog comes up or the option is not found.
    bool offered = false;
    prompts.on_dialog = [&](QDialog *dialog) {
        auto *print = qobject_cast<QPrintDialog *>(dialog);
        QVERIFY(print);
        auto *option = dialog->findChild<QCheckBox *>(QStringLiteral("print_annotations"));
        QVERIFY(option);
        QCOMPARE(option->text(), QStringLiteral("Print annotations"));
        // The state is read before it is cleared; the other way round, the starting value would be
        // lost.
        offered = option->isChecked();
        option->setChecked(false);
        // Sends the accepted print into a file, so that no real printer is needed and the result
        // can be examined.
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(printed);
    };
    PagePrinter printer(reader.session, &reader.view);
    printer.print_document();
    QVERIFY(offered);
    // The choice made in the dialog has to be carried back to the printer object.
    QVERIFY(!printer.prints_annotations());
    QVERIFY(QFile::exists(printed));
    const QString trace = mutoolTrace(printed);
    QVERIFY(!trace.isEmpty());
    QVERIFY(!trace.contains(QStringLiteral("color=\"0 0 1\"")));
}

// Provides main(), which builds the application and runs the tests. The .moc file has to be
// included after it because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(TestAnnotationEditing)
#include "tst_annotation_editing.moc"
