// The sidebar's list of every annotation: what it shows of each, the type
// filter, going to one, and following annotations added and removed.
#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"
#include "support/TextPdfFixtures.h"

#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "navigation/AnnotationListModel.h"
#include "navigation/AnnotationListPanel.h"
#include "navigation/NavigationSidebar.h"
#include "navigation/ReaderLists.h"
#include "navigation/ReaderNavigation.h"
#include "tools/AnnotationTool.h"
#include "view/PDFView.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using Rows = QStringList; // "page type author: text" per row, in order

// The tests share one annotated PDF, written once by initTestCase(), and read it through a window
// of their own. A test calls open() to get the panel after its first reading is done, then
// compares the panel's model through rows(). Changes made in a window are not saved, so the file
// stays the same for the next test.
class TestAnnotationList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void entryText_data();
    void entryText();
    void listsEveryAnnotation();
    void filtersAndGoes();
    void followsChanges();

private:
    // Returns null when the window, the file or the list did not come up in time, so callers check
    // the result before using it.
    AnnotationListPanel *open(TarvikPDFReader &window);
    static Rows rows(const QAbstractItemModel *model);

    QTemporaryDir _dir;
    // The annotated file inside _dir. It is set at the end of initTestCase() and read by open().
    QString _path;
};

namespace {
// Thirteen words, one more than the list shows, so the last word must give way to an ellipsis.
const QString LONG_NOTE = QStringLiteral(
    "Check this number against the appendix table before the final print run please");

// Unites the character boxes of the first place where the words occur. The boxes are indexed like
// the text, so a match at 11 of length 12 takes boxes 11 to 22. Words that are not found give a
// null rectangle.
QRectF textRect(const PdfPageText &text, const QString &words)
{
    const qsizetype at = text.text.indexOf(words);
    QRectF rect;
    // With no match, at is -1, and the check on it keeps the loop from asking for box -1.
    for (qsizetype i = at; at >= 0 && i < at + words.size(); ++i)
        rect |= text.boxes.at(i).rect();
    return rect;
}
} // namespace

void TestAnnotationList::initTestCase()
{
    // Sends the standard writable locations to test folders, away from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    // The mode has to be chosen before the facilities are asked for their engine.
    useEngineMode(EngineMode::Full);
    PdfEngine *engine = facilities().full_engine;
    if (!engine)
        QSKIP("Engine modules are not built");

    // Four annotations of four types on pages 1 and 3 of three, written by
    // the engine as any other reader would.
    TextFixture fixture;
    // The second page gets no annotation, so the list has a gap in its page numbers, and
    // followsChanges() can later put one between the others.
    fixture.pages = {{QStringLiteral("alpha beta gamma"), QStringLiteral("the marked words here")},
                     {QStringLiteral("nothing marked")},
                     {QStringLiteral("third page")}};
    const QString plain = writeBytes(_dir.filePath(QStringLiteral("plain.pdf")), makeTextPdf(fixture));
    QString error;
    std::unique_ptr<PdfEngineDocument> document = engine->open(plain, &error);
    QVERIFY2(document, qPrintable(error));
    PdfPageText text;
    // The highlight is placed from the laid out text, so its quad covers exactly the words
    // expected in the list.
    QVERIFY(document->pageTextLayout(0, &text, &error));

    PdfNewAnnotation highlight;
    highlight.type = QStringLiteral("Highlight");
    // No contents are set here: the list has to fall back on the marked text.
    highlight.quads = {textRect(text, QStringLiteral("marked words"))};
    highlight.author = QStringLiteral("Alice");
    PdfNewAnnotation note;
    note.type = QStringLiteral("Text");
    note.rect = QRectF(400, 300, 20, 20);
    note.contents = LONG_NOTE;
    note.author = QStringLiteral("Alice");
    PdfNewAnnotation square;
    square.type = QStringLiteral("Square");
    square.rect = QRectF(100, 400, 200, 100);
    square.color = QColor(255, 0, 0);
    square.author = QStringLiteral("Bob");
    PdfNewAnnotation ink;
    ink.type = QStringLiteral("Ink");
    ink.strokes = {{QPointF(100, 600), QPointF(150, 650), QPointF(200, 600)}};
    ink.color = QColor(0, 0, 255);
    ink.author = QStringLiteral("Dan");
    int id = 0;
    // The engine counts pages from 0, so pages 0 and 2 here are the list's pages 1 and 3.
    QVERIFY2(document->addAnnotation(0, highlight, &id, &error), qPrintable(error));
    QVERIFY2(document->addAnnotation(0, note, &id, &error), qPrintable(error));
    QVERIFY2(document->addAnnotation(2, square, &id, &error), qPrintable(error));
    QVERIFY2(document->addAnnotation(2, ink, &id, &error), qPrintable(error));
    _path = _dir.filePath(QStringLiteral("annotated.pdf"));
    PdfSaveOptions options;
    // Writes the file anew instead of appending the annotations to the bytes of plain.pdf.
    options.incremental = false;
    QVERIFY2(document->saveTo(_path, options, &error), qPrintable(error));
}

// Opens the shared file in the given window, shows the annotation list and waits until it has been
// read.
AnnotationListPanel *TestAnnotationList::open(TarvikPDFReader &window)
{
    // Settings kept by an earlier window would otherwise carry over into this one. They are
    // cleared before the window is shown and the file loaded.
    QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")).clear();
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        return nullptr;
    window.load_pdf_file(_path);
    if (!window.is_pdf_loaded)
        return nullptr;
    window.lists->show_annotations();
    AnnotationListPanel *panel = window.lists->annotations();
    // The list is read while the event loop runs, so comparing rows before this wait could meet a
    // half filled model.
    if (!QTest::qWaitFor([panel] { return !panel->isReading(); }, 10000))
        return nullptr;
    return panel;
}

// Turns what the model holds at this moment into strings, so a whole list can be compared at once.
// An annotation without a text ends in a colon and a blank.
Rows TestAnnotationList::rows(const QAbstractItemModel *model)
{
    Rows rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // The three strings go in with one arg() call, so a percent sign followed by a digit
        // inside an author or text is not taken for another placeholder.
        rows << QStringLiteral("%1 %2 %3: %4")
                    .arg(index.data(AnnotationListModel::PageRole).toInt())
                    .arg(index.data(AnnotationListModel::TypeNameRole).toString(),
                         index.data(AnnotationListModel::AuthorRole).toString(),
                         index.data(AnnotationListModel::TextRole).toString());
    }
    return rows;
}

void TestAnnotationList::entryText_data()
{
    QTest::addColumn<QString>("contents");
    QTest::addColumn<QString>("shown");

    // Blanks at both ends go, and the line break inside becomes one blank.
    QTest::newRow("short, on one line") << QStringLiteral("  two\nlines ") << QStringLiteral("two lines");
    QTest::newRow("first twelve words") << LONG_NOTE
                                        << QStringLiteral("Check this number against the appendix table before "
                                                          "the final print run\u2026");
    // A single word has no word boundary to cut at, so the length limit applies: MAX_TEXT - 1
    // characters and the ellipsis make MAX_TEXT in all.
    QTest::newRow("a hundred thousand characters in one word")
        << QString(100000, QLatin1Char('x')) << QString(AnnotationListEntry::MAX_TEXT - 1, QLatin1Char('x')) + QChar(0x2026);
    // Nothing in, nothing out: no ellipsis stands for an empty text.
    QTest::newRow("empty") << QString() << QString();
}

void TestAnnotationList::entryText()
{
    QFETCH(QString, contents);
    QFETCH(QString, shown);
    QCOMPARE(AnnotationListEntry::firstWords(contents), shown);
}

void TestAnnotationList::listsEveryAnnotation()
{
    PromptRecorder prompts;
    TarvikPDFReader window;
    AnnotationListPanel *panel = open(window);
    QVERIFY(panel);
    QTabWidget *tabs = window.navigation->sidebar()->tabs();
    QCOMPARE(tabs->tabText(tabs->indexOf(panel)), QStringLiteral("Annotations"));

    // By page; a markup without a text shows the text it marks.
    const QAbstractItemModel *shown = panel->list_view->model();
    // The rows carry the names shown to the user, so Square reads as Rectangle and Ink as
    // Freehand. Those two have neither a text nor marked words, and their text stays empty.
    QCOMPARE(rows(shown), (Rows{QStringLiteral("1 Highlight Alice: marked words"),
                                QStringLiteral("1 Note Alice: Check this number against the appendix table "
                                               "before the final print run\u2026"),
                                QStringLiteral("3 Rectangle Bob: "), QStringLiteral("3 Freehand Dan: ")}));
    // Rows 2 and 3 are the square and the ink of page 3, with the colours they were created with.
    QCOMPARE(shown->index(2, 0).data(AnnotationListModel::ColorRole).value<QColor>(), QColor(255, 0, 0));
    QCOMPARE(shown->index(3, 0).data(AnnotationListModel::ColorRole).value<QColor>(), QColor(0, 0, 255));
    // The display text puts the page, type and author on its first line and the annotation's text
    // on the second.
    QCOMPARE(shown->index(0, 0).data().toString(),
             QStringLiteral("Page 1 \u00b7 Highlight \u00b7 Alice\nmarked words"));
    QCOMPARE(panel->status_label->text(), QStringLiteral("4 annotations"));
    QCOMPARE(prompts.records.size(), 0);
}

void TestAnnotationList::filtersAndGoes()
{
    PromptRecorder prompts;
    TarvikPDFReader window;
    AnnotationListPanel *panel = open(window);
    QVERIFY(panel);
    QStringList types;
    for (int i = 0; i < panel->type_filter->count(); ++i)
        types << panel->type_filter->itemText(i);
    // The choice of all types comes first, then the types found in the file in alphabetical order.
    QCOMPARE(types, (QStringList{QStringLiteral("All types"), QStringLiteral("Freehand"),
                                 QStringLiteral("Highlight"), QStringLiteral("Note"), QStringLiteral("Rectangle")}));

    panel->type_filter->setCurrentText(QStringLiteral("Rectangle"));
    const QAbstractItemModel *shown = panel->list_view->model();
    QCOMPARE(rows(shown), (Rows{QStringLiteral("3 Rectangle Bob: ")}));
    // A click goes to the annotation's page.
    QCOMPARE(window.pdf_view->currentPage(), 1);
    // Row 0 is counted in the filtered list, where the rectangle is the one row left, not in the
    // full list.
    QTest::mouseClick(panel->list_view->viewport(), Qt::LeftButton, {},
                      panel->list_view->visualRect(shown->index(0, 0)).center());
    QTRY_COMPARE(window.pdf_view->currentPage(), 3);

    panel->type_filter->setCurrentText(QStringLiteral("All types"));
    QCOMPARE(shown->rowCount(), 4);
    // The arrow keys go from one to the next.
    QTest::mouseClick(panel->list_view->viewport(), Qt::LeftButton, {},
                      panel->list_view->visualRect(shown->index(1, 0)).center());
    QTRY_COMPARE(window.pdf_view->currentPage(), 1);
    panel->list_view->setFocus();
    QTest::keyClick(panel->list_view, Qt::Key_Down);
    QTRY_COMPARE(window.pdf_view->currentPage(), 3);
    QCOMPARE(prompts.records.size(), 0);
}

void TestAnnotationList::followsChanges()
{
    PromptRecorder prompts;
    TarvikPDFReader window;
    AnnotationListPanel *panel = open(window);
    QVERIFY(panel);
    const QAbstractItemModel *shown = panel->list_view->model();

    PdfNewAnnotation circle;
    circle.type = QStringLiteral("Circle");
    circle.rect = QRectF(100, 100, 50, 50);
    circle.author = QStringLiteral("Carol");
    circle.contents = QStringLiteral("round");
    QString error;
    // The tool counts pages from 1, unlike the engine: this is the middle page, which had no
    // annotation.
    QVERIFY2(window.annotation_tool->add(2, circle, nullptr, &error), qPrintable(error));
    QTRY_COMPARE(shown->rowCount(), 5);
    // The new row goes in by page, after the two of page 1 and before those of page 3, not at the
    // end.
    QCOMPARE(rows(shown).at(2), QStringLiteral("2 Ellipse Carol: round"));
    // Above 0 means found and not in the place of "All types"; a missing entry gives -1.
    QTRY_COMPARE(panel->type_filter->findText(QStringLiteral("Ellipse")) > 0, true);

    // Row 0 is the highlight. Its id has to be read before the removal, because the row goes with
    // it.
    const int highlight = shown->index(0, 0).data(AnnotationListModel::IdRole).toInt();
    QVERIFY(highlight > 0);
    QVERIFY2(window.annotation_tool->remove(1, highlight, &error), qPrintable(error));
    QTRY_COMPARE(shown->rowCount(), 4);
    QCOMPARE(rows(shown).first(), QStringLiteral("1 Note Alice: Check this number against the appendix table "
                                                 "before the final print run\u2026"));
    // Undo brings it back, with the text it marks.
    QVERIFY(window.annotation_tool->undo());
    QTRY_COMPARE(shown->rowCount(), 5);
    QVERIFY(rows(shown).contains(QStringLiteral("1 Highlight Alice: marked words")));

    // Closing the document empties the list.
    prompts.buttons << QMessageBox::Discard; // "Save changes to annotated.pdf before closing?"
    window.close_current_file();
    QVERIFY(!window.is_pdf_loaded);
    // Compared without waiting: the list has to be empty by the time the close returns.
    QCOMPARE(shown->rowCount(), 0);
}

QTEST_MAIN(TestAnnotationList)
#include "tst_annotation_list.moc"
