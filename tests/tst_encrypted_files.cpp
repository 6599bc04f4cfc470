// Password-protected files through the real main window: the password
// prompt (answered by the prompt recorder), what stays after a cancel, and
// the parts that open the file again (search, extraction, page rasters,
// properties) working from the unlocked document.

#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/StdoutCapture.h"
#include "support/TestFacilities.h"
#include "support/WindowTestFixture.h"

#include "core/Facilities.h"
#include "app/window/TarvikPDFReader.h"
#include "session/DocumentSession.h"
#include "document/PDFDocument.h"
#include "core/PdfEngine.h"
#include "document/TextSearchEngine.h"
#include "tools/DocumentPropertiesDialog.h"
#include "tools/PageRasterJob.h"
#include "tools/TextExtractor.h"
#include "ui/PasswordDialog.h"
#include "workflow/DocumentPath.h"

#include <QFile>
#include <QFormLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// The "mode" columns below need EngineMode known to Qt's meta-type system, because addColumn and
// QFETCH look a column's type up there.
Q_DECLARE_METATYPE(EngineMode)

namespace {
// The masking check looks for the letter "s" in the displayed field, so this password has to
// contain one. It must also differ from "wrong", "not-it" and "renewed", which the tests type as
// other passwords.
const QString USER_PASSWORD = QStringLiteral("secret");
const QString OWNER_PASSWORD = QStringLiteral("owner");
// Compared word for word with what the prompt shows after a refused password, so a change of
// wording in the dialog has to be made here too.
const QString WRONG_PASSWORD_TEXT = QStringLiteral("Incorrect password. Try again.");
} // namespace

// Tests queue answers in prompts->passwords before opening a file. Answers are used up in order,
// and a prompt that finds none left counts as cancelled but is still recorded. QObject has to stay
// the first base, as moc requires it.
class TestEncryptedFiles : public QObject, private WindowTestFixture
{
    Q_OBJECT

private:
    // A three-page file encrypted by mutool with `method` ("aes-256",
    // "rc4-128"); no user password when `user` is empty. Skips without mutool.
    QString encrypted(const QString &name, const QString &method, const QString &user)
    {
        const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
        // An empty name is the sign for "could not be made"; the calling test turns it into a
        // skip, since QSKIP here would leave this helper and not the test.
        if (mutool.isEmpty())
            return QString();
        FixtureOptions options;
        options.pages = 3;
        // Source and result need different names, and the result keeps the one the tests look for:
        // for "enc.pdf" the source is "plain-enc.pdf".
        const QString plain = writePdf(path(QStringLiteral("plain-%1").arg(name)), options);
        const QString out = path(name);
        QStringList arguments{QStringLiteral("clean"), QStringLiteral("-E"), method};
        // Without -U the result is still encrypted but opens with no password;
        // ownerPasswordAloneOpensWithoutAsking depends on that.
        if (!user.isEmpty())
            arguments << QStringLiteral("-U") << user;
        arguments << QStringLiteral("-O") << OWNER_PASSWORD << plain << out;
        QProcess process;
        process.start(mutool, arguments);
        // A run that lasts over 30 seconds or ends with an error gives the same empty name as a
        // missing program, so callers have a single case to test.
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return QString();
        return out;
    }

    // The file the row names: made by mutool, or by the fixture writer (RC4 40-bit).
    QString fixtureFor(const QString &method, const QString &user)
    {
        // This method needs no external program. Both branches name the file enc.pdf, which the
        // prompt and status checks expect.
        if (method == QLatin1String("fixture-rc4-40")) {
            FixtureOptions options;
            options.pages = 3;
            options.user_password = user;
            return writePdf(path(QStringLiteral("enc.pdf")), options);
        }
        return encrypted(QStringLiteral("enc.pdf"), method, user);
    }

    // Reads the text of a page, counted from 1, through a handle of its own that the open document
    // supplies. A failure comes back as text starting with "failed: ", so a check for the page's
    // words fails instead of crashing.
    QString shownPageText(TarvikPDFReader &w, int page)
    {
        QString text;
        QString error;
        // Takes the full engine where the current mode offers one and the basic engine otherwise,
        // so the same helper serves the tests of both modes.
        std::unique_ptr<PdfEngineDocument> handle =
            w.pdf_document->openEngineHandle(facilities().full_engine ? facilities().full_engine
                                                                      : facilities().basic_engine,
                                             &error);
        if (!handle || !handle->pageText(page - 1, &text, &error))
            return QStringLiteral("failed: ") + error;
        return text;
    }

    // Returns the value beside `label` in the properties dialog. The label must match exactly,
    // colon included; without a match the result is an empty string.
    QString propertiesRow(TarvikPDFReader &w, const QString &label)
    {
        QString value;
        // The hook reads the form while the dialog exists; after show_for returns there may be no
        // dialog left to look at. It has to be set before that call.
        prompts->on_dialog = [&](QDialog *dialog) {
            // The hook receives a plain QDialog. The cast holds because the properties dialog is
            // the one opened while this hook is set.
            auto *form = static_cast<DocumentPropertiesDialog *>(dialog)->form;
            for (int row = 0; row < form->rowCount(); ++row) {
                auto *name = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
                auto *field = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::FieldRole)->widget());
                // The casts give null for a row whose label or field is not a QLabel, and such
                // rows are passed over.
                if (name && field && name->text() == label)
                    value = field->text();
            }
        };
        DocumentPropertiesDialog::show_for(*w.session, &w);
        // The hook refers to `value` and `label` of this call, so it is removed before they go out
        // of scope; a later dialog would otherwise write through dangling references.
        prompts->on_dialog = nullptr;
        return value;
    }

private Q_SLOTS:
    // Runs before every test and every data row, so each starts with a fresh setup. A failure here
    // keeps the test itself from running.
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    // Either password must open the file, in both engines. The RC4-40 row comes from the fixture
    // writer, so it runs even where mutool is missing.
    void asksUntilTheRightPassword_data()
    {
        QTest::addColumn<EngineMode>("mode");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("password");
        QTest::newRow("MuPDF AES-256") << EngineMode::Full << "aes-256" << USER_PASSWORD;
        QTest::newRow("MuPDF AES-256, owner password") << EngineMode::Full << "aes-256" << OWNER_PASSWORD;
        QTest::newRow("MuPDF RC4-128") << EngineMode::Full << "rc4-128" << USER_PASSWORD;
        QTest::newRow("MuPDF RC4-40") << EngineMode::Full << "fixture-rc4-40" << USER_PASSWORD;
        QTest::newRow("poppler AES-256") << EngineMode::Basic << "aes-256" << USER_PASSWORD;
        QTest::newRow("poppler RC4-128, owner password") << EngineMode::Basic << "rc4-128" << OWNER_PASSWORD;
    }
    void asksUntilTheRightPassword()
    {
        QFETCH(EngineMode, mode);
        QFETCH(QString, method);
        QFETCH(QString, password);
        TarvikPDFReader &w = newWindow(mode);
        const QString file = fixtureFor(method, USER_PASSWORD);
        if (file.isEmpty())
            QSKIP("mutool is not installed");
        // The first answer is refused on purpose, so that the prompt has to come back a second
        // time.
        prompts->passwords << QStringLiteral("wrong") << password;

        w.open_file(file);

        // One prompt for the refused password and one for the accepted one; a third would mean
        // that the right password was turned down.
        QCOMPARE(prompts->records.size(), 2);
        for (const PromptRecord &record : std::as_const(prompts->records)) {
            QCOMPARE(record.kind, PromptRecord::Kind::Password);
            QCOMPARE(record.title, QStringLiteral("Password Required"));
            QVERIFY(record.text.contains(QStringLiteral("enc.pdf")));
            QCOMPARE(record.parent, static_cast<QWidget *>(&w));
        }
        // The first prompt must not complain about a password nobody has typed yet; only the
        // repeated one carries the error.
        QCOMPARE(prompts->records.at(0).informative_text, QString());
        QCOMPARE(prompts->records.at(1).informative_text, WRONG_PASSWORD_TEXT);
        QVERIFY(w.is_pdf_loaded);
        QCOMPARE(w.total_pages, 3);
        QVERIFY2(w.status_label->text().startsWith(QStringLiteral("Opened enc.pdf, 3 pages")),
                 qPrintable(w.status_label->text()));
        QVERIFY(shownPageText(w, 2).contains(QStringLiteral("Page 2")));
        QCOMPARE(propertiesRow(w, QStringLiteral("Encrypted:")), QStringLiteral("Yes"));
        // Rendering is checked in full mode alone, as the basic engine does not draw pages.
        if (mode == EngineMode::Full) {
            // The handle used here is the one the document itself holds, not a fresh one as in
            // shownPageText, so it is used under the document's lock. This shows that this handle
            // was unlocked as well.
            QMutexLocker locker(&w.pdf_document->engineLock());
            QImage image;
            QString error;
            QVERIFY2(w.pdf_document->engineDocument()->renderPage(0, 0.5, nullptr, &image, &error),
                     qPrintable(error));
        }
    }

    // The password goes to the engine only: no log line carries it, and the
    // field it is typed into shows masks, not the letters.
    void passwordIsNeitherLoggedNorShown()
    {
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        const QString file = fixtureFor(QStringLiteral("fixture-rc4-40"), USER_PASSWORD);
        prompts->passwords << QStringLiteral("not-it") << USER_PASSWORD;
        {
            // The capture begins before the file is opened, so it covers the whole exchange of
            // wrong and right password.
            StdoutCapture capture;
            w.open_file(file);
            QVERIFY(w.is_pdf_loaded);
            const QString log = capture.text();
            QVERIFY2(!log.contains(USER_PASSWORD) && !log.contains(QStringLiteral("not-it")), qPrintable(log));
            // Guards the check above: an empty capture would contain no password either, so the
            // log must at least name the file.
            QVERIFY(log.contains(QStringLiteral("enc.pdf")));
        }

        QString tried;
        // The callback accepts anything and notes what it was given, which shows below that
        // accept() hands over the typed text unchanged.
        PasswordDialog dialog(&w, QStringLiteral("enc.pdf"), [&tried](const QString &password) {
            tried = password;
            return true;
        });
        auto *field = dialog.findChild<QLineEdit *>();
        QVERIFY(field);
        QTest::keyClicks(field, USER_PASSWORD);
        QCOMPARE(field->text(), USER_PASSWORD);
        // text() holds the real characters and displayText() what is drawn. For "secret" that must
        // be six masks, none of them the letter "s".
        QVERIFY(!field->displayText().contains(QStringLiteral("s")));
        QCOMPARE(field->displayText().size(), USER_PASSWORD.size());
        QCOMPARE(field->accessibleName(), QStringLiteral("Password"));
        dialog.accept();
        QCOMPARE(tried, USER_PASSWORD);
    }

    void ownerPasswordAloneOpensWithoutAsking_data()
    {
        QTest::addColumn<EngineMode>("mode");
        QTest::newRow("MuPDF") << EngineMode::Full;
        QTest::newRow("poppler") << EngineMode::Basic;
    }
    void ownerPasswordAloneOpensWithoutAsking()
    {
        QFETCH(EngineMode, mode);
        TarvikPDFReader &w = newWindow(mode);
        const QString file = encrypted(QStringLiteral("owner-only.pdf"), QStringLiteral("aes-256"), QString());
        if (file.isEmpty())
            QSKIP("mutool is not installed");
        w.open_file(file);
        // No answer was queued, but a prompt would have left a record even when cancelled, so an
        // empty list proves that nothing was asked.
        QVERIFY(prompts->records.isEmpty());
        QVERIFY(w.is_pdf_loaded);
        QVERIFY(shownPageText(w, 1).contains(QStringLiteral("Page 1")));
        // Encryption is reported from the file and not from whether a password was typed: this one
        // opened silently and still says "Yes".
        QCOMPARE(propertiesRow(w, QStringLiteral("Encrypted:")), QStringLiteral("Yes"));
    }

    // The counterpart to the "Yes" checks, which a dialog that gave the same answer for every file
    // would pass.
    void plainFileIsNotEncrypted()
    {
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        w.open_file(writePdf(path(QStringLiteral("plain.pdf"))));
        QVERIFY(w.is_pdf_loaded);
        QCOMPARE(propertiesRow(w, QStringLiteral("Encrypted:")), QStringLiteral("No"));
    }

    // Every way of not giving the password ends the attempt cleanly: the
    // document open before stays, the status says so, the file is not
    // remembered.
    void cancelKeepsWhatWasOpen_data()
    {
        // None of these passwords fits, so every row ends in a cancelled prompt. The "empty
        // password" row is a list with one empty entry: that is an answer given and refused,
        // unlike the empty list, which cancels at once.
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("cancel at once") << QStringList();
        QTest::newRow("20 wrong passwords") << QStringList(20, QStringLiteral("wrong"));
        QTest::newRow("empty password") << QStringList{QString()};
        QTest::newRow("10000 characters") << QStringList{QString(10000, QLatin1Char('x'))};
        QTest::newRow("owner password in other case") << QStringList{QStringLiteral("SECRET")};
    }
    void cancelKeepsWhatWasOpen()
    {
        QFETCH(QStringList, typed);
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        const QString file = fixtureFor(QStringLiteral("aes-256"), USER_PASSWORD);
        if (file.isEmpty())
            QSKIP("mutool is not installed");
        const QString previous = writePdf(path(QStringLiteral("previous.pdf")));
        w.open_file(previous);
        QVERIFY(w.is_pdf_loaded);
        // Set after the first file is open, so the answers are there for the encrypted file alone.
        prompts->passwords = typed;

        w.open_file(file);

        // Every typed password costs one prompt and the cancel one more: 20 wrong passwords make
        // 21 records, an empty list makes 1.
        QCOMPARE(prompts->records.size(), typed.size() + 1);
        QCOMPARE(prompts->last().informative_text, typed.isEmpty() ? QString() : WRONG_PASSWORD_TEXT);
        QVERIFY(w.is_pdf_loaded);
        // The window keeps the normalised path, while the document keeps the path as it was passed
        // in, hence the two different comparisons.
        QCOMPARE(w.current_file, DocumentPath::normalised(previous));
        QCOMPARE(w.pdf_document->filePath(), previous);
        QCOMPARE(w.status_label->text(), QStringLiteral("Opening enc.pdf cancelled"));
        QCOMPARE(w.recent_files, QStringList{DocumentPath::normalised(previous)});
        // The cancelled path must not leave a busy cursor behind.
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
    }

    // No password is queued, so the first prompt is cancelled. With no earlier document to fall
    // back on, the welcome page has to stay in front.
    void cancelOnWelcomePageKeepsIt()
    {
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        const QString file = fixtureFor(QStringLiteral("fixture-rc4-40"), USER_PASSWORD);
        w.open_file(file);
        QVERIFY(!w.is_pdf_loaded);
        QCOMPARE(w.view_stack->currentWidget(), static_cast<QWidget *>(w.welcome_page));
        QCOMPARE(w.status_label->text(), QStringLiteral("Opening enc.pdf cancelled"));
        QVERIFY(!w.recent_files.contains(DocumentPath::normalised(file)));
    }

    // The open file rewritten with another password: the password is asked
    // for again, saying the file changed; Cancel keeps the version shown.
    void rewrittenWithANewPassword_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("new password, after a wrong one") << QStringList{"wrong", "renewed"} << true;
        QTest::newRow("cancelled") << QStringList() << false;
    }
    void rewrittenWithANewPassword()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, taken);
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        const QString file = fixtureFor(QStringLiteral("fixture-rc4-40"), USER_PASSWORD);
        prompts->passwords << USER_PASSWORD;
        w.open_file(file);
        QVERIFY(w.is_pdf_loaded);
        // Drops the record of the first opening, so the counts below cover the reload alone.
        prompts->clear();
        // The answers must be in place before the file changes, because the reload can ask as soon
        // as events are processed.
        prompts->passwords = typed;

        FixtureOptions options;
        options.pages = 3;
        options.user_password = QStringLiteral("renewed");
        // The page count stays the same and the words differ, so the text of a page tells which
        // version is shown.
        options.page_texts = QStringList{"New 1", "New 2", "New 3"};
        QFile rewritten(file);
        QVERIFY(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(rewritten.write(makePdf(options)) > 0);
        // Closing flushes buffered bytes to disk; the window could otherwise read a file that is
        // only partly written.
        rewritten.close();

        const QString status = taken ? QStringLiteral("Reloaded enc.pdf")
                                     : QStringLiteral("enc.pdf changed on disk and needs a new password; showing "
                                                      "the last good version");
        // Nothing here asks for a reload. The window has to notice the change by itself, and this
        // wait keeps events running for up to 10 seconds until it has.
        QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), status, 10000);
        // When the new password is taken, two answers make two prompts. When cancelled, no answer
        // is given and the one prompt is the cancelled one.
        QCOMPARE(prompts->records.size(), typed.size() + (taken ? 0 : 1));
        for (const PromptRecord &record : std::as_const(prompts->records)) {
            QCOMPARE(record.kind, PromptRecord::Kind::Password);
            QCOMPARE(record.text, PasswordDialog::changedPromptText(QStringLiteral("enc.pdf")));
            QCOMPARE(record.parent, static_cast<QWidget *>(&w));
        }
        QVERIFY(w.is_pdf_loaded);
        QMutexLocker locker(&w.pdf_document->engineLock());
        QString text;
        QString error;
        // Index 1 is the second page: "New 2" after a reload, "Page 2" if the old version was
        // kept.
        QVERIFY2(w.pdf_document->engineDocument()->pageText(1, &text, &error), qPrintable(error));
        QCOMPARE(text.trimmed(), taken ? QStringLiteral("New 2") : QStringLiteral("Page 2"));
    }

    // Search, extraction and page rasters (printing, export) open the file
    // again on their own threads; they get the password from the open
    // document and never ask.
    void otherReadersUseTheOpenDocument()
    {
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        const QString file = fixtureFor(QStringLiteral("aes-256"), USER_PASSWORD);
        if (file.isEmpty())
            QSKIP("mutool is not installed");
        prompts->passwords << USER_PASSWORD;
        w.open_file(file);
        QVERIFY(w.is_pdf_loaded);
        // The opening used up the queued password. With the records cleared as well, the last
        // check of this test proves that none of the three readers asked again.
        prompts->clear();

        TextExtractor::Request request;
        // The readers are given the session's source and not just a file name; it is the link
        // through which they reach the unlocked document.
        request.source = w.session->source();
        request.choice = TextExtractor::Choice::AllPages;
        request.total_pages = w.total_pages;
        request.full_engine = true;
        request.engine = facilities().full_engine;
        TextExtractor extractor;
        QString text;
        QString error;
        QVERIFY2(extractor.extract(request, &text, &error), qPrintable(error));
        QVERIFY(text.contains(QStringLiteral("Page 3")));

        // Pages count from 1 here, and leaving out page 2 shows that the job keeps to the list.
        // The callback fixes the scale at 0.5 whatever the page size.
        PageRasterJob job(w.session->source(), {1, 3}, [](const QSizeF &) { return 0.5; });
        QList<int> rendered;
        QVERIFY2(job.run([&](const QImage &image, int page) {
            rendered << page;
            return !image.isNull();
        }),
                 qPrintable(job.errorString()));
        // The parentheses keep the preprocessor from splitting the braces at the comma into an
        // extra macro argument.
        QCOMPARE(rendered, (QList<int>{1, 3}));

        // The spy is connected before the search starts, so a result that arrives quickly cannot
        // be missed.
        QSignalSpy finished(&w.session->textSearch(), &TextSearchEngine::searchFinished);
        TextSearchRequest search;
        search.query = QStringLiteral("Page 3");
        w.session->textSearch().find(search);
        QVERIFY(finished.wait(10000));
        const auto result = finished.first().first().value<TextSearchResult>();
        QCOMPARE(result.outcome, TextSearchResult::Outcome::Found);
        QCOMPARE(result.page, 3);
        QVERIFY(prompts->records.isEmpty());
    }
};

QTEST_MAIN(TestEncryptedFiles)
#include "tst_encrypted_files.moc"
