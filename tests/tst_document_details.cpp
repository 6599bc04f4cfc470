// What Document Properties adds below the specified rows (document
// information, version, page size, encryption, permissions, forms,
// annotations, fonts) against `mutool info` on generated files, and the
// window title that carries the document's own title.
#include "support/ObjectPdf.h"
#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"

#include "app/window/TarvikPDFReader.h"
#include "core/AppConstants.h"
#include "core/Facilities.h"
#include "session/DocumentSession.h"
#include "tools/DocumentPropertiesDialog.h"
#include "view/PDFView.h"
#include "workflow/DocumentTitle.h"

#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Two pages (A4 and Letter), fonts of four kinds (one only inside a form
// XObject, one listed twice), a text note, a form field and a full Info
// dictionary.
QByteArray detailedPdf(const QByteArray &creation_date)
{
    // The references below are written as literal numbers, so each object's number is its place in
    // the order of the add calls, as the trailing comments track. Inserting or moving one means
    // renumbering every reference after it.
    ObjectPdf pdf;
    pdf.version = "1.6";
    // The label ranges start at page indexes 0 and 1: the first page gets a lower-case roman
    // numeral, the second restarts at 1 with the prefix "A-". That is why page 2 is expected to
    // show as A-1.
    pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] >> "
            "/PageLabels << /Nums [0 << /S /r >> 1 << /S /D /P (A-) >>] >> >>");          // 1
    pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");                        // 2
    // F1 and F9 both name object 5, and page 2 uses it as well, so Helvetica is reachable three
    // times but must be counted once.
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.276 841.89] /Resources << /Font << /F1 5 0 R "
            "/F2 6 0 R /F9 5 0 R >> >> /Contents 7 0 R /Annots [9 0 R 10 0 R] >>");    // 3
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> "
            "/XObject << /X1 11 0 R >> >> /Contents 8 0 R >>");                         // 4
    // With no descriptor and no font file, this is the one font expected to show "No" for
    // embedded.
    pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");                 // 5
    pdf.add("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Embedded /FontDescriptor 12 0 R >>"); // 6
    pdf.add(ObjectPdf::stream("", "BT /F1 12 Tf 72 720 Td (Page one) Tj ET"));        // 7
    pdf.add(ObjectPdf::stream("", "BT /F1 12 Tf 72 720 Td (Page two) Tj ET /X1 Do")); // 8
    pdf.add("<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /Contents (A note) >>"); // 9
    pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [100 200 300 220] >>"); // 10
    pdf.add(ObjectPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /Font << /F3 14 0 R >> >>",
                              "BT /F3 10 Tf (x) Tj ET"));                              // 11
    pdf.add("<< /Type /FontDescriptor /FontName /ABCDEF+Embedded /FontFile2 13 0 R >>"); // 12
    // The bytes need not parse as a font: the expected "Yes" for embedded rests on a FontFile2
    // entry being there, not on what it holds.
    pdf.add(ObjectPdf::stream("", "not really a font"));                              // 13
    // A Type0 font carries no descriptor of its own. Its font file is reached through the
    // descendant: 14 to 15 to 16 to 13. Object 14 is itself reached only through the form X1 on
    // page 2.
    pdf.add("<< /Type /Font /Subtype /Type0 /BaseFont /GHIJKL+Cid /Encoding /Identity-H /DescendantFonts [15 0 R] >>"); // 14
    pdf.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /GHIJKL+Cid /FontDescriptor 16 0 R >>"); // 15
    pdf.add("<< /Type /FontDescriptor /FontName /GHIJKL+Cid /FontFile2 13 0 R >>");   // 16
    // The date goes unescaped into a PDF literal string, so the caller must not pass unbalanced
    // parentheses or backslashes. The ModDate holds just a year, which the dialog is expected to
    // fill out to 1 January at midnight.
    pdf.info = pdf.add("<< /Title (Annual Report) /Author (Ann Author) /Subject (Finances) /Keywords (money, year) "
                       "/Creator (Writer) /Producer (Fixture 1.0) /CreationDate (" + creation_date
                       + ") /ModDate (D:2024) >>");                                     // 17
    return pdf.bytes();
}

// The other fields mean something only when `ran` is true; otherwise they keep their defaults, and
// `encrypted` being false says nothing about the file.
struct MutoolInfo
{
    QString version;
    QString info;                 // the Info dictionary as printed
    bool encrypted = false;
    QSet<QString> fonts;          // "Type 'Name'"
    bool ran = false;
};

// Runs `mutool info` on the file and picks values out of its printed text line by line. A missing
// tool, a timeout or a non-zero exit code all give a result with `ran` still false, so the caller
// decides whether to skip or fail.
MutoolInfo mutoolInfo(const QString &path, const QString &password = QString())
{
    MutoolInfo result;
    const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    if (mutool.isEmpty())
        return result;
    QProcess process;
    QStringList arguments{QStringLiteral("info")};
    if (!password.isEmpty())
        arguments << QStringLiteral("-p") << password;
    process.start(mutool, arguments << path);
    // waitForFinished also returns false when the process could not start, so that case ends here
    // too.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return result;
    result.ran = true;
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Matches the tail of a font line: from "): Type1 'Helvetica'" it captures Type1 and
    // Helvetica. The name may be empty, but the type may not.
    static const QRegularExpression font_line(QStringLiteral(R"(\):\s+(\S+) '([^']*)')"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // "PDF-1.6" becomes "1.6", the form the dialog's version row uses.
        if (line.startsWith(QLatin1String("PDF-")))
            result.version = line.mid(4).trimmed();
        // The dictionary is printed on the line after its heading, so the bound check covers a
        // heading that ends the output.
        if (line.startsWith(QLatin1String("Info object")) && i + 1 < lines.size())
            result.info = lines.at(i + 1);
        if (line.startsWith(QLatin1String("Encryption object")))
            result.encrypted = true;
        const QRegularExpressionMatch font = font_line.match(line);
        // The string is put together exactly as the test builds its own from the dialog's font
        // list, so the two sets can be compared directly. Being a set, it folds a font listed for
        // several pages into one entry.
        if (font.hasMatch())
            result.fonts.insert(font.captured(1) + QStringLiteral(" '") + font.captured(2) + QLatin1Char('\''));
    }
    return result;
}

// Scans the rows from the top and returns the field text of the first whose label matches exactly,
// colon included. Rows whose cells are not both QLabels are passed over, and no match gives a null
// string. Each row must have an item in both cells, because the items are used without a null
// check.
QString formRow(const QFormLayout *form, const QString &label)
{
    for (int row = 0; row < form->rowCount(); ++row) {
        auto *name = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        auto *field = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::FieldRole)->widget());
        if (name && field && name->text() == label)
            return field->text();
    }
    return QString();
}

} // namespace

// The slots share one temporary directory, so each writes files under its own names. The prompt
// recorder and the stored settings are renewed before each test, so neither queued passwords nor a
// changed preference carry over.
class TestDocumentDetails : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void detailsMatchMutoolInfo();
    void encryptedFileShowsItsPermissions();
    void dateText_data();
    void dateText();
    void pageSizeText();
    void windowTitleCarriesTheDocumentTitle();

private:
    QString path(const QString &name) const { return _dir.filePath(name); }
    // The dialog for the document `window` shows, once its background
    // reading has ended.
    std::unique_ptr<DocumentPropertiesDialog> readDialog(TarvikPDFReader &window);

    QTemporaryDir _dir;
    std::unique_ptr<PromptRecorder> _prompts;
};

void TestDocumentDetails::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    useEngineMode(EngineMode::Full);
    // A skip in initTestCase skips every test in the class, so the tests can rely on the full
    // engine being there.
    if (!facilities().full_engine)
        QSKIP("Engine modules are not built");
}

void TestDocumentDetails::init()
{
    // One test turns off the title preference; clearing here keeps that from reaching a later test
    // or a later run.
    QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")).clear();
    _prompts = std::make_unique<PromptRecorder>();
}

void TestDocumentDetails::cleanup()
{
    _prompts.reset();
    useEngineMode(EngineMode::Full);
}

// Builds the dialog and runs the event loop until neither the font label nor the Forms row shows
// its placeholder, for at most ten seconds. On a timeout the dialog is destroyed and null is
// returned, so callers must check the result before using it.
std::unique_ptr<DocumentPropertiesDialog> TestDocumentDetails::readDialog(TarvikPDFReader &window)
{
    auto dialog = DocumentPropertiesDialog::build_for(*window.session, &window);
    const bool done = QTest::qWaitFor([&] {
        return !dialog->fonts_label->text().contains(QStringLiteral("reading"))
               && dialog->detailsRow(QStringLiteral("Forms:")) != QStringLiteral("Reading...");
    }, 10000);
    return done ? std::move(dialog) : nullptr;
}

void TestDocumentDetails::detailsMatchMutoolInfo()
{
    const QString file = writeBytes(path(QStringLiteral("detailed.pdf")), detailedPdf("D:20240305140709+01'00'"));
    const MutoolInfo mutool = mutoolInfo(file);
    TarvikPDFReader window;
    window.load_pdf_file(file);
    QVERIFY(window.is_pdf_loaded);
    // The Page Size and Page Labels rows describe the current page, so the move to page 2 has to
    // be finished, and the labels read, before the dialog is built.
    QVERIFY(window.pdf_view->goToPage(2));
    QTRY_COMPARE(window.session->currentPage(), 2);
    QTRY_VERIFY(window.session->pageLabels().hasLabels());
    const auto dialog = readDialog(window);
    QVERIFY(dialog);

    // The specified rows come first and stay as they were.
    QCOMPARE(dialog->form->rowCount(), 9);
    QCOMPARE(formRow(dialog->form, QStringLiteral("Total Pages:")), QStringLiteral("2 pages"));

    // 14:07:09 at +01'00' is 13:07:09 UTC. The expected text is converted to local time, so the
    // test holds in whatever time zone it runs.
    const QDateTime created(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC);
    // The order matters: the comparison with mutool further down takes the first six entries as
    // plain strings, so the two dates must stay last.
    const QList<QPair<QString, QString>> info{
        {"Title:", "Annual Report"},     {"Author:", "Ann Author"},
        {"Subject:", "Finances"},         {"Keywords:", "money, year"},
        {"Creator:", "Writer"},           {"Producer:", "Fixture 1.0"},
        {"Creation Date:", created.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {"Modification Date:", QDateTime(QDate(2024, 1, 1), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
    };
    for (const auto &[label, value] : info)
        QCOMPARE(dialog->detailsRow(label), value);
    QCOMPARE(dialog->detailsRow(QStringLiteral("PDF Version:")), QStringLiteral("1.6"));
    // The current page is the Letter one.
    QCOMPARE(dialog->detailsRow(QStringLiteral("Page Size:")),
             QStringLiteral("215.9 × 279.4 mm (8.50 × 11.00 in), page 2"));
    QCOMPARE(dialog->detailsRow(QStringLiteral("Page Labels:")), QStringLiteral("Yes (this page: A-1)"));
    QCOMPARE(dialog->detailsRow(QStringLiteral("Encryption:")), QStringLiteral("None"));
    QCOMPARE(dialog->detailsRow(QStringLiteral("Permissions:")), QStringLiteral("All allowed"));
    QCOMPARE(dialog->detailsRow(QStringLiteral("Forms:")), QStringLiteral("Yes"));
    QCOMPARE(dialog->detailsRow(QStringLiteral("Annotations:")), QStringLiteral("Yes"));

    // The columns of the font list are name, type and embedded. Type and name are joined in the
    // spelling mutoolInfo uses.
    QSet<QString> fonts;
    QMap<QString, QString> embedded;
    for (int i = 0; i < dialog->fonts_view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = dialog->fonts_view->topLevelItem(i);
        fonts.insert(item->text(1) + QStringLiteral(" '") + item->text(0) + QLatin1Char('\''));
        embedded.insert(item->text(0), item->text(2));
    }
    QCOMPARE(dialog->fonts_label->text(), QStringLiteral("Fonts: 3 fonts"));
    QCOMPARE(fonts, (QSet<QString>{"Type1 'Helvetica'", "TrueType 'ABCDEF+Embedded'", "Type0 'GHIJKL+Cid'"}));
    QCOMPARE(embedded, (QMap<QString, QString>{{"Helvetica", "No"}, {"ABCDEF+Embedded", "Yes"}, {"GHIJKL+Cid", "Yes"}}));

    // The skip comes after the checks against known values, so those still count on a machine
    // without mutool.
    if (!mutool.ran)
        QSKIP("mutool is not installed: checked against the known values only");
    QCOMPARE(dialog->detailsRow(QStringLiteral("PDF Version:")), mutool.version);
    QVERIFY(!mutool.encrypted);
    // mutool prints the dictionary's strings in parentheses, so searching for "(Ann Author)"
    // demands the whole value and not just a part of it.
    for (const auto &[label, value] : info.mid(0, 6))
        QVERIFY2(mutool.info.contains(QLatin1Char('(') + value + QLatin1Char(')')), qPrintable(value));
    // mutool lists the fonts of the pages' own resources; the form's font
    // is found only by walking into the form.
    QVERIFY(mutool.fonts.contains(QStringLiteral("Type1 'Helvetica'")));
    QVERIFY(mutool.fonts.contains(QStringLiteral("TrueType 'ABCDEF+Embedded'")));
    // This is a subset test: whatever mutool lists must be in the dialog, while the dialog may
    // list more, such as the Type0 font inside the form.
    QVERIFY(fonts.contains(mutool.fonts));
}

void TestDocumentDetails::encryptedFileShowsItsPermissions()
{
    // Here mutool also makes the encrypted file, so without it there is nothing to test and the
    // skip comes first.
    const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    if (mutool.isEmpty())
        QSKIP("mutool is not installed");
    const QString plain = writeBytes(path(QStringLiteral("plain.pdf")), detailedPdf("D:20240305140709Z"));
    const QString file = path(QStringLiteral("locked.pdf"));
    // Printing and copying denied (bits 3 and 5 of /P cleared).
    QCOMPARE(QProcess::execute(mutool, {QStringLiteral("clean"), QStringLiteral("-E"), QStringLiteral("aes-128"),
                                        QStringLiteral("-U"), QStringLiteral("user"), QStringLiteral("-O"),
                                        QStringLiteral("owner"), QStringLiteral("-P"), QStringLiteral("-24"), plain,
                                        file}),
             0);
    // Reading the file back with the user password confirms that it really is encrypted before the
    // dialog is judged by it.
    const MutoolInfo info = mutoolInfo(file, QStringLiteral("user"));
    QVERIFY(info.ran && info.encrypted);

    // The answer must be queued before the load, because the password is asked for while the file
    // is being opened.
    _prompts->passwords = {QStringLiteral("user")};
    TarvikPDFReader window;
    window.load_pdf_file(file);
    QVERIFY(window.is_pdf_loaded);
    const auto dialog = readDialog(window);
    QVERIFY(dialog);
    QVERIFY2(dialog->detailsRow(QStringLiteral("Encryption:")).contains(QStringLiteral("AES")),
             qPrintable(dialog->detailsRow(QStringLiteral("Encryption:"))));
    // The low eight bits of -24 are 11101000. Counted from 1 at the right, bits 3 (print) and 5
    // (copy) are clear, while 4 (edit) and 6 (annotate) are set.
    QCOMPARE(dialog->detailsRow(QStringLiteral("Permissions:")),
             QStringLiteral("Print: No, Copy: No, Edit: Yes, Annotate: Yes"));
    // Compared with mutool's reading of the rewritten file instead of the fixture's 1.6, since the
    // file was written anew by another program.
    QCOMPARE(dialog->detailsRow(QStringLiteral("PDF Version:")), info.version);
    QCOMPARE(dialog->detailsRow(QStringLiteral("Title:")), QStringLiteral("Annual Report"));
    QCOMPARE(dialog->fonts_label->text(), QStringLiteral("Fonts: 3 fonts"));
}

void TestDocumentDetails::dateText_data()
{
    QTest::addColumn<QString>("pdf_date");
    QTest::addColumn<QDateTime>("when"); // invalid: not a date
    QTest::newRow("offset") << "D:20240305140709+01'00'" << QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC);
    // The offset is behind UTC, so it is added: 14:07:09 plus 5:30 gives 19:37:09 UTC.
    QTest::newRow("negative offset, no quotes") << "D:20240305140709-0530"
                                                << QDateTime(QDate(2024, 3, 5), QTime(19, 37, 9), Qt::UTC);
    QTest::newRow("UTC") << "D:20241231235959Z" << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC);
    // A QDateTime made without a time spec is local time, which is how a date without a zone must
    // be read.
    QTest::newRow("no zone: local") << "D:20240305140709" << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    // Parts left out take their lowest value, here 1 January at 00:00:00.
    QTest::newRow("year only") << "D:1999" << QDateTime(QDate(1999, 1, 1), QTime(0, 0));
    QTest::newRow("without D:") << "20240305" << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    // This row and the three after it give an invalid QDateTime, which tells dateText to expect
    // the original text with a note instead of a date.
    QTest::newRow("month 13") << "D:20241305140709Z" << QDateTime();
    QTest::newRow("hour 25") << "D:20240305250709Z" << QDateTime();
    QTest::newRow("offset 99 hours") << "D:20240305140709+99'00'" << QDateTime();
    QTest::newRow("words") << "last Tuesday" << QDateTime();
}

void TestDocumentDetails::dateText()
{
    QFETCH(QString, pdf_date);
    QFETCH(QDateTime, when);
    // An unreadable date is still shown as written, with a suffix, so the reader does not lose
    // what the file says.
    const QString expected = when.isValid()
                                 ? when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                 : pdf_date + QStringLiteral(" (not a valid date)");
    QCOMPARE(DocumentPropertiesDialog::dateText(pdf_date), expected);
}

void TestDocumentDetails::pageSizeText()
{
    // PDF sizes are in points, 72 to the inch: 595.276 / 72 is 8.27 in, or 210.0 mm, and 841.89 /
    // 72 is 11.69 in, or 297.0 mm.
    QCOMPARE(DocumentPropertiesDialog::pageSizeText(QSizeF(595.276, 841.89)),
             QStringLiteral("210.0 × 297.0 mm (8.27 × 11.69 in)"));
    // A 1 MB title or date with control characters comes out cleaned and cut.
    const QString huge = QStringLiteral("x\x01y") + QString(1 << 20, QLatin1Char('z'));
    // The text is no date, so the note is added too; the limit of 600 leaves room for it beyond
    // the cut text. The control character between x and y must come out as a space.
    const QString shown = DocumentPropertiesDialog::dateText(huge);
    QVERIFY(shown.size() < 600);
    QVERIFY(shown.startsWith(QStringLiteral("x y")));
    // A single entry must give a single row, with none for the keys that are absent.
    const auto rows = DocumentPropertiesDialog::infoRows({{QStringLiteral("Title"), huge}});
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows.first().second.size() <= 501);
}

void TestDocumentDetails::windowTitleCarriesTheDocumentTitle()
{
    const QString app = QStringLiteral("%1 v%2").arg(APP_NAME, APP_VERSION);
    FixtureOptions options;
    // The line break has to become a space, since a window title is one line.
    options.title = QStringLiteral("Annual\nReport");
    const QString titled = writePdf(path(QStringLiteral("titled.pdf")), options);
    options.title = QStringLiteral("named.pdf");
    const QString named = writePdf(path(QStringLiteral("named.pdf")), options);
    // Far over the limit: 119 characters are expected to remain, plus an ellipsis, 120 in all.
    options.title = QString(5000, QLatin1Char('t'));
    const QString huge = writePdf(path(QStringLiteral("huge.pdf")), options);
    const QString untitled = writePdf(path(QStringLiteral("untitled.pdf")), FixtureOptions{});

    TarvikPDFReader window;
    window.load_pdf_file(titled);
    QCOMPARE(window.windowTitle(), app + QStringLiteral(" - titled.pdf \u2014 Annual Report"));
    // Loading into the same window also shows that the title of the document before does not
    // linger.
    window.load_pdf_file(untitled);
    QCOMPARE(window.windowTitle(), app + QStringLiteral(" - untitled.pdf"));
    // A title that only repeats the file name adds nothing.
    window.load_pdf_file(named);
    QCOMPARE(window.windowTitle(), app + QStringLiteral(" - named.pdf"));
    window.load_pdf_file(huge);
    QCOMPARE(window.windowTitle(), app + QStringLiteral(" - huge.pdf \u2014 ") + QString(119, QLatin1Char('t'))
                                       + QChar(0x2026));

    // The preference turns it off.
    window.settings->setValue(DocumentTitle::SHOW_TITLE_KEY, false);
    // Loaded again after the change, so that the window title is built under the new setting.
    window.load_pdf_file(titled);
    QCOMPARE(window.windowTitle(), app + QStringLiteral(" - titled.pdf"));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestDocumentDetails)
#include "tst_document_details.moc"
