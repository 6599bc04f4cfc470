/*
 * Checks the engine's form support end to end: small PDFs are written to a temporary directory,
 * opened, read, filled in, saved and opened again. Field lists are snapshots, so a test reads them
 * again after a change, and a field's id from such a list is the handle for setting its value.
 * What was saved is judged twice, by reopening the file with the engine and by searching the
 * printout of the separate mutool program. The full engine is chosen anew at each use, because the
 * engine mode is shared state and the last test switches it to the basic one.
 */
#include "support/FormPdfFixtures.h"
#include "support/ObjectPdf.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "core/PdfEngine.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs during static initialisation, before main() creates the application object. Qt picks its
// platform plugin at that moment, so setting the variable inside a test would come too late, and
// the tests would need a display.
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// Sets the mode before it looks up the engine, so the result does not depend on which test ran
// before. The pointer is null when the module is not built; initTestCase checks that once, and the
// tests then use it unchecked.
PdfEngine *fullEngine()
{
    useEngineMode(EngineMode::Full);
    return facilities().full_engine;
}

// Asks a second program what the file holds, so a mistake the engine makes both in writing and in
// reading still shows up. The argument is mostly an object number, which prints that object. If
// mutool fails to start, the text is empty and the caller's contains() checks fail. Latin-1 maps
// each output byte to one character, so binary output cannot upset the decoding.
QString mutoolShow(const QString &path, const QString &what)
{
    QProcess mutool;
    mutool.start(QStringLiteral("mutool"), {QStringLiteral("show"), path, what});
    mutool.waitForFinished(30000);
    return QString::fromLatin1(mutool.readAllStandardOutput());
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // A short write counts as a failure, since the number of bytes written must equal the size.
    // The file is closed when the function returns, so the engine can open it right after.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Finds the nth field of that name, counting from 0. The && evaluates nth-- just for fields whose
// name matches, so other fields do not use up the count: for "colour" with nth 1, the first match
// lowers nth to 0 and the second is returned. The pointer leads into the caller's list and is good
// while that list lives unchanged; a name not found gives null.
const PdfFormField *fieldNamed(const QList<PdfFormField> &fields, const QString &name, int nth = 0)
{
    for (const PdfFormField &field : fields) {
        if (field.name == name && nth-- == 0)
            return &field;
    }
    return nullptr;
}

// The fields of both pages of a document, page by page.
QList<QList<PdfFormField>> readFields(PdfEngineDocument &document)
{
    // The outer index is the zero-based page number. A page that fails to read is reported as a
    // warning and still adds its list, so the pages after it keep their index.
    QList<QList<PdfFormField>> pages;
    int count = 0;
    document.pageCount(&count, nullptr);
    for (int page = 0; page < count; ++page) {
        QList<PdfFormField> fields;
        QString error;
        if (!document.pageFormFields(page, &fields, &error))
            qWarning("page %d: %s", page, qPrintable(error));
        pages << fields;
    }
    return pages;
}
} // namespace

class TestFormFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readsEveryKind();
    void filledValuesReadBackFromTheSavedFile_data();
    void filledValuesReadBackFromTheSavedFile();
    void sameNamedFieldsShareTheValue();
    void readOnlyFieldsAreRefused();
    void radioButtonsTurnEachOtherOff();
    void summaryTellsScriptsXfaAndSignatures_data();
    void summaryTellsScriptsXfaAndSignatures();
    void damagedFieldTreesAreSurvived();
    void largeValuesAndOptions();
    void basicEngineHasNoForms();

private:
    QString path(const QString &name) const { return _dir.filePath(name); }
    std::unique_ptr<PdfEngineDocument> openEveryKind(const QString &name,
                                                     const FormPdfFixtures::Options &options = {});
    // Shared by the tests and deleted with its contents when the test object goes. Each test
    // therefore picks its own file names, and the data-driven ones build them from the row's tag.
    QTemporaryDir _dir;
};

// A QSKIP in initTestCase skips the whole class, so the basic engine's test does not run either
// when the full engine or mutool is absent.
void TestFormFields::initTestCase()
{
    QVERIFY(_dir.isValid());
    if (!fullEngine())
        QSKIP("The MuPDF engine module is not built");
    if (QStandardPaths::findExecutable(QStringLiteral("mutool")).isEmpty())
        QSKIP("mutool is not installed");
}

// Writes the fixture under the given name and opens it with the full engine. A failure is printed
// here and comes back as null, which callers must check before using the document.
std::unique_ptr<PdfEngineDocument> TestFormFields::openEveryKind(const QString &name,
                                                                 const FormPdfFixtures::Options &options)
{
    const QString file = FormPdfFixtures::writeEveryKind(path(name), options);
    QString error;
    auto document = fullEngine()->open(file, &error);
    if (!document)
        qWarning("%s", qPrintable(error));
    return document;
}

void TestFormFields::readsEveryKind()
{
    auto document = openEveryKind(QStringLiteral("read.pdf"));
    QVERIFY(document);
    const auto pages = readFields(*document);
    QCOMPARE(pages.size(), 2);
    const QList<PdfFormField> &first = pages[0];
    // Counts widgets, not fields: the two "colour" buttons are two entries, and "city" and "email"
    // appear on this page as well as on the next.
    QCOMPARE(first.size(), 13);
    QCOMPARE(pages[1].size(), 3);

    const PdfFormField *name = fieldNamed(first, QStringLiteral("name"));
    QVERIFY(name);
    QCOMPARE(name->kind, PdfFieldKind::Text);
    QCOMPARE(name->rect, QRectF(72, 72, 200, 20)); // from the top of the page
    QCOMPARE(name->tooltip, QStringLiteral("Your name"));
    QCOMPARE(name->max_length, 20);
    QCOMPARE(name->font_size, 10.0);
    QVERIFY(name->required);
    QVERIFY(!name->read_only);
    // The id is also the object number handed to mutool, and object 0 is never a usable object in
    // a PDF.
    QVERIFY(name->id > 0);

    const PdfFormField *pin = fieldNamed(first, QStringLiteral("pin"));
    // The limit of 4 is relied on later, where six typed digits are expected to be cut to four.
    QVERIFY(pin && pin->password && pin->comb && pin->max_length == 4 && !pin->multiline);
    QVERIFY(fieldNamed(first, QStringLiteral("notes"))->multiline);

    const PdfFormField *agree = fieldNamed(first, QStringLiteral("agree"));
    QCOMPARE(agree->kind, PdfFieldKind::CheckBox);
    QCOMPARE(agree->on_state, QStringLiteral("Yes"));
    QVERIFY(!agree->isChecked());

    const PdfFormField *red = fieldNamed(first, QStringLiteral("colour"), 0);
    const PdfFormField *blue = fieldNamed(first, QStringLiteral("colour"), 1);
    QVERIFY(red && blue);
    // Both buttons carry the field name "colour"; the on-state is what tells one widget from the
    // other.
    QCOMPARE(red->kind, PdfFieldKind::RadioButton);
    QCOMPARE(red->on_state, QStringLiteral("Red"));
    QCOMPARE(blue->on_state, QStringLiteral("Blue"));

    const PdfFormField *country = fieldNamed(first, QStringLiteral("country"));
    QCOMPARE(country->kind, PdfFieldKind::ComboBox);
    QVERIFY(country->editable);
    QCOMPARE(country->options, QStringList({"France", "Germany"}));
    QCOMPARE(country->value, QStringLiteral("France"));
    // The default is a list, unlike the value, which is a single string.
    QCOMPARE(country->default_value, QStringList{"France"});

    const PdfFormField *fruits = fieldNamed(first, QStringLiteral("fruits"));
    QCOMPARE(fruits->kind, PdfFieldKind::ListBox);
    QVERIFY(fruits->multi_select);
    QCOMPARE(fruits->options, QStringList({"Apple", "Banana", "Cherry"}));
    // Runs parallel to the options: "Apple" is stored as "a" and "Banana" as "b". "Cherry" has no
    // separate export value, so its shown text fills the place and the indexes stay aligned.
    QCOMPARE(fruits->export_values, QStringList({"a", "b", "Cherry"}));

    const PdfFormField *locked = fieldNamed(first, QStringLiteral("locked"));
    QVERIFY(locked->read_only);
    QCOMPARE(locked->value, QStringLiteral("fixed"));

    QCOMPARE(fieldNamed(first, QStringLiteral("reset"))->action, PdfButtonAction::ResetForm);
    QCOMPARE(fieldNamed(first, QStringLiteral("reset"))->kind, PdfFieldKind::PushButton);
    QCOMPARE(fieldNamed(first, QStringLiteral("submit"))->action, PdfButtonAction::SubmitForm);
    QVERIFY(fieldNamed(pages[1], QStringLiteral("city")));
    QVERIFY(fieldNamed(pages[1], QStringLiteral("email")));

    PdfFormSummary summary;
    QString error;
    QVERIFY2(document->formSummary(&summary, &error), qPrintable(error));
    // The pages list 13 + 3 = 16 widgets. The two "colour" buttons are one field and the two
    // "city" widgets are one field, which leaves 14. The two "email" entries are separate fields
    // that share a name, so both count.
    QCOMPARE(summary.field_count, 14); // email twice, city once
    QVERIFY(!summary.has_scripts);
    QVERIFY(!summary.has_xfa);
    QVERIFY(summary.complete);
}

// A row fills just the part of the value its field kind uses: text, the tick, or the selection.
// The last two columns differ because the engine returns decoded text while mutool prints PDF
// syntax.
void TestFormFields::filledValuesReadBackFromTheSavedFile_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("expected_value");  // as read back
    QTest::addColumn<QString>("expected_shown");  // in mutool show of the widget
    QTest::addRow("text") << "name" << QStringLiteral("Ada Lovelace") << false << QStringList()
                          << "Ada Lovelace" << "/V (Ada Lovelace)";
    // "pin" allows 4 characters, so "123456" is accepted and stored as "1234" rather than refused.
    QTest::addRow("text cut to MaxLen") << "pin" << QStringLiteral("123456") << false << QStringList() << "1234"
                                        << "/V (1234)";
    // The doubled backslash is for C++: mutool prints the line break as a backslash and an n,
    // while the engine returns a real newline.
    QTest::addRow("multi-line text") << "notes" << QStringLiteral("one\ntwo") << false << QStringList() << "one\ntwo"
                                     << "/V (one\\ntwo)";
    // Greek letters do not fit the plain string form, so the value is stored as UTF-16 behind the
    // byte order mark FE FF, printed in hex. Checking that prefix is enough here, as the full text
    // is compared through the engine.
    QTest::addRow("non-Latin text") << "name" << QString::fromUtf8("\xce\x91\xce\xb8\xce\xae\xce\xbd\xce\xb1")
                                    << false << QStringList() << QString::fromUtf8("\xce\x91\xce\xb8\xce\xae\xce\xbd\xce\xb1")
                                    << "/V <FEFF";
    QTest::addRow("check box") << "agree" << QString() << true << QStringList() << "Yes" << "/AS /Yes";
    QTest::addRow("combo box option") << "country" << QString() << false << QStringList{"Germany"} << "Germany"
                                      << "/V (Germany)";
    // "Spain" is not among the options. It is accepted as text with an empty selection because
    // "country" is an editable combo box.
    QTest::addRow("combo box typed") << "country" << QStringLiteral("Spain") << false << QStringList() << "Spain"
                                     << "/V (Spain)";
    // The selection is given as export values, "a" for Apple. The single value reads back as the
    // first one chosen, while /V keeps both in an array.
    QTest::addRow("list box two") << "fruits" << QString() << false << QStringList{"a", "Cherry"} << "a"
                                  << "/V [ (a) (Cherry) ]";
}

// A value set goes into /V with an appearance drawn for it, in an
// incremental update that keeps the original bytes.
void TestFormFields::filledValuesReadBackFromTheSavedFile()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, checked);
    QFETCH(QStringList, selected);
    QFETCH(QString, expected_value);
    QFETCH(QString, expected_shown);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    auto document = openEveryKind(tag + QStringLiteral(".pdf"));
    QVERIFY(document);
    // Taken before the save, as the reference for the prefix comparison below.
    const QByteArray original = readAll(path(tag + QStringLiteral(".pdf")));
    QList<PdfFormField> fields;
    QString error;
    QVERIFY(document->pageFormFields(0, &fields, &error));
    const PdfFormField *target = fieldNamed(fields, field);
    QVERIFY(target);
    // The same number serves as the handle for setting the value and as the object number for
    // mutool. An incremental update keeps object numbers, so it still names the widget in the
    // saved file.
    const int id = target->id;
    PdfFormValue value;
    value.text = text;
    value.checked = checked;
    value.selected = selected;
    QList<int> changed;
    QVERIFY2(document->setFormFieldValue(0, id, value, {}, &changed, &error), qPrintable(error));
    // Pages are zero-based here, and the page whose field was set must be among those reported as
    // changed, so that a viewer knows to draw it again.
    QVERIFY(changed.contains(0));

    const QString saved = path(tag + QStringLiteral("-saved.pdf"));
    QVERIFY2(document->saveTo(saved, PdfSaveOptions{}, &error), qPrintable(error));
    QVERIFY(readAll(saved).startsWith(original));
    auto reread = fullEngine()->open(saved, &error);
    QVERIFY2(reread, qPrintable(error));
    QVERIFY(reread->pageFormFields(0, &fields, &error));
    const PdfFormField *read = fieldNamed(fields, field);
    QVERIFY(read);
    QCOMPARE(read->value, expected_value);
    // The value holds just the first of several chosen options, so the full selection needs its
    // own comparison.
    if (!selected.isEmpty())
        QCOMPARE(read->selected, selected);

    const QString shown = mutoolShow(saved, QString::number(id));
    QVERIFY2(shown.contains(expected_shown), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("/AP")), qPrintable(shown));
    if (!text.isEmpty() && !target->password && field != QLatin1String("country")) {
        // The appearance shows the text, for readers that draw it as it is.
        const QString ap = shown.section(QStringLiteral("/AP"), 1).section(QStringLiteral("/N "), 1).section(QLatin1Char(' '), 0, 0);
        // The sections above cut out the object number of the normal appearance: from "/AP << /N
        // 25 0 R >>" they keep what follows "/N ", up to the next space, which is "25". mutool
        // then prints that stream.
        const QString stream = mutoolShow(saved, ap);
        // Tj and TJ are the PDF operators that draw text. Either will do, and the characters are
        // not compared, since their codes depend on the font.
        QVERIFY2(stream.contains(QStringLiteral("Tj")) || stream.contains(QStringLiteral("TJ")), qPrintable(stream));
    }
}

// One field with widgets on two pages, and two fields of one name: a value
// typed into one shows in all of them.
void TestFormFields::sameNamedFieldsShareTheValue()
{
    auto document = openEveryKind(QStringLiteral("same.pdf"));
    QVERIFY(document);
    auto pages = readFields(*document);
    QString error;
    QList<int> changed;
    PdfFormValue value;
    value.text = QStringLiteral("Paris");
    // "city" is one field with a widget on each page. The call is made on page 0 with page 1
    // passed along, and page 1 must be reported as changed.
    QVERIFY2(document->setFormFieldValue(0, fieldNamed(pages[0], "city")->id, value, {1}, &changed, &error),
             qPrintable(error));
    QVERIFY(changed.contains(1));
    value.text = QStringLiteral("ada@example.org");
    // Here the two "email" fields are separate objects tied together by name alone. The list read
    // before the first change still serves, because it is used just for the id.
    QVERIFY2(document->setFormFieldValue(0, fieldNamed(pages[0], "email")->id, value, {1}, &changed, &error),
             qPrintable(error));
    // The list is reused from the call before, so the exact comparison also demands that old
    // entries do not pile up in it.
    QCOMPARE(changed, QList<int>({0, 1}));

    const QString saved = path(QStringLiteral("same-saved.pdf"));
    QVERIFY(document->saveTo(saved, PdfSaveOptions{}, &error));
    auto reread = fullEngine()->open(saved, &error);
    pages = readFields(*reread);
    QCOMPARE(fieldNamed(pages[1], "city")->value, QStringLiteral("Paris"));
    QCOMPARE(fieldNamed(pages[1], "email")->value, QStringLiteral("ada@example.org"));
    QCOMPARE(fieldNamed(pages[0], "email")->value, QStringLiteral("ada@example.org"));
    // The second page's widget has an appearance with the text.
    const QString shown = mutoolShow(saved, QString::number(fieldNamed(pages[1], "city")->id));
    QVERIFY2(shown.contains(QStringLiteral("/AP")), qPrintable(shown));
}

void TestFormFields::readOnlyFieldsAreRefused()
{
    auto document = openEveryKind(QStringLiteral("readonly.pdf"));
    QVERIFY(document);
    const auto pages = readFields(*document);
    PdfFormValue value;
    value.text = QStringLiteral("changed");
    QString error;
    // The refusal comes as a false return with a readable reason. Callers that do not need the
    // changed pages may pass null for them, as here.
    QVERIFY(!document->setFormFieldValue(0, fieldNamed(pages[0], "locked")->id, value, {}, nullptr, &error));
    QVERIFY2(error.contains(QStringLiteral("read-only")), qPrintable(error));
    // Read anew from the document, since the earlier list would show the old value even if the
    // call had changed it.
    QCOMPARE(fieldNamed(readFields(*document)[0], "locked")->value, QStringLiteral("fixed"));
    // Nothing takes a value from a push button either.
    QVERIFY(!document->setFormFieldValue(0, fieldNamed(pages[0], "reset")->id, value, {}, nullptr, &error));
}

void TestFormFields::radioButtonsTurnEachOtherOff()
{
    auto document = openEveryKind(QStringLiteral("radio.pdf"));
    QVERIFY(document);
    auto pages = readFields(*document);
    const int red = fieldNamed(pages[0], "colour", 0)->id;
    const int blue = fieldNamed(pages[0], "colour", 1)->id;
    PdfFormValue on;
    on.checked = true;
    QString error;
    QVERIFY2(document->setFormFieldValue(0, red, on, {}, nullptr, &error), qPrintable(error));
    // The lists are copies taken at one moment, so the state is read again after each click; the
    // ids taken above stay valid.
    pages = readFields(*document);
    QVERIFY(fieldNamed(pages[0], "colour", 0)->isChecked());
    QVERIFY(document->setFormFieldValue(0, blue, on, {}, nullptr, &error));
    pages = readFields(*document);
    QVERIFY(!fieldNamed(pages[0], "colour", 0)->isChecked());
    QVERIFY(fieldNamed(pages[0], "colour", 1)->isChecked());

    const QString saved = path(QStringLiteral("radio-saved.pdf"));
    QVERIFY(document->saveTo(saved, PdfSaveOptions{}, &error));
    // Each button has its own /AS entry, the state a viewer draws. Switching to Blue must
    // therefore rewrite Red's widget too, or both would look chosen.
    QVERIFY(mutoolShow(saved, QString::number(red)).contains(QStringLiteral("/AS /Off")));
    QVERIFY(mutoolShow(saved, QString::number(blue)).contains(QStringLiteral("/AS /Blue")));
}

// The entries are raw PDF text placed in three spots: the form dictionary, the document catalog
// and the "name" field. Scripts can sit in the last two, and the summary must find them in either.
void TestFormFields::summaryTellsScriptsXfaAndSignatures_data()
{
    QTest::addColumn<QByteArray>("form_entries");
    QTest::addColumn<QByteArray>("catalog_entries");
    QTest::addColumn<QByteArray>("field_entries");
    QTest::addColumn<bool>("scripts");
    QTest::addColumn<bool>("xfa");
    QTest::addRow("keystroke script") << QByteArray() << QByteArray()
                                      << QByteArray("/AA << /K << /S /JavaScript /JS (1) >> >>") << true << false;
    QTest::addRow("document script") << QByteArray()
                                     << QByteArray("/OpenAction << /S /JavaScript /JS (app.alert(1)) >>")
                                     << QByteArray() << true << false;
    // XFA beside ordinary fields sets has_xfa but must not count as XFA only, which the test
    // checks for all rows.
    QTest::addRow("xfa beside fields") << QByteArray("/XFA [(template) 99 0 R]") << QByteArray() << QByteArray()
                                       << false << true;
}

void TestFormFields::summaryTellsScriptsXfaAndSignatures()
{
    QFETCH(QByteArray, form_entries);
    QFETCH(QByteArray, catalog_entries);
    QFETCH(QByteArray, field_entries);
    QFETCH(bool, scripts);
    QFETCH(bool, xfa);
    FormPdfFixtures::Options options;
    options.form_entries = form_entries;
    options.catalog_entries = catalog_entries;
    options.name_field_entries = field_entries;
    auto document = openEveryKind(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"), options);
    QVERIFY(document);
    PdfFormSummary summary;
    QString error;
    QVERIFY(document->formSummary(&summary, &error));
    QCOMPARE(summary.has_scripts, scripts);
    QCOMPARE(summary.has_xfa, xfa);
    QVERIFY(!summary.isXfaOnly());
    if (!field_entries.isEmpty())
        QVERIFY(fieldNamed(readFields(*document)[0], "name")->has_scripts);

    // XFA alone, and signed signature fields.
    ObjectPdf pdf;
    // Objects are numbered in the order they are added, starting at 1, and the references in the
    // text rely on that: this catalog is object 1 and names the page tree as 2 and the form as 4.
    pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R] >>");
    pdf.add("<< /Fields [5 0 R 6 0 R] /XFA 7 0 R >>");
    pdf.add("<< /Type /Annot /Subtype /Widget /FT /Sig /T (signed) /V << /Type /Sig >> /Rect [0 0 10 10] >>");
    pdf.add("<< /Type /Annot /Subtype /Widget /FT /Sig /T (empty) /Rect [0 0 10 10] >>");
    pdf.add(ObjectPdf::stream(QByteArray(), "<xdp/>"));
    QVERIFY(writeFile(path("signed.pdf"), pdf.bytes()));
    auto signed_document = fullEngine()->open(path("signed.pdf"), &error);
    QVERIFY(signed_document->formSummary(&summary, &error));
    // Both are signature fields, so the field count is 2, but just "signed" has a /V; an unsigned
    // field does not count as a signature.
    QCOMPARE(summary.signature_count, 1);
    QCOMPARE(summary.field_count, 2);
    // The list is zero-based while object numbers start at 1, so index 3 replaces object 4, the
    // form dictionary. The widgets stay on the page, and an empty /Fields beside the XFA is enough
    // for isXfaOnly().
    pdf.objects[3] = "<< /Fields [] /XFA 7 0 R >>";
    QVERIFY(writeFile(path("xfa.pdf"), pdf.bytes()));
    auto xfa_document = fullEngine()->open(path("xfa.pdf"), &error);
    QVERIFY(xfa_document->formSummary(&summary, &error));
    QVERIFY(summary.isXfaOnly());
}

// Trees that loop, fields without a box, a radio button without an
// on-state: reading lists what it can, setting refuses, nothing hangs.
void TestFormFields::damagedFieldTreesAreSurvived()
{
    ObjectPdf pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 8 0 R 9 0 R 10 0 R] >>");
    // Object 6 is not listed here. It is reached through its parent 7, whose own /Parent leads
    // back to 6, so both the walk up and the walk down would go round forever without a guard.
    pdf.add("<< /Fields [5 0 R 7 0 R 8 0 R 9 0 R 10 0 R] >>");
    // 5: no /Rect. 6 and 7: parents of each other. 8: a field whose kid is itself.
    pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (norect) >>");
    pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (loop) /Parent 7 0 R /Rect [0 0 50 20] >>");
    pdf.add("<< /FT /Tx /T (loopparent) /Parent 6 0 R /Kids [6 0 R] >>");
    pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (self) /Kids [8 0 R] /Rect [0 30 50 50] >>");
    // 9: a radio button whose appearances have no on-state. 10: MaxLen -5.
    pdf.add("<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 32768 /T (radio) /AP << /N << /Off 11 0 R >> >> "
            "/Rect [0 60 14 74] >>");
    // This is object 10, and the stream added next becomes 11, the one the radio button's /Off
    // state refers to.
    pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (negative) /MaxLen -5 /Rect [0 80 50 100] >>");
    pdf.add(ObjectPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 14 14]", "0 0 14 14 re S"));
    QVERIFY(writeFile(path("damaged.pdf"), pdf.bytes()));
    QString error;
    auto document = fullEngine()->open(path("damaged.pdf"), &error);
    QVERIFY(document);

    PdfFormSummary summary;
    QVERIFY(document->formSummary(&summary, &error));
    // Damage does not make the summary fail: the call succeeds and this flag tells that part of
    // the tree could not be counted.
    QVERIFY(!summary.complete);
    QList<PdfFormField> fields;
    QVERIFY(document->pageFormFields(0, &fields, &error));
    QVERIFY(fieldNamed(fields, "norect"));
    QVERIFY(fieldNamed(fields, "norect")->rect.isEmpty());
    QVERIFY(!fieldNamed(fields, "loop"));  // left out: its tree loops
    QVERIFY(fieldNamed(fields, "self"));   // its /Kids are not followed up
    // A negative limit is read as 0, which means no limit: the 11 characters set further down are
    // stored in full.
    QCOMPARE(fieldNamed(fields, "negative")->max_length, 0);
    const PdfFormField *radio = fieldNamed(fields, "radio");
    QVERIFY(radio && radio->on_state.isEmpty());

    PdfFormValue value;
    value.checked = true;
    QVERIFY(!document->setFormFieldValue(0, radio->id, value, {}, nullptr, &error));
    QVERIFY2(error.contains(QStringLiteral("no state")), qPrintable(error));
    // 6 is the object number of "loop", written out because the page's list leaves that field out.
    // Knowing the number must not be a way round that.
    QVERIFY(!document->setFormFieldValue(0, 6, value, {}, nullptr, &error));
    value.text = QStringLiteral("still typed");
    // The results of these two calls are not checked. For "negative" the value read back decides;
    // for "norect" it is enough that the call returns. The tick left over from above has no effect
    // on a text field.
    document->setFormFieldValue(0, fieldNamed(fields, "negative")->id, value, {}, nullptr, &error);
    document->setFormFieldValue(0, fieldNamed(fields, "norect")->id, value, {}, nullptr, &error);
    QVERIFY(document->pageFormFields(0, &fields, &error));
    QCOMPARE(fieldNamed(fields, "negative")->value, QStringLiteral("still typed"));
    QVERIFY(document->saveTo(path("damaged-saved.pdf"), PdfSaveOptions{}, &error));
}

// 50,000 options and a value of a million characters.
void TestFormFields::largeValuesAndOptions()
{
    // Builds one PDF array, "[(Option 0) (Option 1) ... (Option 49999) ]".
    QByteArray options = "[";
    for (int i = 0; i < 50000; ++i)
        options += "(Option " + QByteArray::number(i) + ") ";
    options += "]";
    ObjectPdf pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R] >>");
    // Size 0 in the default appearance asks for automatic sizing, so the engine has to fit a
    // million characters into the box by itself.
    pdf.add("<< /Fields [5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) >>");
    pdf.add("<< /Type /Annot /Subtype /Widget /FT /Ch /T (many) /Opt " + options + " /Rect [0 0 100 200] >>");
    pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 4096 /T (long) /MaxLen 0 /Rect [0 300 100 400] >>");
    QVERIFY(writeFile(path("large.pdf"), pdf.bytes()));
    QString error;
    auto document = fullEngine()->open(path("large.pdf"), &error);
    QVERIFY(document);
    QList<PdfFormField> fields;
    QVERIFY(document->pageFormFields(0, &fields, &error));
    const PdfFormField *many = fieldNamed(fields, "many");
    QCOMPARE(many->options.size(), 50000);
    QCOMPARE(many->options.last(), QStringLiteral("Option 49999"));
    PdfFormValue value;
    // The last option is the worst case for a search through the list.
    value.selected = {QStringLiteral("Option 49999")};
    QVERIFY2(document->setFormFieldValue(0, many->id, value, {}, nullptr, &error), qPrintable(error));

    // Starts from an empty value so that the option selected above is not passed along with the
    // text.
    value = PdfFormValue{};
    value.text = QString(1000000, QLatin1Char('x'));
    QVERIFY2(document->setFormFieldValue(0, fieldNamed(fields, "long")->id, value, {}, nullptr, &error),
             qPrintable(error));
    QVERIFY(document->pageFormFields(0, &fields, &error));
    QCOMPARE(fieldNamed(fields, "long")->value.size(), 1000000);
    // Read after the long text was set, to show that the second change left the first one in
    // place.
    QCOMPARE(fieldNamed(fields, "many")->value, QStringLiteral("Option 49999"));
}

void TestFormFields::basicEngineHasNoForms()
{
    // This changes the shared mode and does not set it back; fullEngine() selects its own mode
    // when called.
    useEngineMode(EngineMode::Basic);
    PdfEngine *basic = facilities().basic_engine;
    if (!basic)
        QSKIP("The basic engine module is not built");
    const QString file = FormPdfFixtures::writeEveryKind(path(QStringLiteral("basic.pdf")));
    QString error;
    auto document = basic->open(file, &error);
    QVERIFY2(document, qPrintable(error));
    PdfFormSummary summary;
    // Having no form support is not an error: reading succeeds and finds nothing, so callers need
    // no special case. Setting a value is what gets refused.
    QVERIFY(document->formSummary(&summary, &error));
    QCOMPARE(summary.field_count, 0);
    QList<PdfFormField> fields;
    QVERIFY(document->pageFormFields(0, &fields, &error));
    QVERIFY(fields.isEmpty());
    QVERIFY(!document->setFormFieldValue(0, 1, PdfFormValue{}, {}, nullptr, &error));
}

// The class with Q_OBJECT is defined in this source file, so the moc output is included after it,
// where the class is already known.
QTEST_MAIN(TestFormFields)
#include "tst_form_fields.moc"
