// Help page, About dialog, update check with its version comparison, and
// the feedback form.

#include "support/TestFacilities.h"

#include "core/AppConstants.h"
#include "app/window/TarvikPDFReader.h"
#include "ui/UiPrompts.h"
#include "ui/UrlOpener.h"
#include "integration/AboutDialog.h"
#include "integration/FeedbackDialog.h"
#include "integration/HelpDialog.h"
#include "integration/OperatingSystem.h"
#include "integration/UpdateChecker.h"
#include "integration/VersionComparison.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QUrlQuery>

#include <stdexcept>

namespace {
// Serves both as the end of the "Check Complete" prompt line and as the expected status text;
// update_check_from_the_window also searches for it to prove it is absent.
const QString LATEST = QStringLiteral("You have the latest version!");

// Answers every prompt with a line "kind|title|text". Progress dialogs run
// for real (they close themselves); `cancel_after_ms` cancels one.
struct Prompts
{
    // Holds the prompts in the order they were raised, so comparing the whole list checks count,
    // order and wording at once. Progress dialogs go to the progress list instead.
    QStringList lines;
    // A queue taken from the front, one entry for each question or Yes/No information box. Once it
    // is empty, No is given, so a test that sets nothing declines.
    QList<QMessageBox::StandardButton> answers;
    // A negative value leaves progress dialogs alone; 0 or more is the delay in milliseconds
    // before cancel is called.
    int cancel_after_ms = -1;
    QStringList progress; // "label|cancel text or none|modality|minimum duration|parent"

    Prompts()
    {
        // The lambda captures this, so the object has to stay at its address for as long as the
        // responder is installed. Tests can still change answers and cancel_after_ms after
        // construction, because the fields are read when a prompt arrives.
        UiPrompts::setResponder([this](const PromptRecord &record) {
            PromptAnswer answer;
            // Tested before the switch on kind, so a progress dialog returns early and never adds
            // to lines, whatever kind its record carries.
            if (auto *dialog = qobject_cast<QProgressDialog *>(record.dialog)) {
                // findChild gives null when the dialog has no button, which is then recorded as
                // "none".
                const auto *cancel = dialog->findChild<QPushButton *>();
                // The first arg call fills %1 to %3 together; the two that follow fill %4 and %5
                // with the range. The update check gives "Checking for
                // updates...|Cancel|window-modal|0-100".
                progress << QStringLiteral("%1|%2|%3|%4-%5")
                                .arg(dialog->labelText(), cancel ? cancel->text() : QStringLiteral("none"),
                                     dialog->windowModality() == Qt::WindowModal ? QStringLiteral("window-modal")
                                                                                 : QStringLiteral("other"))
                                .arg(dialog->minimum())
                                .arg(dialog->maximum());
                // Has to be armed before exec, which blocks in its own event loop until the dialog
                // closes. With the dialog as context object, the timer is dropped if the dialog is
                // destroyed first.
                if (cancel_after_ms >= 0)
                    QTimer::singleShot(cancel_after_ms, dialog, &QProgressDialog::cancel);
                answer.dialog_result = dialog->exec();
                return answer;
            }
            switch (record.kind) {
            case PromptRecord::Kind::Question:
                answer.button = answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
                lines << QStringLiteral("question|%1|%2").arg(record.title, record.text);
                break;
            case PromptRecord::Kind::Warning:
                lines << QStringLiteral("warning|%1|%2").arg(record.title, record.text);
                break;
            case PromptRecord::Kind::Information:
                // An information box offering exactly Yes and No is really a question, so it takes
                // an answer and gets its own prefix. Any other button set falls through to the
                // plain information line, and the answer keeps its default button.
                if (record.buttons == (QMessageBox::Yes | QMessageBox::No)) {
                    answer.button = answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
                    lines << QStringLiteral("asking information|%1|%2").arg(record.title, record.text);
                    break;
                }
                lines << QStringLiteral("information|%1|%2").arg(record.title, record.text);
                break;
            case PromptRecord::Kind::Dialog:
                // The dialog is recorded by title and not run here, so a command that shows a
                // modal dialog returns to the test at once.
                lines << QStringLiteral("dialog|%1").arg(record.title);
                break;
            default:
                lines << QStringLiteral("other|%1|%2").arg(record.title, record.text);
                break;
            }
            return answer;
        });
    }
    // Installs an empty responder so that no lambda with a pointer to this destroyed object stays
    // behind.
    ~Prompts() { UiPrompts::setResponder({}); }
};

// While an instance lives, each URL passed to the opener is stored in order instead of being
// launched, and the value of opens is reported back as the outcome.
struct OpenedUrls
{
    QList<QUrl> urls;
    bool opens = true; // false: as on a system without a mail program
    OpenedUrls()
    {
        // Reads opens through this at call time, so a test can set it to false after construction,
        // as feedback_without_mail_program does.
        UrlOpener::setOpener([this](const QUrl &url) {
            urls << url;
            return opens;
        });
    }
    ~OpenedUrls() { UrlOpener::setOpener({}); }
};
} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Prompts and OpenedUrls are locals of the tests, so recorded prompts and URLs don't
// carry over; the engine mode does, and has to be put back by a test that changes it.
class TestSupportDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test and sets the mode that about_system_block returns to when it
    // is done.
    void initTestCase() { useEngineMode(EngineMode::Virtual); }

    void version_comparison_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("latest");
        // The expected result is exactly -1, 0 or 1, seen from the current version: -1 means the
        // latest one is newer.
        QTest::addColumn<int>("order");
        QTest::newRow("equal") << "6.3.0" << "6.3.0" << 0;
        // 3 is less than 10 as a number, whereas a text comparison would put "10" before "3".
        QTest::newRow("numeric per part") << "6.3.0" << "6.10.0" << -1;
        // A missing part does not count as 0: the shared parts 6 and 3 are equal, so the version
        // with fewer parts is the lower one.
        QTest::newRow("prefix is lower") << "6.3" << "6.3.0" << -1;
        QTest::newRow("longer is higher") << "6.3.0.1" << "6.3.0" << 1;
        // 7 against 6 settles it, although the later part 0 is below 99 and the other version has
        // more parts.
        QTest::newRow("first difference decides") << "7.0" << "6.99.99" << 1;
        QTest::newRow("leading zeros") << "6.03.0" << "6.3.0" << 0;
    }
    void version_comparison()
    {
        QFETCH(QString, current);
        QFETCH(QString, latest);
        QFETCH(int, order);
        QCOMPARE(VersionComparison::compare(current, latest), order);
    }

    // Each row holds one part that is not made of digits alone. "6.3.0-beta" fails on its last
    // part "0-beta", and "6.-3.0" is refused although -3 would convert to an integer.
    void version_part_that_is_no_number_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("letters") << "6.x.0";
        QTest::newRow("empty part") << "6..0";
        QTest::newRow("suffix") << "6.3.0-beta";
        QTest::newRow("sign") << "6.-3.0";
    }
    void version_part_that_is_no_number()
    {
        QFETCH(QString, version);
        // The malformed version is passed second, the place of the latest version in an update
        // check. The test fails if nothing is thrown or if the exception is of an unrelated type.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, VersionComparison::compare(QStringLiteral("6.3.0"), version));
    }

    void update_check_data()
    {
        QTest::addColumn<QString>("current");
        // An empty string stands for having no release source, which leads to the prompt about
        // visiting the site instead of a comparison.
        QTest::addColumn<QString>("latest");
        QTest::addColumn<int>("cancel_after_ms");
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QList<QUrl>>("opened");

        using Buttons = QList<QMessageBox::StandardButton>;
        const QString complete = QStringLiteral("information|Check Complete|") + LATEST;
        const QString newer = QStringLiteral("asking information|New Version Available|✨ New version v6.10.0 available\n"
                                             "Current version v6.3.0\n\nDo you want to visit the official website to "
                                             "download now?");
        // The expected prompt names the running version and the site but makes no statement about
        // whether that version is current.
        const QString unknown = QStringLiteral("asking information|Check for Updates|This is Merolin PDF Reader v6.3.0.\n\n"
                                               "This build cannot look up newer versions by itself; new versions are "
                                               "published at %1\n\nDo you want to visit the website now?")
                                    .arg(OFFICIAL_SITE);
        QTest::newRow("no release source: this version and the site")
            << "6.3.0" << "" << -1 << Buttons{QMessageBox::Yes} << QStringList{unknown} << "This is version v6.3.0"
            << QList<QUrl>{QUrl(OFFICIAL_SITE)};
        // The status text is the same as for Yes; the answer decides only whether the site is
        // opened.
        QTest::newRow("no release source, No") << "6.3.0" << "" << -1 << Buttons{QMessageBox::No}
                                               << QStringList{unknown} << "This is version v6.3.0" << QList<QUrl>{};
        // No answer is queued because the completion box does not ask anything.
        QTest::newRow("same version") << "6.3.0" << "6.3.0" << -1 << Buttons{} << QStringList{complete} << LATEST
                                      << QList<QUrl>{};
        // The cancel comes after 150 ms, yet the expected prompt and status match the row that is
        // not cancelled.
        QTest::newRow("cancelled after the first step still answers")
            << "6.3.0" << "6.3.0" << 150 << Buttons{} << QStringList{complete} << LATEST << QList<QUrl>{};
        // Asked with 6.3.0 against 6.10.0, which also needs the numeric comparison: as text,
        // 6.10.0 would look older.
        QTest::newRow("newer version, Yes opens the site")
            << "6.3.0" << "6.10.0" << -1 << Buttons{QMessageBox::Yes} << QStringList{newer} << "Ready"
            << QList<QUrl>{QUrl(OFFICIAL_SITE)};
        QTest::newRow("newer version, No") << "6.3.0" << "6.10.0" << -1 << Buttons{QMessageBox::No}
                                           << QStringList{newer} << "Ready" << QList<QUrl>{};
        // The comparison's exception has to reach the user as a warning that quotes both the bad
        // part and the whole version. The status stays as it was and no site is opened.
        QTest::newRow("version part that is no number")
            << "6.3.0" << "6.3.x" << -1 << Buttons{}
            << QStringList{QStringLiteral("warning|Check Failed|Error checking for updates:\n"
                                          "invalid version part 'x' in '6.3.x'")}
            << "Ready" << QList<QUrl>{};
    }
    void update_check()
    {
        QFETCH(QString, current);
        QFETCH(QString, latest);
        QFETCH(int, cancel_after_ms);
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(QStringList, lines);
        QFETCH(QString, status);
        QFETCH(QList<QUrl>, opened);

        QWidget window;
        // Starts with the text that several rows expect at the end, so those rows show that the
        // check left no status message behind.
        QLabel status_label(QStringLiteral("Ready"));
        // The responder has to be in place before run, because the prompts raised there are
        // answered inside that call.
        Prompts prompts;
        prompts.answers = answers;
        prompts.cancel_after_ms = cancel_after_ms;
        OpenedUrls urls;
        // The checker gets the addresses of both widgets; they are declared earlier and so are
        // destroyed after it.
        UpdateChecker checker(&window, &status_label);
        // Both versions are set before run, which replaces whatever the checker held and makes the
        // result independent of the application's real version.
        checker.current_version = current;
        checker.latest_version = latest;
        checker.run();

        // Only a check that has something to compare shows progress.
        QCOMPARE(prompts.progress, latest.isEmpty() ? QStringList()
                                                    : QStringList{QStringLiteral("Checking for updates...|Cancel|window-modal|0-100")});
        QCOMPARE(prompts.lines, lines);
        QCOMPARE(status_label.text(), status);
        // Compares the full list, so opening the site twice, or opening it after No, would fail.
        QCOMPARE(urls.urls, opened);
    }

    // The reader has no release source: it never claims to be the latest.
    void update_check_from_the_window()
    {
        TarvikPDFReader window;
        Prompts prompts;
        OpenedUrls urls;
        window.check_updates();
        // A failed QCOMPARE leaves the test function, so the calls to first below never run on an
        // empty list.
        QCOMPARE(prompts.lines.size(), 1);
        // Built from the application constants rather than a fixed version, so the test keeps
        // holding when the version number changes.
        QVERIFY(prompts.lines.first().startsWith(QStringLiteral("asking information|Check for Updates|This is ")
                                                 + APP_NAME + QStringLiteral(" v") + APP_VERSION));
        QVERIFY(prompts.lines.first().contains(OFFICIAL_SITE));
        QVERIFY(!prompts.lines.first().contains(LATEST));
        QCOMPARE(window.status_label->text(), QStringLiteral("This is version v") + APP_VERSION);
        // No answer was queued, so the responder replied No and nothing may be opened.
        QVERIFY(urls.urls.isEmpty());
    }

    void feedback_without_content_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces only") << QStringLiteral("   ");
        // Mixes newlines, a space and a tab: content made up of any of these counts as empty.
        QTest::newRow("blank lines") << QStringLiteral("\n \t\n");
    }
    void feedback_without_content()
    {
        QFETCH(QString, content);
        Prompts prompts;
        FeedbackDialog dialog(nullptr);
        dialog.content_edit->setPlainText(content);
        // click triggers the button's handler without the dialog being shown, so the test needs no
        // event loop.
        dialog.submit_button->click();
        QCOMPARE(prompts.lines, QStringList{QStringLiteral("warning|Info|Please fill in feedback content!")});
        QVERIFY(prompts.progress.isEmpty());
        // Rejected is also the value a dialog starts with, so this shows that the submit did not
        // accept the form.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // Submitting opens the mail program with a message to the support
    // address; nothing is claimed as sent.
    void feedback_submission_data()
    {
        // An index into the type list; feedback_form_fields pins the order, so 0 is "Bug Report",
        // 2 is "Usage Inquiry" and 3 is "Other Feedback".
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("echoed");
        QTest::newRow("empty contact") << 0 << QString() << "Feedback Type: Bug Report\nContact: Not provided";
        // Only a truly empty contact becomes "Not provided". Three spaces are kept as typed, which
        // with the one after the colon makes four in the expected line.
        QTest::newRow("contact of spaces is kept")
            << 2 << QStringLiteral("   ") << "Feedback Type: Usage Inquiry\nContact:    ";
        // The plus, ampersand and percent signs and the outer spaces all have to survive the trip
        // through the URL unchanged.
        QTest::newRow("contact with reserved characters")
            << 3 << QStringLiteral(" a+b@x.org & 100% ") << "Feedback Type: Other Feedback\nContact:  a+b@x.org & 100% ";
    }
    void feedback_submission()
    {
        QFETCH(int, type);
        QFETCH(QString, contact);
        QFETCH(QString, echoed);
        Prompts prompts;
        OpenedUrls urls;
        FeedbackDialog dialog(nullptr);
        dialog.type_combo->setCurrentIndex(type);
        // The line break and the characters =, & and ? would change or cut the query if they were
        // put into the URL without encoding.
        const QString content = QStringLiteral("The page turns too slowly\nsecond line: a=b&c?");
        dialog.content_edit->setPlainText(content);
        dialog.contact_edit->setText(contact);
        dialog.submit_button->click();

        QVERIFY(prompts.progress.isEmpty());
        QCOMPARE(prompts.lines, QStringList{QStringLiteral("information|Send Feedback|Your mail program opens with your "
                                                           "feedback; send it from there.\n\nTo: ")
                                            + CONTACT_EMAIL});
        QCOMPARE(urls.urls.size(), 1);
        const QUrl mail = urls.urls.first();
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), CONTACT_EMAIL);
        // QUrlQuery splits at & and = before decoding, so a raw & in the content would end the
        // body early and the comparison below would fail.
        const QUrlQuery query(mail);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 APP_NAME + QStringLiteral(" feedback: ") + dialog.type_combo->currentText());
        // The message is the type line, the contact line, a blank line and then the content.
        QString body = echoed + QStringLiteral("\n\n") + content;
        // Mail bodies in mailto URLs use CRLF line breaks, so each "\n" of the expected text
        // becomes "\r\n". replace changes body in place and returns it.
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body.replace("\n", "\r\n"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // No mail program: the user is told nothing was sent and may copy the text.
    void feedback_without_mail_program_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("copied") << QMessageBox::Yes;
        QTest::newRow("not copied, the form stays open") << QMessageBox::No;
    }
    void feedback_without_mail_program()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        Prompts prompts;
        // One answer is enough: the information box that follows a Yes has no Yes/No choice and
        // takes nothing from the queue.
        prompts.answers = {answer};
        OpenedUrls urls;
        urls.opens = false;
        // A known starting text lets the No case prove that the clipboard was left alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        FeedbackDialog dialog(nullptr);
        dialog.content_edit->setPlainText(QStringLiteral("Crash on page 3"));
        dialog.contact_edit->setText(QStringLiteral("me@example.org"));
        // open shows the dialog and returns at once, unlike exec. It has to be visible before the
        // click for the later isVisible check to mean anything.
        dialog.open();
        dialog.submit_button->click();

        const QString asked = QStringLiteral("question|Send Feedback|No mail program could be opened, so your feedback "
                                             "was not sent.\n\nCopy it to the clipboard to send it to %1 yourself?")
                                  .arg(CONTACT_EMAIL);
        // Declining ends with the form still on screen, so the user's text is not lost.
        if (answer == QMessageBox::No) {
            QCOMPARE(prompts.lines, QStringList{asked});
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
            QVERIFY(dialog.isVisible());
            return;
        }
        QCOMPARE(prompts.lines, (QStringList{asked, QStringLiteral("information|Send Feedback|Your feedback is on the "
                                                                   "clipboard; send it to %1.")
                                                        .arg(CONTACT_EMAIL)}));
        // The copied text has the same layout as the mail body but keeps plain "\n" line breaks.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Feedback Type: Bug Report\nContact: me@example.org\n\nCrash on page 3"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void feedback_form_fields()
    {
        FeedbackDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Feedback"));
        QStringList types;
        for (int i = 0; i < dialog.type_combo->count(); ++i)
            types << dialog.type_combo->itemText(i);
        // The order matters as well as the names, since feedback_submission chooses types by
        // index.
        QCOMPARE(types, (QStringList{"Bug Report", "Feature Suggestion", "Usage Inquiry", "Other Feedback"}));
        QCOMPARE(dialog.type_combo->currentIndex(), 0);
        QCOMPARE(dialog.content_edit->placeholderText(),
                 QStringLiteral("Please describe your issue or suggestion in detail..."));
        QCOMPARE(dialog.contact_edit->placeholderText(), QStringLiteral("QQ/Email/Phone"));
        dialog.open();
        dialog.cancel_button->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void about_system_block_data()
    {
        // The mode travels as an int and is cast back to EngineMode in the test.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("print");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("print_text");
        QTest::newRow("full engine") << int(EngineMode::Full) << true << FULL_ENGINE_LABEL << "Available";
        QTest::newRow("basic engine") << int(EngineMode::Basic) << true << BASIC_ENGINE_LABEL << "Available";
        QTest::newRow("virtual mode without print") << int(EngineMode::Virtual) << false << "Virtual Mode"
                                                    << "Unavailable";
    }
    void about_system_block()
    {
        QFETCH(int, mode);
        QFETCH(bool, print);
        QFETCH(QString, engine);
        QFETCH(QString, print_text);
        // Set before the dialog is built, because the label is read straight after construction
        // without showing the dialog.
        useEngineMode(static_cast<EngineMode>(mode), print);
        AboutDialog dialog(nullptr);
        // Turning the HTML into plain text lets the test compare visible lines without depending
        // on the markup.
        QTextDocument text;
        text.setHtml(dialog.system_label->text());
        // Compares the complete list of lines, so an extra or missing line fails too. The system
        // name and release come from OperatingSystem, which keeps the expectation valid on any
        // machine.
        QCOMPARE(text.toPlainText().split(QLatin1Char('\n')),
                 (QStringList{"System Information:",
                              "Operating System: " + OperatingSystem::name() + " " + OperatingSystem::release(),
                              "PDF Engine: " + engine, "Print Function: " + print_text}));
        // The mode outlives this test, so it goes back to the one from initTestCase for the tests
        // that follow.
        useEngineMode(EngineMode::Virtual);
    }

    void about_names_the_system_and_links_open()
    {
#ifdef Q_OS_LINUX
        QCOMPARE(OperatingSystem::name(), QStringLiteral("Linux"));
        // The release differs between machines, so it is only required to be present.
        QVERIFY(!OperatingSystem::release().isEmpty());
#endif
        AboutDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About Merolin PDF Reader"));
        QTextDocument company;
        company.setHtml(dialog.company_label->text());
        QCOMPARE(company.toPlainText().split(QLatin1Char('\n')),
                 (QStringList{"Copyright \u00A9 Merolin Exhibition.",
                              "Free software under the GNU AGPL, version 3 or later.",
                              "Website: " + OFFICIAL_SITE, "Technical Support: QQ" + CONTACT_QQ,
                              "Email: " + CONTACT_EMAIL}));
        // Checked on the raw HTML, because toPlainText keeps a link's text and drops its target.
        QVERIFY(dialog.company_label->text().contains(QStringLiteral("href=\"mailto:") + CONTACT_EMAIL + "\""));
        // Looks through all labels of the dialog, so the check does not depend on where the
        // business contact is placed.
        const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *label) {
            return label->text() == QStringLiteral("Business Cooperation: ") + BUSINESS_EMAIL;
        }));

        OpenedUrls urls;
        // Emitting the signal stands in for a click on the link, with no need to find its position
        // on screen.
        Q_EMIT dialog.company_label->linkActivated(OFFICIAL_SITE);
        Q_EMIT dialog.company_label->linkActivated(QStringLiteral("mailto:") + CONTACT_EMAIL);
        // Web and mail links both have to arrive at UrlOpener, unchanged and in the order they
        // were activated.
        QCOMPARE(urls.urls, (QList<QUrl>{QUrl(OFFICIAL_SITE), QUrl(QStringLiteral("mailto:") + CONTACT_EMAIL)}));
    }

    void help_page()
    {
        HelpDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Help Documentation"));
        // Links are shown but not followed.
        QVERIFY(dialog.text_area->isReadOnly());
        QVERIFY(!(dialog.text_area->textInteractionFlags() & Qt::LinksAccessibleByMouse));
        // Split into lines so that each expected text has to match a whole line and not just part
        // of one.
        const QStringList lines = dialog.text_area->toPlainText().split(QLatin1Char('\n'));
        for (const QString &line : {QStringLiteral("📚 Merolin PDF Reader Help"), QStringLiteral("🎯 Basic Operations"),
                                    QStringLiteral("Open File: Click \"Open\" button or drag and drop PDF file into window"),
                                    QStringLiteral("Hot Exhibitions: Click \"🔥 Hot Exhibitions\" button to view latest "
                                                   "exhibition info"),
                                    QStringLiteral("Ctrl++: Zoom in"), QStringLiteral("F1: Help"),
                                    QStringLiteral("🎨 View Settings"), QStringLiteral("🔧 PDF Tools"),
                                    QStringLiteral("Set as Default PDF Reader: One-click set all PDF files to open with "
                                                   "this software"),
                                    QStringLiteral("📞 Technical Support"),
                                    QStringLiteral("If you encounter issues or need help, please contact us:"),
                                    "Website: " + OFFICIAL_SITE, "QQ Support: " + CONTACT_QQ,
                                    "Email Support: " + CONTACT_EMAIL}) {
            // Passes the line as the failure message, since the loop would otherwise not show
            // which text was missing.
            QVERIFY2(lines.contains(line), qPrintable(line));
        }
        const QString html = HelpDialog::help_html();
        // arg replaces both %1 markers, so the link target and the visible text must be the same
        // address.
        QVERIFY(html.contains(QStringLiteral("<a href=\"%1\">%1</a>").arg(OFFICIAL_SITE)));
        QVERIFY(html.contains(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(CONTACT_EMAIL)));
    }

    void window_commands_show_their_dialogs()
    {
        TarvikPDFReader window;
        Prompts prompts;
        // Each command returns because the responder only records the dialog's title; otherwise a
        // modal dialog would hold up the test.
        window.show_help();
        window.show_about();
        window.open_feedback();
        QCOMPARE(prompts.lines, (QStringList{"dialog|Help Documentation", "dialog|About Merolin PDF Reader",
                                             "dialog|Feedback"}));
    }
};

// Provides main with a QApplication, which the widgets in these tests require. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSupportDialogs)
#include "tst_support_dialogs.moc"
