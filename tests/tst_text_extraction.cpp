// Text extraction: the command's guards, the dialog's three choices in both
// engines, progress, cancelling, lying page trees and saving. Text from the
// full engine is compared with MuPDF's own command-line tool.

#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"
#include "support/WindowTestFixture.h"

#include "app/window/TarvikPDFReader.h"
#include "session/DocumentSession.h"
#include "tools/TextExtractionDialog.h"
#include "tools/TextExtractor.h"
#include "view/PDFView.h"
#include "workflow/ReaderPreferences.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

// Drives the reader window and its text extraction dialog through real fixture PDFs and checks
// what the user would see: text, progress bar, status line and prompts. A test usually opens a
// generated document, builds a dialog on the window's session, picks a page choice, calls
// extract() and then inspects the widgets directly. The prompt recorder is shared state: it
// answers file dialogs, records messages, and is cleared after a document opens so that later
// checks see just what the tested step raised. Declaring EngineMode as a metatype lets the data
// tables carry the engine as a column.
Q_DECLARE_METATYPE(EngineMode)

namespace {
// Entry n - 1 belongs to page n. The phrases share no text with each other, so finding one in the
// output identifies its page.
const QStringList WORDS{QStringLiteral("Alpha apples"), QStringLiteral("Beta bananas"),
                        QStringLiteral("Gamma grapes"), QStringLiteral("Delta dates")};

// The page number counts from 1. If the tool cannot start or takes over a minute, the marker text
// is returned, so the comparison in the calling test fails with a readable reason.
QString mutoolText(const QString &pdf, int page)
{
    QProcess mutool;
    mutool.start(QStringLiteral("mutool"),
                 {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
                  QStringLiteral("-o"), QStringLiteral("-"), pdf, QString::number(page)});
    if (!mutool.waitForFinished(60000))
        return QStringLiteral("<mutool did not finish>");
    QString text = QString::fromUtf8(mutool.readAllStandardOutput());
    // mutool ends each page with a form feed line of its own.
    if (text.endsWith(QStringLiteral("\f\n")))
        text.chop(2);
    return text;
}

// A file that cannot be opened gives a marker instead of an empty array. saveText needs that
// difference, because it expects one saved file to exist and be empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

// QObject has to stay the first base class, as moc requires it under multiple inheritance. Qt Test
// runs the private slots as tests and feeds each one the rows of the slot with the same name plus
// "_data"; the helpers above the slots are plain private methods and are not run.
class TestTextExtraction : public QObject, private WindowTestFixture
{
    Q_OBJECT

private:
    // Starts from a new window each time, so nothing carries over from a window the test used
    // before. Clearing the prompts comes last, after opening, so that a count of records in the
    // test starts at zero.
    TarvikPDFReader &openDocument(EngineMode mode, const FixtureOptions &options,
                                  const QString &name = QStringLiteral("doc.pdf"))
    {
        newWindow(mode);
        window->open_file(writePdf(path(name), options));
        prompts->clear();
        return *window;
    }
    FixtureOptions wordPages(int pages = 4)
    {
        FixtureOptions options;
        options.pages = pages;
        options.page_texts = WORDS;
        return options;
    }
    // A combo box that is not editable ignores a text it does not list, so the comparison catches
    // a misspelt or renamed choice. A failed comparison returns from this helper alone; the
    // calling test is marked as failed but runs on.
    void choose(TextExtractionDialog &dialog, const QString &choice)
    {
        dialog.page_choice->setCurrentText(choice);
        QCOMPARE(dialog.page_choice->currentText(), choice);
    }

private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after each data row, not just once per test, so
    // the rows do not share a window.
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    void commandGuards_data()
    {
        QTest::addColumn<EngineMode>("mode");
        QTest::addColumn<QString>("title"); // of the warning, or of the dialog
        QTest::newRow("full engine") << EngineMode::Full << "Extract PDF Text";
        QTest::newRow("basic engine") << EngineMode::Basic << "Extract PDF Text";
        QTest::newRow("virtual mode") << EngineMode::Virtual << "Feature Unavailable";
    }
    void commandGuards()
    {
        QFETCH(EngineMode, mode);
        QFETCH(QString, title);
        newWindow(mode);
        // With no document open the same message is expected in all three modes. In virtual mode
        // this also fixes the order of the guards: the missing document is reported before the
        // missing engine.
        window->extract_text();
        QCOMPARE(prompts->last().title, QStringLiteral("Info"));
        QCOMPARE(prompts->last().text, QStringLiteral("Please open a PDF file first"));

        TarvikPDFReader &w = openDocument(mode, wordPages());
        // Runs while the command has its dialog up, which is the one moment the test can reach it.
        // A failed check inside the lambda leaves the lambda, not the test.
        prompts->on_dialog = [](QDialog *dialog) {
            auto *extraction = qobject_cast<TextExtractionDialog *>(dialog);
            QVERIFY(extraction);
            QCOMPARE(extraction->minimumSize(), QSize(600, 500));
            QCOMPARE(extraction->page_choice->count(), 3);
            QCOMPARE(extraction->page_choice->itemText(0), QStringLiteral("Current Page"));
            QCOMPARE(extraction->page_choice->itemText(1), QStringLiteral("All Pages"));
            QCOMPARE(extraction->page_choice->itemText(2), QStringLiteral("Page Range"));
            QVERIFY(extraction->text_area->isReadOnly());
            QVERIFY(extraction->progress_bar->isHidden());
            const QList<QAbstractButton *> buttons = extraction->button_box->buttons();
            QCOMPARE(buttons.size(), 3);
            QCOMPARE(extraction->button_box->buttonRole(extraction->close_button), QDialogButtonBox::RejectRole);
        };
        w.extract_text();
        // Opening the document cleared the earlier "Info" prompt, so a count of one means the
        // command raised either its dialog or the warning, never both.
        QCOMPARE(prompts->records.size(), 1);
        QCOMPARE(prompts->last().title, title);
        if (mode == EngineMode::Virtual) {
            QCOMPARE(prompts->last().kind, PromptRecord::Kind::Warning);
            QCOMPARE(prompts->last().text, QStringLiteral("PDF text extraction requires PDF engine support.\n"
                                                          "Please install PDF module from Tools menu."));
        }
    }

    void extraction_data()
    {
        QTest::addColumn<EngineMode>("mode");
        QTest::addColumn<QString>("choice");
        // Crosses two engines with three choices, giving six rows with names such as "basic
        // engine, All Pages".
        for (EngineMode mode : {EngineMode::Full, EngineMode::Basic}) {
            const char *engine = mode == EngineMode::Full ? "full" : "basic";
            for (const char *choice : {"Current Page", "All Pages", "Page Range"})
                QTest::addRow("%s engine, %s", engine, choice) << mode << QString::fromLatin1(choice);
        }
    }
    void extraction()
    {
        QFETCH(EngineMode, mode);
        QFETCH(QString, choice);
        TarvikPDFReader &w = openDocument(mode, wordPages());
        // Moves off the first page so that "Current Page" has to follow the view: page 2 must give
        // WORDS[1] and not WORDS[0].
        QVERIFY(w.pdf_view->goToPage(2));
        TextExtractionDialog dialog(*w.session, &w);
        choose(dialog, choice);
        // Planted so that the check further down can tell replacing the text from appending to it.
        dialog.text_area->setPlainText(QStringLiteral("previous run"));
        dialog.extract();

        QVERIFY(prompts->records.isEmpty());
        const QString text = dialog.text_area->toPlainText();
        QCOMPARE(w.status_label->text(), QStringLiteral("Text extraction complete"));
        QCOMPARE(dialog.progress_bar->value(), 100);
        QVERIFY(dialog.progress_bar->isHidden());
        QVERIFY(dialog.extract_button->isEnabled());
        QVERIFY(!text.contains(QStringLiteral("previous run")));
        if (choice == QStringLiteral("Current Page")) {
            QVERIFY(!text.contains(QStringLiteral("---")));
            QVERIFY(text.contains(WORDS[1]));
            QVERIFY(!text.contains(WORDS[0]));
            // An exact match with the tool is asked of the full engine alone; for the basic engine
            // it is enough that the right page's words are there.
            if (mode == EngineMode::Full)
                QCOMPARE(text, mutoolText(w.current_file, 2));
            return;
        }
        // Every page, each behind its separator line; the first line is empty.
        QVERIFY(text.startsWith(QStringLiteral("\n--- Page 1 ---\n")));
        // The position only moves forward, which proves the order as well as the presence of the
        // pages. Page 1's separator is found at 0 and is 16 characters long, so its words come at
        // 16 or later, and the search for page 2 begins there. A missing piece gives -1 and fails
        // the check that follows.
        qsizetype at = 0;
        for (int page = 1; page <= 4; ++page) {
            const qsizetype separator = text.indexOf(QStringLiteral("\n--- Page %1 ---\n").arg(page), at);
            QVERIFY2(separator >= at, qPrintable(text));
            at = text.indexOf(WORDS[page - 1], separator);
            QVERIFY(at > separator);
        }
        QVERIFY(text.endsWith(QLatin1Char('\n')));
    }

    // "Page Range" asks for the first and last page, the whole document at
    // first, and extracts exactly those.
    void pageRangeExtractsTheChosenPages_data()
    {
        QTest::addColumn<EngineMode>("mode");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("full engine, middle pages") << EngineMode::Full << 2 << 3;
        QTest::newRow("basic engine, middle pages") << EngineMode::Basic << 2 << 3;
        QTest::newRow("full engine, last page") << EngineMode::Full << 4 << 4;
        QTest::newRow("basic engine, first page") << EngineMode::Basic << 1 << 1;
    }
    void pageRangeExtractsTheChosenPages()
    {
        QFETCH(EngineMode, mode);
        QFETCH(int, first);
        QFETCH(int, last);
        TarvikPDFReader &w = openDocument(mode, wordPages());
        TextExtractionDialog dialog(*w.session, &w);
        // A child widget never counts as visible while its window is hidden, so without show() the
        // check after the choice would fail.
        dialog.show();
        QVERIFY(!dialog.range_row->isVisible());
        choose(dialog, QStringLiteral("Page Range"));
        QVERIFY(dialog.range_row->isVisible());
        QCOMPARE(dialog.first_page_box->value(), 1);
        QCOMPARE(dialog.last_page_box->value(), 4);
        QCOMPARE(dialog.last_page_box->maximum(), 4);
        dialog.last_page_box->setValue(last);
        dialog.first_page_box->setValue(first);
        dialog.extract();

        QVERIFY(prompts->records.isEmpty());
        const QString text = dialog.text_area->toPlainText();
        // Both ends are included: pages 2 to 3 give two separators, and 4 to 4 gives one.
        QCOMPARE(text.count(QStringLiteral("--- Page ")), last - first + 1);
        QVERIFY2(text.startsWith(QStringLiteral("\n--- Page %1 ---\n").arg(first)), qPrintable(text));
        // Tests each page in both directions: words inside the range must be present, words
        // outside it must be absent.
        for (int page = 1; page <= 4; ++page)
            QCOMPARE(text.contains(WORDS[page - 1]), page >= first && page <= last);
        QCOMPARE(dialog.progress_bar->value(), 100);
        QCOMPARE(w.status_label->text(), QStringLiteral("Text extraction complete"));

        // The range never runs backwards.
        dialog.first_page_box->setValue(4);
        // Raising the first page above the last pulls the last page up with it. Lowering the last
        // page to 1 then pulls the first page down from 4.
        QCOMPARE(dialog.last_page_box->value(), 4);
        dialog.last_page_box->setValue(1);
        QCOMPARE(dialog.first_page_box->value(), 1);
    }

    void progressPercent_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        // The expected 57 pins down the rounding. In double arithmetic 29 / 50 * 100 comes to
        // slightly less than 58 and is cut to 57, while integer arithmetic, 2900 / 50, would give
        // 58.
        QTest::newRow("29 of 50") << 29 << 50 << 57;
        QTest::newRow("1 of 3") << 1 << 3 << 33;
        QTest::newRow("last page") << 7 << 7 << 100;
    }
    void progressPercent()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(int, percent);
        QCOMPARE(TextExtractor::progress_percent(done, total), percent);
    }

    // Extraction reads the document as it was opened (the version on
    // screen), not whatever the file on disk has become since.
    void extractionReadsTheOpenVersion()
    {
        TarvikPDFReader &w = openDocument(EngineMode::Full, wordPages(4));
        // With reloading on change left on, the window could take up the rewritten file, and the
        // test would no longer be about the version first opened. The preference must be stored
        // before apply_preferences() is called.
        QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader"))
            .setValue(ReaderPreferences::RELOAD_ON_CHANGE_KEY, false);
        w.apply_preferences();
        TextExtractionDialog dialog(*w.session, &w);
        choose(dialog, QStringLiteral("All Pages"));
        dialog.extract();
        const QString before = dialog.text_area->toPlainText();
        // The file shrinks on disk after it was opened.
        writePdf(w.current_file, wordPages(2));
        w.status_label->setText(QStringLiteral("before"));

        // The range is left at its starting values, pages 1 to 4, so its output has to equal that
        // of "All Pages".
        choose(dialog, QStringLiteral("Page Range"));
        dialog.extract();
        QVERIFY(prompts->records.isEmpty());
        QCOMPARE(dialog.text_area->toPlainText(), before);
        choose(dialog, QStringLiteral("All Pages"));
        dialog.extract();
        QCOMPARE(dialog.text_area->toPlainText(), before);
        // Makes sure the reference text itself reached page 4; otherwise equal but shortened texts
        // would pass.
        QVERIFY(before.contains(QStringLiteral("--- Page 4 ---")));
    }

    void lyingPageCountStopsAtTheRealPages_data()
    {
        QTest::addColumn<EngineMode>("mode");
        QTest::addColumn<int>("pages");
        QTest::newRow("full engine") << EngineMode::Full << 3;
        // Poppler refuses a count above the number of objects: no page at
        // all, so the file does not open.
        QTest::newRow("basic engine") << EngineMode::Basic << 0;
    }
    void lyingPageCountStopsAtTheRealPages()
    {
        QFETCH(EngineMode, mode);
        QFETCH(int, pages);
        FixtureOptions options = wordPages(3);
        // The largest signed 32-bit number, declared for a document that has three pages. A loop
        // that trusted it would run for two billion rounds.
        options.count_text = "2147483647";
        TarvikPDFReader &w = openDocument(mode, options);
        QCOMPARE(w.is_pdf_loaded, pages > 0);
        if (!w.is_pdf_loaded)
            return;
        TextExtractionDialog dialog(*w.session, &w);
        choose(dialog, QStringLiteral("All Pages"));
        dialog.extract();
        QVERIFY(prompts->records.isEmpty());
        const QString text = dialog.text_area->toPlainText();
        // One separator for each real page shows that the run ended at page 3 and added no empty
        // pages after it.
        QCOMPARE(text.count(QStringLiteral("--- Page ")), pages);
        if (pages > 0) {
            QVERIFY2(text.contains(QStringLiteral("--- Page 3 ---")) && text.contains(WORDS[2]), qPrintable(text));
            // Three pages measured against the declared count would round down to 0 percent, so
            // the bar has to be brought to 100 when the run ends early.
            QCOMPARE(dialog.progress_bar->value(), 100);
            QCOMPARE(w.status_label->text(), QStringLiteral("Text extraction complete"));
        }
    }

    void pagesWithoutText()
    {
        FixtureOptions options;
        options.pages = 2;
        options.page_texts = {QString(), QString()};
        TarvikPDFReader &w = openDocument(EngineMode::Full, options);
        TextExtractionDialog dialog(*w.session, &w);
        // No choice is made first, so this uses the dialog's initial one. The output has no
        // separators, which is why it can count as empty.
        dialog.extract();
        QVERIFY(dialog.text_area->toPlainText().trimmed().isEmpty());
        QCOMPARE(w.status_label->text(), QStringLiteral("No text content extracted"));
        // The separators alone count as content.
        choose(dialog, QStringLiteral("All Pages"));
        dialog.extract();
        QCOMPARE(w.status_label->text(), QStringLiteral("Text extraction complete"));
    }

    void cancelKeepsTheText()
    {
        TarvikPDFReader &w = openDocument(EngineMode::Basic, wordPages(60));
        TextExtractionDialog dialog(*w.session, &w);
        choose(dialog, QStringLiteral("All Pages"));
        dialog.text_area->setPlainText(QStringLiteral("kept"));
        int cancelled_at = -1;
        // The slot runs inside extract(), so cancelling happens in the middle of the run without a
        // timer or a second thread. Values of 0 are passed over because they may just be the bar's
        // reset, and cancelled_at makes sure the cancel is sent once. With 60 pages, plenty remain
        // after the first step.
        connect(dialog.progress_bar, &QProgressBar::valueChanged, &dialog, [&](int value) {
            if (value > 0 && cancelled_at < 0) {
                QVERIFY(dialog.cancel_button->isVisible() || dialog.isHidden());
                QVERIFY(!dialog.extract_button->isEnabled());
                cancelled_at = value;
                dialog.cancel_extraction();
            }
        });
        dialog.extract();
        // Proves that the slot did fire, so the checks below describe a cancelled run.
        QVERIFY(cancelled_at > 0);
        QVERIFY(prompts->records.isEmpty());
        QCOMPARE(dialog.text_area->toPlainText(), QStringLiteral("kept"));
        QCOMPARE(w.status_label->text(), QStringLiteral("Text extraction cancelled"));
        QVERIFY(dialog.extract_button->isEnabled());
    }

    void saveText()
    {
        // The name has two dots to show that only the last suffix is dropped: "minutes.final.pdf"
        // leads to the suggestion "minutes.final_extracted.txt".
        TarvikPDFReader &w = openDocument(EngineMode::Basic, wordPages(), QStringLiteral("minutes.final.pdf"));
        TextExtractionDialog dialog(*w.session, &w);

        // Before any extraction: an empty file.
        const QString empty = path(QStringLiteral("empty.txt"));
        // Queues the answer for the next file prompt, so the path has to be set before save_text()
        // is called.
        prompts->paths = {empty};
        dialog.save_text();
        QCOMPARE(prompts->last().kind, PromptRecord::Kind::SaveFile);
        QCOMPARE(prompts->last().parent, static_cast<QWidget *>(&dialog));
        QCOMPARE(prompts->last().title, QStringLiteral("Save Text"));
        QCOMPARE(prompts->last().text, path(QStringLiteral("minutes.final_extracted.txt")));
        QCOMPARE(prompts->last().filter, QStringLiteral("Text Files (*.txt);;All Files (*.*)"));
        QCOMPARE(readAll(empty), QByteArray());
        QCOMPARE(w.status_label->text(), QStringLiteral("Text saved to: empty.txt"));

        // UTF-8 without a byte-order mark, the platform's line ends.
        dialog.text_area->setPlainText(QStringLiteral("Grüße\nzweite Zeile"));
        const QString saved = path(QStringLiteral("saved.txt"));
        prompts->paths = {saved};
        dialog.save_text();
#ifdef Q_OS_WIN
        QCOMPARE(readAll(saved), QStringLiteral("Grüße\r\nzweite Zeile").toUtf8());
#else
        // The umlaut and the sharp s take two bytes each in UTF-8, so a save in a one-byte
        // encoding would not match. Comparing the whole content also rules out a mark at the start
        // or an added line end.
        QCOMPARE(readAll(saved), QStringLiteral("Grüße\nzweite Zeile").toUtf8());
#endif

        // Cancelled: nothing at all.
        prompts->clear();
        w.status_label->setText(QStringLiteral("before"));
        dialog.save_text();
        // The one record is the file prompt itself; giving up there must bring no message and
        // leave the status line alone.
        QCOMPARE(prompts->records.size(), 1);
        QCOMPARE(w.status_label->text(), QStringLiteral("before"));

        // A folder that does not exist.
        prompts->paths = {path(QStringLiteral("missing/folder/out.txt"))};
        dialog.save_text();
        QCOMPARE(prompts->last().kind, PromptRecord::Kind::Critical);
        QCOMPARE(prompts->last().title, QStringLiteral("Save Failed"));
        // Only the fixed opening is compared, which leaves the wording of the reason after it
        // free.
        QVERIFY(prompts->last().text.startsWith(QStringLiteral("Error saving text:\n")));
        QCOMPARE(w.status_label->text(), QStringLiteral("before"));
    }
};

// Creates the application object that widgets need and runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestTextExtraction)
#include "tst_text_extraction.moc"
