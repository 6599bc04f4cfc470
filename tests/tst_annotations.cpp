/*
 * Checks the engine's annotations on the level of the PDF file, without a window. A typical test
 * writes a small PDF, opens it, adds or deletes annotations, saves, and opens the result again, so
 * that what is compared has gone through the file and not just through memory. Around that path it
 * checks the saved bytes, encryption, the drawn page, damaged entries and very large input. Where
 * the engine should not be its own judge, the mutool program prints the saved object. Pages and
 * ids follow the engine: pages count from 0, and an annotation's id is the number of its object in
 * the file.
 */
#include "support/PdfFixtures.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "core/PdfEngine.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Has to run before QTEST_MAIN creates the application, which reads this variable to choose its
// platform; the initialiser of a global does.
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// Selects the full mode on each call and returns its engine, or null if the module is not built.
// initTestCase() skips the tests in that case, so they use the result without checking it.
PdfEngine *fullEngine()
{
    useEngineMode(EngineMode::Full);
    return facilities().full_engine;
}

// A one-page PDF (612 x 792) whose page carries `annots` (the text of its
// /Annots array) and `extra` objects numbered from 4 on.
QByteArray pdfWithAnnotations(const QByteArray &annots, const QList<QByteArray> &extra)
{
    // The first three objects are fixed, and the order matters: an object's number is its place in
    // this list plus one, and the references between them rely on it.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + annots + " >>",
    };
    // Follow the fixed three, so the first extra object becomes number 4.
    objects += extra;
    QByteArray out = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is noted before the object is written, since the cross-reference table must
        // point at its first byte. Object 1 starts at 9, right after the nine bytes of the header
        // line.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // One more entry than there are objects, because entry 0 is the head of the free list.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Entries have a fixed length of 20 bytes, so the offset is padded to ten digits and a blank
    // stands before the line break. Offset 9 is written as 0000000009.
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// The whole file, or an empty array if it cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns what mutool prints about one object of the file, or an empty string if the program did
// not start. The callers search the text, so an empty one fails their checks.
QString mutoolShow(const QString &path, const QString &what, const QString &password = {})
{
    QProcess mutool;
    QStringList arguments{QStringLiteral("show")};
    if (!password.isEmpty())
        arguments << QStringLiteral("-p") << password;
    arguments << path << what;
    mutool.start(QStringLiteral("mutool"), arguments);
    mutool.waitForFinished(30000);
    return QString::fromLatin1(mutool.readAllStandardOutput());
}
} // namespace

// Each test writes its own files into the shared folder under names of their own, so the tests do
// not depend on each other or on their order.
class TestAnnotations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void createdAnnotationsReadBack_data();
    void createdAnnotationsReadBack();
    void incrementalSaveKeepsTheOriginal();
    void compactSaveRewritesTheFile();
    void deleteTakesTheAnnotationOut();
    void annotationsChangeTheRaster();
    void encryptedFileStaysEncrypted();
    void memoryCopyCarriesTheChanges_data();
    void memoryCopyCarriesTheChanges();
    void damagedAnnotationsAreListed();
    void manyAnnotationsAndLongNotes();

private:
    QString path(const QString &name) const { return _dir.filePath(name); }
    QTemporaryDir _dir;
};

void TestAnnotations::initTestCase()
{
    QVERIFY(_dir.isValid());
    if (!fullEngine())
        QSKIP("The MuPDF engine module is not built");
    // The read back test needs mutool as a second opinion on the saved file. Without it the whole
    // class is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("mutool")).isEmpty())
        QSKIP("mutool is not installed");
}

void TestAnnotations::createdAnnotationsReadBack_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("contents");
    QTest::addRow("highlight") << "Highlight" << QColor(255, 255, 0) << QString();
    QTest::addRow("underline") << "Underline" << QColor(0, 128, 255) << QString();
    QTest::addRow("strike out") << "StrikeOut" << QColor(255, 0, 0) << QString();
    // Contains characters beyond ASCII, so the text has to survive its encoding in the file and
    // the way back.
    QTest::addRow("note") << "Text" << QColor(255, 255, 0) << QString::fromUtf8("Check this \xe2\x80\x93 caf\xc3\xa9");
    QTest::addRow("rectangle") << "Square" << QColor(0, 0, 255) << QString();
    QTest::addRow("ellipse") << "Circle" << QColor(0, 255, 0) << QString();
    QTest::addRow("free text") << "FreeText" << QColor(0, 0, 0) << QStringLiteral("Typed on the page");
    QTest::addRow("ink") << "Ink" << QColor(255, 0, 255) << QString();
}

// Each kind is written into the file as the standard annotation, with its
// appearance, author, date and Print flag, for every other reader to show.
void TestAnnotations::createdAnnotationsReadBack()
{
    QFETCH(QString, type);
    QFETCH(QColor, color);
    QFETCH(QString, contents);
    const QString original = writePdf(path(type + QStringLiteral(".pdf")));
    QString error;
    auto document = fullEngine()->open(original, &error);
    QVERIFY2(document, qPrintable(error));

    PdfNewAnnotation annotation;
    annotation.type = type;
    annotation.color = color;
    annotation.contents = contents;
    annotation.author = QStringLiteral("Tester");
    // Quads, rectangle and strokes are all filled in for each type, and the engine takes those
    // that belong to it: the quads for the text markups, the strokes for ink. The same test body
    // can so serve all rows.
    annotation.quads = {QRectF(72, 80, 200, 20), QRectF(72, 104, 120, 20)};
    annotation.rect = QRectF(100, 300, 150, 80);
    annotation.strokes = {{QPointF(100, 400), QPointF(150, 420), QPointF(200, 400)}};
    int id = 0;
    QVERIFY2(document->addAnnotation(0, annotation, &id, &error), qPrintable(error));
    QVERIFY(id > 0);

    const QString saved = path(type + QStringLiteral("-saved.pdf"));
    // The default options make an incremental save, as the test of the original bytes below shows.
    QVERIFY2(document->saveTo(saved, PdfSaveOptions{}, &error), qPrintable(error));
    // Opened anew from disk, so the comparisons see the saved file and not the state of the first
    // document.
    auto reread = fullEngine()->open(saved, &error);
    QVERIFY2(reread, qPrintable(error));
    QList<PdfAnnotation> annotations;
    QVERIFY2(reread->pageAnnotations(0, &annotations, &error), qPrintable(error));
    QCOMPARE(annotations.size(), 1);
    const PdfAnnotation &read = annotations.first();
    QCOMPARE(read.type, type);
    // The id given by the add still names the same annotation after saving and opening again.
    QCOMPARE(read.id, id);
    QVERIFY(read.printable);
    QCOMPARE(read.author, QStringLiteral("Tester"));
    QCOMPARE(read.contents, contents);
    if (type != QLatin1String("FreeText")) // its colour is the text's, in /DA
        QCOMPARE(read.color.rgb(), color.rgb());
    QVERIFY(!read.rect.isEmpty());
    if (type == QLatin1String("Highlight") || type == QLatin1String("Underline") || type == QLatin1String("StrikeOut")) {
        // Two quads of four corners each.
        QCOMPARE(read.quad_points.size(), 8);
        // The first corner is the top left of the first quad and the fourth its bottom right, 72 +
        // 200 and 80 + 20. The y axis points down, as on the screen.
        QCOMPARE(read.quad_points.at(0), QPointF(72, 80));
        QCOMPARE(read.quad_points.at(3), QPointF(272, 100));
        // The bounds take in both lines: from 80 to 104 + 20 = 124 makes a height of 44.
        QVERIFY(read.rect.contains(QRectF(72, 80, 200, 44)));
    } else if (type != QLatin1String("Ink")) {
        // An overlap is enough here, since a type may get another size than the one asked for. Ink
        // is left out because its place comes from its strokes, which lie below this rectangle.
        QVERIFY(read.rect.intersects(annotation.rect));
    }

    const QString shown = mutoolShow(saved, QString::number(id));
    // The line break after the type makes sure that the whole name is matched and not just its
    // beginning.
    QVERIFY2(shown.contains(QStringLiteral("/Subtype /") + type + QLatin1Char('\n')), qPrintable(shown));
    // The value 4 is the Print flag alone. Without it a reader would show the annotation but leave
    // it off the paper.
    QVERIFY2(shown.contains(QStringLiteral("/F 4\n")), qPrintable(shown));
    // With an appearance stream in the file, other readers can draw the annotation without making
    // up a look of their own.
    QVERIFY2(shown.contains(QStringLiteral("/AP")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("/M (D:")), qPrintable(shown));
}

// An incremental save leaves every byte of the original where it was and
// adds only the annotation's objects.
void TestAnnotations::incrementalSaveKeepsTheOriginal()
{
    FixtureOptions options;
    // Three pages, so the two changes below can go to different ones.
    options.pages = 3;
    const QString original = writePdf(path(QStringLiteral("incremental.pdf")), options);
    const QByteArray before = readAll(original);
    QString error;
    auto document = fullEngine()->open(original, &error);
    QVERIFY(document);
    PdfNewAnnotation highlight;
    highlight.type = QStringLiteral("Highlight");
    highlight.quads = {QRectF(72, 80, 200, 20)};
    QVERIFY2(document->addAnnotation(1, highlight, nullptr, &error), qPrintable(error));
    const QString saved = path(QStringLiteral("incremental-saved.pdf"));
    QVERIFY2(document->saveTo(saved, PdfSaveOptions{}, &error), qPrintable(error));
    const QByteArray after = readAll(saved);
    // The old file has to be an exact prefix of the new one, with the changes appended after it.
    QVERIFY(after.startsWith(before));
    // A bound on the growth: copying the whole document a second time would also keep the prefix
    // but not stay this small.
    QVERIFY(after.size() - before.size() < 4096);
    // Saving under another name does not touch the file that was opened.
    QCOMPARE(readAll(original), before);

    // A second change saved again still builds on the original bytes.
    highlight.type = QStringLiteral("Underline");
    // The same open document goes on after its first save, so this second change is added on top
    // of the first.
    QVERIFY(document->addAnnotation(2, highlight, nullptr, &error));
    // Written over the first result. The new file must hold both changes and still begin with the
    // original.
    QVERIFY(document->saveTo(saved, PdfSaveOptions{}, &error));
    QVERIFY(readAll(saved).startsWith(before));
    auto reread = fullEngine()->open(saved, &error);
    QList<PdfAnnotation> annotations;
    // The first change, on the second page, has not been lost by the second save.
    QVERIFY(reread->pageAnnotations(1, &annotations, &error));
    QCOMPARE(annotations.size(), 1);
    QVERIFY(reread->pageAnnotations(2, &annotations, &error));
    QCOMPARE(annotations.size(), 1);
    QCOMPARE(annotations.first().type, QStringLiteral("Underline"));
}

void TestAnnotations::compactSaveRewritesTheFile()
{
    const QString original = writePdf(path(QStringLiteral("compact.pdf")));
    const QByteArray before = readAll(original);
    QString error;
    auto document = fullEngine()->open(original, &error);
    PdfNewAnnotation note;
    note.type = QStringLiteral("Text");
    note.rect = QRectF(300, 300, 0, 0);
    note.contents = QStringLiteral("compact");
    QVERIFY(document->addAnnotation(0, note, nullptr, &error));
    const QString saved = path(QStringLiteral("compact-saved.pdf"));
    PdfSaveOptions compact;
    // Leaves the incremental way and writes the document as one new file.
    compact.incremental = false;
    QVERIFY2(document->saveTo(saved, compact, &error), qPrintable(error));
    const QByteArray after = readAll(saved);
    QVERIFY(!after.startsWith(before));
    // An appended section brings a startxref of its own, so a single one shows that the file has
    // no history of updates behind it.
    QCOMPARE(after.count("startxref"), 1);
    auto reread = fullEngine()->open(saved, &error);
    QList<PdfAnnotation> annotations;
    QVERIFY(reread->pageAnnotations(0, &annotations, &error));
    QCOMPARE(annotations.size(), 1);
    // The rewrite must still carry the annotation that was added before it.
    QCOMPARE(annotations.first().contents, QStringLiteral("compact"));
}

void TestAnnotations::deleteTakesTheAnnotationOut()
{
    const QString original = writePdf(path(QStringLiteral("delete.pdf")));
    QString error;
    auto document = fullEngine()->open(original, &error);
    PdfNewAnnotation highlight;
    highlight.type = QStringLiteral("Highlight");
    highlight.quads = {QRectF(72, 80, 200, 20)};
    int first = 0, second = 0;
    QVERIFY(document->addAnnotation(0, highlight, &first, &error));
    // The same description is used again with another type, so both lie on the same spot and only
    // the id tells them apart.
    highlight.type = QStringLiteral("StrikeOut");
    QVERIFY(document->addAnnotation(0, highlight, &second, &error));
    QVERIFY2(document->deleteAnnotation(0, first, &error), qPrintable(error));
    QList<PdfAnnotation> annotations;
    QVERIFY(document->pageAnnotations(0, &annotations, &error));
    QCOMPARE(annotations.size(), 1);
    // The one left must be the second. A count alone would not notice if the wrong one had gone.
    QCOMPARE(annotations.first().id, second);
    // An id that has already been deleted is refused and does not hit the remaining annotation.
    QVERIFY(!document->deleteAnnotation(0, first, &error));
    // Zero names no annotation, so it is refused as well.
    QVERIFY(!document->deleteAnnotation(0, 0, &error));
}

// MuPDF draws annotations into the page raster; a page read ahead before
// the change does not bring back the page without it.
void TestAnnotations::annotationsChangeTheRaster()
{
    const QString original = writePdf(path(QStringLiteral("raster.pdf")));
    QString error;
    auto document = fullEngine()->open(original, &error);
    // Lets the engine prepare the page before the change, so that a stale copy would show up in
    // the rendering below.
    document->readPageAhead(0);
    PdfNewAnnotation square;
    square.type = QStringLiteral("Highlight");
    square.color = QColor(0, 0, 255);
    square.quads = {QRectF(300, 400, 100, 100)};
    QVERIFY(document->addAnnotation(0, square, nullptr, &error));
    QImage image;
    // At scale 1.0 a point of the page is a pixel of the image, so the quad's centre is found at
    // 350, 450 without conversion.
    QVERIFY2(document->renderPage(0, 1.0, nullptr, &image, &error), qPrintable(error));
    const QColor centre = image.pixelColor(350, 450);
    // The paper under the highlight is white: blue stays high and red falls, where an unchanged
    // page would have both high.
    QVERIFY2(centre.blue() > 200 && centre.red() < 50, qPrintable(centre.name()));
}

void TestAnnotations::encryptedFileStaysEncrypted()
{
    FixtureOptions options;
    options.user_password = QStringLiteral("secret");
    const QString original = writePdf(path(QStringLiteral("encrypted.pdf")), options);
    QString error;
    auto document = fullEngine()->open(original, &error);
    // An encrypted file opens without its password but stays locked, so unlock() has to come
    // before the annotation is added.
    QVERIFY(document && document->isLocked());
    QVERIFY(document->unlock(QStringLiteral("secret")));
    PdfNewAnnotation note;
    note.type = QStringLiteral("Text");
    note.rect = QRectF(100, 100, 0, 0);
    note.contents = QStringLiteral("hidden words");
    QVERIFY2(document->addAnnotation(0, note, nullptr, &error), qPrintable(error));
    // Both ways of saving are tried from the same open document, since appending and rewriting
    // must both keep the encryption.
    for (bool incremental : {true, false}) {
        const QString saved = path(incremental ? QStringLiteral("enc-inc.pdf") : QStringLiteral("enc-full.pdf"));
        PdfSaveOptions save;
        save.incremental = incremental;
        QVERIFY2(document->saveTo(saved, save, &error), qPrintable(error));
        // The note's words must not stand readable in the saved bytes.
        QVERIFY(!readAll(saved).contains("hidden words"));
        auto reread = fullEngine()->open(saved, &error);
        // The saved file asks for the password again, and the old one still opens it.
        QVERIFY(reread && reread->isLocked());
        QVERIFY(reread->unlock(QStringLiteral("secret")));
        QList<PdfAnnotation> annotations;
        QVERIFY(reread->pageAnnotations(0, &annotations, &error));
        QCOMPARE(annotations.size(), 1);
        // Reading the words back shows that they were encrypted and not lost.
        QCOMPARE(annotations.first().contents, QStringLiteral("hidden words"));
    }
}

void TestAnnotations::memoryCopyCarriesTheChanges_data()
{
    QTest::addColumn<QString>("password");
    QTest::addRow("plain") << QString();
    // Covers the case where the copy has to leave the encryption behind to be opened without a
    // password.
    QTest::addRow("encrypted, copied decrypted") << QStringLiteral("pw");
}

// What printing opens: the document with its unsaved changes, in memory.
void TestAnnotations::memoryCopyCarriesTheChanges()
{
    QFETCH(QString, password);
    FixtureOptions options;
    options.user_password = password;
    const QString original = writePdf(path(QStringLiteral("memory.pdf")), options);
    QString error;
    auto document = fullEngine()->open(original, &error);
    if (!password.isEmpty())
        QVERIFY(document->unlock(password));
    PdfNewAnnotation square;
    square.type = QStringLiteral("Square");
    square.rect = QRectF(100, 100, 50, 50);
    QVERIFY(document->addAnnotation(0, square, nullptr, &error));
    PdfSaveOptions copy;
    // Asked for only when there is an encryption to take off; the plain row runs with the default.
    copy.decrypt = !password.isEmpty();
    QByteArray contents;
    QVERIFY2(document->saveToMemory(copy, &contents, &error), qPrintable(error));
    // Opened from the bytes in memory, with no file in between.
    auto reread = fullEngine()->openData(contents, &error);
    QVERIFY2(reread, qPrintable(error));
    // No password is needed for the copy, even when the original had one.
    QVERIFY(!reread->isLocked());
    QList<PdfAnnotation> annotations;
    QVERIFY(reread->pageAnnotations(0, &annotations, &error));
    QCOMPARE(annotations.size(), 1);
    // The Print flag has to survive the copy, or the annotation would be missing on paper.
    QVERIFY(annotations.first().printable);
}

// Damaged entries are listed as far as they can be read and never stop the
// rest of the page's list.
void TestAnnotations::damagedAnnotationsAreListed()
{
    // Eight entries are on the page. Object 11 is a stream and not one of them: it is there to
    // stand where object 10 should have an author's name. Object 6 names itself as the one it
    // replies to, and object 10 names itself as its rectangle, so reading must not run in circles.
    const QByteArray bytes = pdfWithAnnotations(
        "[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 12 0 R]",
        {
            "<< /Type /Annot /Subtype /Text /Contents (no rect) >>",                                   // 4
            "<< /Type /Annot /Subtype /Highlight /Rect [0 0 100 100] /QuadPoints [1 2 3 4 5 6 7 8 9] >>", // 5
            "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Popup 7 0 R /IRT 6 0 R >>",           // 6: IRT itself
            "<< /Type /Annot /Subtype /Popup /Rect [10 10 30 30] /Parent 6 0 R /Popup 7 0 R >>",       // 7
            "<< /Type /Annot /Subtype /Square /Rect [1 2 3] /C [2 -1 0.6] /CA 7 >>",                    // 8
            "(not an annotation)",                                                                        // 9
            "<< /Type /Annot /Subtype /Text /Rect 10 0 R /Contents <FEFF00> /T 11 0 R >>",              // 10: self rect
            "<< /Length 5 >>\nstream\nxxxxx\nendstream",                                                  // 11
            "<< /Type /Annot /Rect [0 0 5 5] >>",                                                         // 12
        });
    const QString file = writeBytes(path(QStringLiteral("damaged.pdf")), bytes);
    QString error;
    auto document = fullEngine()->open(file, &error);
    QVERIFY2(document, qPrintable(error));
    QList<PdfAnnotation> annotations;
    QVERIFY2(document->pageAnnotations(0, &annotations, &error), qPrintable(error));
    QStringList types;
    for (const PdfAnnotation &annotation : annotations)
        types << annotation.type;
    // Six of the eight entries are listed, in the order of the array: objects 4, 5, 6, 8, 10 and
    // 12. The popup and the plain string are left out, while the annotation without a subtype
    // stays with an empty type.
    QCOMPARE(types, QStringList({"Text", "Highlight", "Text", "Square", "Text", ""}));
    // Without a rectangle the annotation is still listed, with an empty one and its text intact.
    QVERIFY(annotations.at(0).rect.isEmpty());
    QCOMPARE(annotations.at(0).contents, QStringLiteral("no rect"));
    // Nine numbers give four whole points; the ninth has no partner and is dropped.
    QCOMPARE(annotations.at(1).quad_points.size(), 4);
    // Three numbers do not make a rectangle, so it counts as none.
    QVERIFY(annotations.at(3).rect.isEmpty());
    // Colour parts are held between 0 and 1 before they are scaled: 2 becomes 255, -1 becomes 0,
    // and 0.6 x 255 is 153.
    QCOMPARE(annotations.at(3).color.rgb(), QColor(255, 0, 153).rgb());
    // An opacity of 7 is held at the upper end as well.
    QCOMPARE(annotations.at(3).opacity, 1.0);
    // The string holds a UTF-16 byte order mark and half a character, which leaves no text.
    QCOMPARE(annotations.at(4).contents, QString());

    // The page still renders, and takes a new annotation beside the broken ones.
    QImage image;
    QVERIFY2(document->renderPage(0, 0.5, nullptr, &image, &error), qPrintable(error));
    PdfNewAnnotation highlight;
    highlight.type = QStringLiteral("Highlight");
    highlight.quads = {QRectF(72, 80, 200, 20)};
    QVERIFY2(document->addAnnotation(0, highlight, nullptr, &error), qPrintable(error));
    const QString saved = path(QStringLiteral("damaged-saved.pdf"));
    QVERIFY2(document->saveTo(saved, PdfSaveOptions{}, &error), qPrintable(error));
    // The damaged entries are not repaired on the way: the old bytes stay as they were and the new
    // annotation follows them.
    QVERIFY(readAll(saved).startsWith(bytes));
}

void TestAnnotations::manyAnnotationsAndLongNotes()
{
    QByteArray array = "[";
    QList<QByteArray> objects;
    const int count = 10000;
    for (int i = 0; i < count; ++i) {
        // The squares are objects 5 to 10004, because number 4 is kept for the note that is put in
        // front of them below.
        array += QByteArray::number(5 + i) + " 0 R ";
        // A grid of 100 by 100 squares that stays on the page: the last one, number 9999, starts
        // at 99 x 6 = 594 and 99 x 7 = 693.
        const int x = i % 100 * 6, y = i / 100 * 7;
        objects.append("<< /Type /Annot /Subtype /Square /Rect [" + QByteArray::number(x) + " " + QByteArray::number(y)
                       + " " + QByteArray::number(x + 5) + " " + QByteArray::number(y + 5) + "] /C [1 0 0] /F 4 >>");
    }
    // The note is the first object in the file but the last in the array. The list follows the
    // array, so it can be found with last().
    array += "4 0 R]";
    const QByteArray long_note(100000, 'n');
    // Put at the front of the list to become object 4, the number the array has for it.
    objects.prepend("<< /Type /Annot /Subtype /Text /Rect [300 300 320 320] /Contents (" + long_note + ") >>");
    const QString file = writeBytes(path(QStringLiteral("many.pdf")), pdfWithAnnotations(array, objects));
    QString error;
    auto document = fullEngine()->open(file, &error);
    QVERIFY2(document, qPrintable(error));
    QList<PdfAnnotation> annotations;
    QVERIFY2(document->pageAnnotations(0, &annotations, &error), qPrintable(error));
    // No limit cuts the list short: ten thousand squares and the note are all there.
    QCOMPARE(annotations.size(), count + 1);
    // A text beyond the limit is cut when it is read, down to exactly MAX_CONTENTS characters.
    QCOMPARE(annotations.last().contents.size(), PdfAnnotationLimits::MAX_CONTENTS);

    PdfNewAnnotation note;
    note.type = QStringLiteral("Text");
    note.rect = QRectF(400, 400, 0, 0);
    // Longer again than the note in the file, to try the limit on an annotation that is added and
    // not just read.
    note.contents = QString(200000, QLatin1Char('m'));
    QVERIFY2(document->addAnnotation(0, note, nullptr, &error), qPrintable(error));
    QVERIFY(document->pageAnnotations(0, &annotations, &error));
    QCOMPARE(annotations.size(), count + 2);
    // The added note comes last on the page, and its text is cut to the same length.
    QCOMPARE(annotations.last().contents.size(), PdfAnnotationLimits::MAX_CONTENTS);
}

QTEST_MAIN(TestAnnotations)
#include "tst_annotations.moc"
