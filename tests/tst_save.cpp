// Saving annotations into the file and the question before unsaved changes
// go, through the real main window with every box answered by the recorder.
#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"
#include "support/WindowTestFixture.h"

#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "document/DocumentSource.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "integration/HelpDialog.h"
#include "tools/AnnotationTool.h"
#include "workflow/DocumentReloader.h"
#include "workflow/DocumentSaver.h"
#include "workflow/ReaderPreferences.h"
#include "workflow/UnsavedChangesGuard.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>

// Lets the message box buttons travel as a column type in the data tables below, where QFETCH
// takes them back by type. The macro specialises a Qt template, so it has to stay outside the
// anonymous namespace.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// An unreadable file and an empty one both come back as an empty array, so a comparison says
// something only when the expected bytes are not empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The annotations of page `page` (1-based) as a fresh engine reads the file.
QList<PdfAnnotation> annotationsInFile(const QString &path, int page = 1, const QString &password = {})
{
    QString error;
    // The handle opened here is separate from the reader's, so the result shows what has reached
    // the disk and not what the window still holds in memory.
    auto document = facilities().full_engine->open(path, &error);
    QList<PdfAnnotation> annotations;
    // A file that does not open gives the same empty list as a file without annotations.
    if (!document)
        return annotations;
    // An encrypted file opens locked, so the password has to go in before the annotations are
    // read.
    if (!password.isEmpty())
        document->unlock(password);
    // Callers count pages from 1 and the engine from 0: page 2 is asked for as index 1.
    document->pageAnnotations(page - 1, &annotations, &error);
    return annotations;
}

// One fixed rectangle is enough, because the tests count annotations and do not compare their
// shape.
PdfNewAnnotation highlight()
{
    PdfNewAnnotation annotation;
    annotation.type = QStringLiteral("Highlight");
    annotation.quads = {QRectF(72, 80, 200, 20)};
    return annotation;
}

// A three-page PDF of about 9 MB, more than the reader holds in memory: its
// engine handle reads the file on disk as it goes.
QByteArray largePdf()
{
    // 9 * 1024 * 1024 is 9437184 bytes. They end up in object 7, which no page refers to; the
    // pages draw the empty stream in object 6, so the size costs nothing when a page is shown.
    const QByteArray filler(9 * 1024 * 1024, 'x');
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
    };
    // An object's number is its place in the list plus one, so these become objects 3, 4 and 5, as
    // /Kids above names them. Adding an object earlier in the list would shift the numbers written
    // into the dictionaries.
    for (int i = 0; i < 3; ++i)
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>";
    objects << "<< /Length 0 >>\nstream\n\nendstream";
    objects << "<< /Length " + QByteArray::number(filler.size()) + " >>\nstream\n" + filler + "\nendstream";
    QByteArray out = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset has to be taken before the object is appended, since the cross-reference
        // table points at its first byte. Object 1 follows the nine bytes of the header line, so
        // its offset is 9.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Seven objects give a table of 8 entries, because entry 0 is the head of the free list.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // A cross-reference entry is exactly 20 bytes long: ten digits, then ten more characters
    // including the space before the newline. Offset 9 becomes 0000000009.
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

// The tests share one pattern: write a PDF, open it in a real window, add a highlight, queue the
// answers on the prompts and trigger the command. The outcome is then read from two sides, the
// file through a fresh engine handle and the open document through the reader's own. Answers have
// to be queued before the command, which asks while it runs. The fixture is set up and torn down
// around each test, so no window or prompt carries over.
class TestSave : public QObject, private WindowTestFixture
{
    Q_OBJECT

private:
    // Tests that replace a file give the newcomer another page count, so that the count alone
    // tells which version is on disk or on screen.
    QString fixture(const QString &name, int pages = 3)
    {
        FixtureOptions options;
        options.pages = pages;
        return writePdf(path(name), options);
    }

    // Gives a window with one unsaved highlight on page 1. A failure to add it is only logged,
    // because QVERIFY returns without a value and cannot be used in a function that returns a
    // reference; the caller's own checks then fail.
    TarvikPDFReader &openAnnotated(const QString &file)
    {
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        if (w.tray_icon)
            w.tray_icon->hide();
        w.open_file(file);
        QString error;
        if (!w.annotation_tool->add(1, highlight(), nullptr, &error))
            qWarning("annotation failed: %s", qPrintable(error));
        // Drops what was recorded while opening, so that a test's count of records starts from
        // zero with the command it triggers. Tests queue their answers after this call.
        prompts->clear();
        return w;
    }

    // Counts in the document the window has open, saved or not, which makes it the counterpart of
    // annotationsInFile(). The lock is held for the whole read because the engine document is
    // shared with the reader.
    int engineAnnotationCount(TarvikPDFReader &w, int page = 1)
    {
        QMutexLocker locker(&w.pdf_document->engineLock());
        QList<PdfAnnotation> annotations;
        QString error;
        w.pdf_document->engineDocument()->pageAnnotations(page - 1, &annotations, &error);
        return int(annotations.size());
    }

private Q_SLOTS:
    // Runs before each test and each data row; a failure here keeps that test from running.
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    void initTestCase()
    {
        // Runs once, ahead of the first init(). The mode is chosen before the facilities are asked
        // for the engine, and a skip here skips the tests of the whole class.
        useEngineMode(EngineMode::Full);
        if (!facilities().full_engine)
            QSKIP("The MuPDF engine module is not built");
    }

    // Save and its button act only with unsaved changes; Save As with a document.
    void commandsFollowTheChanges()
    {
        // With no document open, all three commands have to be off.
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        QVERIFY(!w.save_action->isEnabled());
        QVERIFY(!w.save_as_action->isEnabled());
        QVERIFY(!w.save_btn->isEnabled());
        const QString file = fixture(QStringLiteral("a.pdf"));
        const QByteArray original = readAll(file);
        w.open_file(file);
        QVERIFY(w.is_pdf_loaded);
        QVERIFY(!w.save_action->isEnabled());
        QVERIFY(w.save_as_action->isEnabled());
        const QString clean_title = w.windowTitle();
        QVERIFY(!clean_title.startsWith(QLatin1Char('*')));

        // The highlight goes on page 2, so the counts below ask for page 2 as well.
        QVERIFY(w.annotation_tool->add(2, highlight()));
        QVERIFY(w.save_action->isEnabled());
        QVERIFY(w.save_btn->isEnabled());
        // The star is the sole difference in the title, so that saving can bring back exactly the
        // clean one.
        QCOMPARE(w.windowTitle(), QLatin1Char('*') + clean_title);

        // As Help says: the toolbar's "Save".
        w.save_btn->click();
        // Saving to a file that is already known and unchanged on disk must not ask anything.
        QCOMPARE(prompts->records.size(), 0);
        QVERIFY(!w.save_action->isEnabled());
        QCOMPARE(w.windowTitle(), clean_title);
        const QByteArray saved = readAll(file);
        QVERIFY(saved.size() > original.size());
        // The save appends to the file: the original bytes stay in front unaltered and the
        // annotation comes after them. A full rewrite would fail here even if the annotation were
        // there.
        QVERIFY(saved.startsWith(original));
        QCOMPARE(annotationsInFile(file, 2).size(), 1);
        // The reader takes the saved file back and still shows the highlight.
        QTRY_VERIFY(w.session->source()->fileUnchanged());
        QCOMPARE(engineAnnotationCount(w, 2), 1);
        QVERIFY(!w.session->changes().hasUnsavedChanges());
    }

    void helpTellsHowToAnnotateAndSave()
    {
        // The comparison is made on plain text, so that tags inside a sentence do not break a
        // match, and a heading can be found as a word that ends its line.
        const QString html = QTextDocumentFragment::fromHtml(HelpDialog::help_html()).toPlainText();
        QVERIFY(html.contains(QStringLiteral("Save File: Click \"Save\" or \"Save As\" button")));
        QVERIFY(html.contains(QStringLiteral("Annotations\n")));
        for (const char *keys : {"Ctrl+Alt+H", "Ctrl+Alt+U", "Ctrl+Alt+S", "Ctrl+Alt+N", "Ctrl+Shift+S"})
            QVERIFY2(html.contains(QLatin1String(keys)), keys);
    }

    void saveAsWritesACopy_data()
    {
        QTest::addColumn<QString>("filter");
        // Tells whether the copy has to begin with the original's bytes: appended changes keep
        // them, a compacted file is written anew.
        QTest::addColumn<bool>("prefix");
        QTest::addRow("incremental") << DocumentSaver::PDF_FILTER << true;
        QTest::addRow("compacted") << DocumentSaver::COMPACT_FILTER << false;
    }

    void saveAsWritesACopy()
    {
        QFETCH(QString, filter);
        QFETCH(bool, prefix);
        const QString file = fixture(QStringLiteral("b.pdf"));
        const QByteArray original = readAll(file);
        TarvikPDFReader &w = openAnnotated(file);
        // The name is given without an extension on purpose; the copy is expected under the same
        // name with .pdf added.
        const QString copy = path(QStringLiteral("copy"));
        prompts->paths << copy;
        prompts->selected_filters << filter;
        w.save_as_action->trigger();
        QCOMPARE(prompts->records.size(), 1);
        QCOMPARE(prompts->last().kind, PromptRecord::Kind::SaveFile);
        const QString written = copy + QStringLiteral(".pdf");
        // The annotation goes to the copy alone, and the file it was made in stays byte for byte
        // the same.
        QCOMPARE(readAll(file), original);
        QCOMPARE(readAll(written).startsWith(original), prefix);
        QCOMPARE(annotationsInFile(written).size(), 1);
        // After Save As the reader works on the copy. Canonical paths are compared because a
        // temporary directory may be reached through a symbolic link.
        QCOMPARE(QFileInfo(w.current_file).canonicalFilePath(), QFileInfo(written).canonicalFilePath());
        QVERIFY(!w.session->changes().hasUnsavedChanges());
        QCOMPARE(engineAnnotationCount(w), 1);
    }

    // A write that fails half-way leaves the file as it was, no temporary
    // file behind, the changes still in the reader, and says why.
    void failedSaveKeepsEverything()
    {
        const QString file = fixture(QStringLiteral("c.pdf"));
        const QByteArray original = readAll(file);
        TarvikPDFReader &w = openAnnotated(file);
        // Hidden files are listed too, so that a leftover temporary file with a leading dot would
        // show up in the comparison afterwards.
        const QStringList before = QDir(path(QString())).entryList(QDir::Files | QDir::Hidden);
        // Stands in for the step that writes the temporary file: it leaves a truncated PDF there
        // and reports failure, as a full disk would. The reason it sets has to reach the user's
        // message, which is checked below.
        w.document_saver->setWriteStep([](const QString &temporary, bool, QString *error) {
            QFile half(temporary);
            half.open(QIODevice::WriteOnly);
            half.write("%PDF-1.7\n1 0 obj\n<<");
            *error = QStringLiteral("No space left on device");
            return false;
        });
        w.save_action->trigger();
        QCOMPARE(readAll(file), original);
        QCOMPARE(QDir(path(QString())).entryList(QDir::Files | QDir::Hidden), before);
        QVERIFY(w.session->changes().hasUnsavedChanges());
        QVERIFY(w.save_action->isEnabled());
        QCOMPARE(prompts->records.size(), 1);
        QCOMPARE(prompts->last().kind, PromptRecord::Kind::Critical);
        QVERIFY2(prompts->last().text.contains(QStringLiteral("No space left on device")),
                 qPrintable(prompts->last().text));
        QVERIFY(prompts->last().text.contains(QStringLiteral("c.pdf")));
    }

    void fileChangedOnDiskAsks_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        // The replacement has 5 pages and the reader's document 3, so the page count shows whose
        // version survived.
        QTest::addColumn<int>("pages_after");
        QTest::addColumn<bool>("annotated");
        QTest::addRow("cancel") << QMessageBox::Cancel << 5 << false;
        QTest::addRow("overwrite") << QMessageBox::Yes << 3 << true;
    }

    void fileChangedOnDiskAsks()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(int, pages_after);
        QFETCH(bool, annotated);
        const QString file = fixture(QStringLiteral("d.pdf"));
        TarvikPDFReader &w = openAnnotated(file);
        // The reloader would notice the new file by itself and put its own question; with it off,
        // the question recorded is the one from saving.
        w.document_reloader->setEnabled(false);
        // Another program replaces the file with a newer one.
        fixture(QStringLiteral("d-new.pdf"), 5);
        // QFile::rename does not replace an existing file, so the old one has to go first.
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::rename(path(QStringLiteral("d-new.pdf")), file));
        prompts->buttons << answer;
        w.save_action->trigger();
        QCOMPARE(prompts->records.size(), 1);
        QCOMPARE(prompts->last().text, DocumentSaver::changedOnDiskText(QStringLiteral("d.pdf")));
        QString error;
        auto reread = facilities().full_engine->open(file, &error);
        int pages = 0;
        QVERIFY(reread && reread->pageCount(&pages, &error));
        QCOMPARE(pages, pages_after);
        QCOMPARE(!annotationsInFile(file).isEmpty(), annotated);
        // Cancel leaves the highlight unsaved in the reader, while overwriting puts it on disk and
        // settles the changes.
        QCOMPARE(w.session->changes().hasUnsavedChanges(), !annotated);
    }

    // A file read from disk as the engine goes is added to all the same,
    // by a few kilobytes.
    void largeFileSavedIncrementally()
    {
        const QString file = writeBytes(path(QStringLiteral("large.pdf")), largePdf());
        const QByteArray original = readAll(file);
        TarvikPDFReader &w = openAnnotated(file);
        // Checks the premise: if the reader held this file in memory, the test would no longer
        // cover saving from a handle that reads the disk.
        QVERIFY(!w.session->source()->heldInMemory());
        QVERIFY(w.document_saver->save());
        const QByteArray saved = readAll(file);
        QVERIFY(saved.startsWith(original));
        // The limit rules out a second copy of the 9 MB: only the added annotation and its
        // bookkeeping fit below 4096 bytes.
        QVERIFY(saved.size() - original.size() < 4096);
        QCOMPARE(annotationsInFile(file).size(), 1);
    }

    // Rewritten in place, the file no longer holds what the engine reads:
    // nothing is written from it, and the reader says so.
    void fileRewrittenInPlaceIsNotSavedOver()
    {
        const QString file = writeBytes(path(QStringLiteral("in-place.pdf")), largePdf());
        TarvikPDFReader &w = openAnnotated(file);
        w.document_reloader->setEnabled(false);
        const QByteArray newer = makePdf(FixtureOptions{.pages = 2});
        {
            // The same file is truncated and refilled, not removed and replaced, so a handle
            // already open on it sees the new bytes. The inner block closes the file, which
            // flushes the write before the save begins.
            QFile rewrite(file);
            QVERIFY(rewrite.open(QIODevice::WriteOnly | QIODevice::Truncate));
            rewrite.write(newer);
        }
        // Even a Yes to overwriting must not lead to a write, because the bytes the engine would
        // build on are gone.
        prompts->buttons << QMessageBox::Yes;
        QVERIFY(!w.document_saver->save());
        // The other program's two-page file stays untouched, and the highlight stays unsaved in
        // the reader.
        QCOMPARE(readAll(file), newer);
        QVERIFY(w.session->changes().hasUnsavedChanges());
        QCOMPARE(prompts->last().kind, PromptRecord::Kind::Critical);
        QVERIFY2(prompts->last().text.contains(QStringLiteral("rewritten on disk")), qPrintable(prompts->last().text));
    }

    void readOnlyFileOffersSaveAs()
    {
        const QString file = fixture(QStringLiteral("e.pdf"));
        const QByteArray original = readAll(file);
        TarvikPDFReader &w = openAnnotated(file);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // Yes accepts the offer, and the path on the next line answers the file dialog that
        // follows. That makes the two records counted below.
        prompts->buttons << QMessageBox::Yes;
        prompts->paths << path(QStringLiteral("e-copy.pdf"));
        w.save_action->trigger();
        QCOMPARE(prompts->records.size(), 2);
        QCOMPARE(prompts->records.first().kind, PromptRecord::Kind::Question);
        QVERIFY(prompts->records.first().text.contains(QStringLiteral("read-only")));
        QCOMPARE(readAll(file), original);
        QCOMPARE(annotationsInFile(path(QStringLiteral("e-copy.pdf"))).size(), 1);
    }

    void savedFileKeepsItsPermissions()
    {
        const QString file = fixture(QStringLiteral("f.pdf"));
        // Write access for the group is unlikely to come from defaults, so a save that puts a new
        // file in place without copying the permissions would show.
        const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                 | QFileDevice::WriteGroup;
        QFile::setPermissions(file, permissions);
        TarvikPDFReader &w = openAnnotated(file);
        QVERIFY(w.document_saver->save());
        // The mask keeps the owner, group and other digits and drops the User digit, with which Qt
        // reports what the current user may do. The permissions set above come to 0x6060 on both
        // sides.
        QCOMPARE(int(QFile::permissions(file) & 0x7077), int(permissions & 0x7077));
    }

    void encryptedFileStaysEncrypted()
    {
        FixtureOptions options;
        options.user_password = QStringLiteral("pw");
        const QString file = writePdf(path(QStringLiteral("g.pdf")), options);
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        // The password is queued before the file is opened, since opening asks for it.
        prompts->passwords << QStringLiteral("pw");
        w.open_file(file);
        QVERIFY(w.is_pdf_loaded);
        QVERIFY(w.annotation_tool->add(1, highlight()));
        QVERIFY(w.document_saver->save());
        QString error;
        auto reread = facilities().full_engine->open(file, &error);
        // A fresh handle has to find the file locked; saving must not write it out in the clear.
        QVERIFY(reread && reread->isLocked());
        QCOMPARE(annotationsInFile(file, 1, QStringLiteral("pw")).size(), 1);
    }

    // Closing, opening another file, exiting and a newer version on disk all
    // ask first; Cancel keeps the document and its changes, Discard lets it
    // go as it is on disk, Save writes the changes first.
    void unsavedChangesAskFirst_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        // Four ways of leaving the document times three answers make twelve rows.
        for (const char *how : {"close", "open", "exit", "reload"}) {
            QTest::addRow("%s, cancel", how) << how << QMessageBox::Cancel;
            QTest::addRow("%s, discard", how) << how << QMessageBox::Discard;
            QTest::addRow("%s, save", how) << how << QMessageBox::Save;
        }
    }

    void unsavedChangesAskFirst()
    {
        QFETCH(QString, how);
        QFETCH(QMessageBox::StandardButton, answer);
        const QString file = fixture(QStringLiteral("h.pdf"));
        const QString other = fixture(QStringLiteral("other.pdf"), 2);
        TarvikPDFReader &w = openAnnotated(file);
        // The text comes from the guard itself, so the question can be picked out among other
        // boxes without repeating its wording here.
        const QString question = UnsavedChangesGuard::questionText(QStringLiteral("h.pdf"));
        if (how == QLatin1String("close")) {
            prompts->buttons << answer;
            w.close_current_file();
        } else if (how == QLatin1String("open")) {
            // In the same tab: the document on screen goes.
            QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader"))
                .setValue(ReaderPreferences::OPEN_IN_NEW_TABS_KEY, false);
            prompts->buttons << answer;
            w.open_file(other);
        } else if (how == QLatin1String("exit")) {
            // "Are you sure you want to exit?" first.
            prompts->buttons << QMessageBox::Yes << answer;
            w.show();
            w.close();
        } else {
            // A newer version of the file appears on disk.
            prompts->buttons << answer << QMessageBox::Yes; // Save then asks about the change on disk
            // The newer version has 5 pages and no annotations, against 3 pages in the reader,
            // which the checks at the end rely on.
            writeBytes(path(QStringLiteral("h-new.pdf")), makePdf(FixtureOptions{.pages = 5}));
            QVERIFY(QFile::remove(file));
            QVERIFY(QFile::rename(path(QStringLiteral("h-new.pdf")), file));
            // The change on disk is noticed some time after the rename, so the test waits up to
            // ten seconds for the question itself and not just for a first record.
            QTRY_VERIFY_WITH_TIMEOUT(std::any_of(prompts->records.begin(), prompts->records.end(),
                                                 [&](const PromptRecord &r) { return r.text == question; }),
                                     10000);
        }
        // Searched by text, because exiting records its own question first and a reload can record
        // another one after.
        const auto asked = std::find_if(prompts->records.begin(), prompts->records.end(),
                                        [&](const PromptRecord &r) { return r.text == question; });
        QVERIFY2(asked != prompts->records.end(), qPrintable(prompts->records.value(0).text));
        QCOMPARE(asked->buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(asked->default_button, QMessageBox::Save);
        // Close asks only this, not its own question as well.
        if (how == QLatin1String("close"))
            QCOMPARE(prompts->records.size(), 1);

        // After Cancel the file has no annotations, whichever version is on disk, and the reader
        // still has its highlight. For a reload the window stays at the old 3 pages although the
        // file now has 5.
        if (answer == QMessageBox::Cancel) {
            QVERIFY(w.is_pdf_loaded);
            QVERIFY(w.session->changes().hasUnsavedChanges());
            QCOMPARE(engineAnnotationCount(w), 1);
            QVERIFY(annotationsInFile(file).isEmpty());
            if (how == QLatin1String("reload"))
                QCOMPARE(w.total_pages, 3);
            return;
        }
        const bool saved = answer == QMessageBox::Save;
        // For a reload with Save this also shows that the newer version was overwritten, as the
        // 5-page file had no annotation.
        QCOMPARE(annotationsInFile(file).size(), saved ? 1 : 0);
        if (how == QLatin1String("open"))
            QCOMPARE(QFileInfo(w.current_file).fileName(), QStringLiteral("other.pdf"));
        if (how == QLatin1String("close"))
            QVERIFY(!w.is_pdf_loaded);
        if (how == QLatin1String("reload")) {
            // Discard takes the newer version; Save keeps the reader's, now on disk.
            QTRY_COMPARE_WITH_TIMEOUT(w.total_pages, saved ? 3 : 5, 10000);
            // Waits until the reader's source matches the disk again, so that the count on the
            // next line is taken from the reopened document.
            QTRY_VERIFY_WITH_TIMEOUT(w.session->source()->fileUnchanged(), 10000);
            QCOMPARE(engineAnnotationCount(w), saved ? 1 : 0);
        }
    }
};

// The macro makes a QApplication, which the windows need, and runs the slots. The moc output is
// included because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestSave)
#include "tst_save.moc"
