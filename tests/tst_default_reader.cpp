// Default-reader registration: the Windows paths through the recording
// fake, the composed values and command lines, and the instructions shown
// on other systems.

#include "support/FakeWindowsServices.h"
#include "support/PromptRecorder.h"
#include "support/StdoutCapture.h"
#include "support/TestFacilities.h"

#include "core/AppConstants.h"
#include "app/window/TarvikPDFReader.h"
#include "ui/UiPrompts.h"
#include "integration/AssociationSteps.h"
#include "integration/DefaultReaderRegistrar.h"
#include "integration/RegistrationResultDialog.h"

#include <QLabel>
#include <QTest>

namespace {
// Runs default-reader registration without touching the real system and compares every visible
// effect with literal expectations. FakeWindowsServices stands in for the Windows calls and
// records them, while Prompts answers the questions and dialogs that would otherwise wait for a
// user. A test sets up both, lets DefaultReaderRegistrar::run() finish, then reads back the
// recorded calls, prompts, log lines and status text. The fakes have to be configured before
// run(), because the answers and failures are consumed while it works. The remaining tests check
// the composed strings directly, or the instructions chosen by system name.
const QString EXE = QStringLiteral("C:\\Apps\\Reader\\reader.exe");
// Built from APP_NAME, whereas many expected texts below spell the name out. Changing the constant
// therefore makes those literals fail until they are updated too.
const QString ID = APP_NAME + QStringLiteral(".Document");
// Initial text of the status label. Finding it unchanged afterwards means that no registration
// through the registry was completed.
const QString STATUS_BEFORE = QStringLiteral("Ready");
const QString SUCCESS = QStringLiteral(
    "✅ Successfully set Merolin PDF Reader as the default PDF reader!\n\nPDF files will now open with Merolin PDF "
    "Reader by default.\nIf the change doesn't take effect immediately, please restart your computer.");
const QString FALLBACK_SUCCESS = QStringLiteral(
    "✅ Successfully set Merolin PDF Reader as the default PDF reader via command line!\n\nIf the change doesn't "
    "take effect, please manually set:\n1. Right-click any PDF file\n2. Select 'Open with' > 'Choose another "
    "app'\n3. Find 'Merolin PDF Reader' and check 'Always use this app to open .pdf files'");
// The error at the end is the one from the registry write, even in rows where the commands fail as
// well. The command failure appears only in the log.
const QString FALLBACK_WARNING = QStringLiteral(
    "⚠️ Encountered issues while setting default PDF reader.\n\nPlease manually set:\n1. Right-click any PDF "
    "file\n2. Select 'Open with' > 'Choose another app'\n3. Find 'Merolin PDF Reader' and check 'Always use this "
    "app to open .pdf files'\n\nError: Access is denied (5)");

// Answers every prompt and keeps one line per prompt: "kind|title|text";
// the result dialog adds its message and whether the notes show.
struct Prompts
{
    // Kept in order of appearance, so a comparison with the whole list also catches an extra,
    // missing or misplaced prompt.
    QStringList lines;
    // Taken from the front, one for each question. Once the list is empty, further questions are
    // answered with No.
    QList<QMessageBox::StandardButton> answers;

    // The responder captures this, so the object has to stay where it was built for as long as
    // prompts can appear. Moving or copying it would leave the responder writing to the original.
    Prompts()
    {
        UiPrompts::setResponder([this](const PromptRecord &record) {
            PromptAnswer answer;
            switch (record.kind) {
            case PromptRecord::Kind::Question:
                // Only the title of a question is kept, so its wording is not checked by these
                // tests.
                lines << QStringLiteral("question|%1").arg(record.title);
                answer.button = answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
                break;
            case PromptRecord::Kind::Dialog: {
                // Another kind of dialog gives null here and is recorded with an empty message and
                // "no notes", which fails the comparison instead of crashing.
                auto *dialog = qobject_cast<RegistrationResultDialog *>(record.dialog);
                lines << QStringLiteral("dialog|%1|%2|%3")
                             .arg(record.title, dialog ? dialog->message_label->text() : QString(),
                                  dialog && dialog->notes_label ? QStringLiteral("notes") : QStringLiteral("no notes"));
                answer.dialog_result = 1;
                break;
            }
            case PromptRecord::Kind::Warning:
                lines << QStringLiteral("warning|%1|%2").arg(record.title, record.text);
                break;
            case PromptRecord::Kind::Critical:
                lines << QStringLiteral("critical|%1|%2").arg(record.title, record.text);
                break;
            // A kind without a case of its own also lands here and is recorded as information.
            default:
                lines << QStringLiteral("information|%1|%2").arg(record.title, record.text);
                break;
            }
            return answer;
        });
    }
    // Removes the responder before the lists it writes to are destroyed. A failed QCOMPARE returns
    // from the test function, so this runs on that path too.
    ~Prompts() { UiPrompts::setResponder({}); }
};

} // namespace

// Each slot ending in _data supplies the rows for the slot with the same name, which runs once per
// row. The class has no fields: fakes and recorders are local to a test function, so no row
// depends on what an earlier one recorded.
class TestDefaultReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useEngineMode(EngineMode::Virtual); }

    void composed_values()
    {
        const std::wstring exe = EXE.toStdWString();
        // The %1 has to survive as text, since the Windows shell puts the file path there when a
        // document is opened. The quotes around it keep a path with blanks together as one
        // argument.
        QCOMPARE(QString::fromStdWString(association::open_command(exe)),
                 QStringLiteral("\"C:\\Apps\\Reader\\reader.exe\" \"%1\""));
        // The index follows the closing quote; inside the quotes it would become part of the file
        // name.
        QCOMPARE(QString::fromStdWString(association::icon_value(exe)), QStringLiteral("\"C:\\Apps\\Reader\\reader.exe\",0"));
        // The command comes in two parts, the fixed text up to the equals sign and the quoted
        // remainder, and both are checked. Put together they give the ftype line expected in
        // windows_paths_data.
        const auto ftype = association::ftype_command(APP_NAME.toStdWString(), exe);
        QCOMPARE(QString::fromStdWString(ftype.fixed_text), QStringLiteral("ftype Merolin PDF Reader.Document="));
        QCOMPARE(QString::fromStdWString(ftype.literal), QStringLiteral("\"C:\\Apps\\Reader\\reader.exe\" \"%1\""));
        QCOMPARE(QString::fromStdWString(association::assoc_command(APP_NAME.toStdWString()).text()),
                 QStringLiteral("assoc .pdf=Merolin PDF Reader.Document"));
    }

    // The expected strings follow the usual Windows argument rules: an argument is quoted when it
    // is empty or holds blanks or quotes, and backslashes are doubled only when a quote follows
    // them.
    void restart_parameters_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("parameters");
        // The first argument is the program itself and is left out, so a start without a document
        // gives an empty string.
        QTest::newRow("no arguments") << QStringList{EXE} << QString();
        QTest::newRow("plain") << QStringList{EXE, QStringLiteral("a.pdf")} << QStringLiteral("a.pdf");
        QTest::newRow("blanks") << QStringList{EXE, QStringLiteral("C:\\My Files\\a b.pdf")}
                                << QStringLiteral("\"C:\\My Files\\a b.pdf\"");
        QTest::newRow("quotes") << QStringList{EXE, QStringLiteral("say \"hi\"")}
                                << QStringLiteral("\"say \\\"hi\\\"\"");
        // The blank forces quotes, and the last backslash would then escape the closing one.
        // Doubling it gives "C:\My Dir\\", which is read back as a single backslash.
        QTest::newRow("trailing backslash") << QStringList{EXE, QStringLiteral("C:\\My Dir\\")}
                                            << QStringLiteral("\"C:\\My Dir\\\\\"");
        // Two backslashes stand before the quote: they are doubled to four and a fifth escapes the
        // quote itself. The argument has no blank, so this also shows that a quote alone is enough
        // to need quoting.
        QTest::newRow("backslashes before a quote") << QStringList{EXE, QStringLiteral("a\\\\\"b")}
                                                    << QStringLiteral("\"a\\\\\\\\\\\"b\"");
        // An empty argument has to become a pair of quotes, or it would vanish and shift those
        // after it. An ampersand alone does not cause quoting.
        QTest::newRow("empty and several") << QStringList{EXE, QString(), QStringLiteral("x&y")}
                                           << QStringLiteral("\"\" x&y");
    }
    void restart_parameters()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, parameters);
        std::vector<std::wstring> wide;
        for (const QString &argument : arguments)
            wide.push_back(argument.toStdWString());
        QCOMPARE(QString::fromStdWString(association::restart_parameters(wide)), parameters);
    }

    // Values are streamed by position, so each row must follow the column order and the exact
    // column types. The first five columns configure the fakes, the other six are expectations.
    void windows_paths_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        // In these rows 42 counts as an accepted elevation and 5 as a refused one. Where no
        // elevation is requested the value has no effect.
        QTest::addColumn<qintptr>("elevation_result");
        // Counts from 1, with 0 for no failure. The failing write is recorded too, so a row that
        // fails at write 3 expects three writes, not two.
        QTest::addColumn<int>("failing_write");
        QTest::addColumn<QStringList>("unstartable");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<int>("writes");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("quit");

        using Buttons = QList<QMessageBox::StandardButton>;
        const QString ask = QStringLiteral("question|Administrator Permission Required");
        const QString success = QStringLiteral("dialog|Set Default PDF Reader|%1|notes").arg(SUCCESS);
        const QString set = APP_NAME + QStringLiteral(" set as default PDF reader");
        const QString ie4uinit = QStringLiteral("run ie4uinit.exe -show");
        // The arg() overload with several strings replaces all markers in one pass, so the "%1"
        // inserted as the third value stays as text. Chained arg() calls would replace it again.
        const QString ftype = QStringLiteral("run ftype %1=\"%2\" \"%3\"").arg(ID, EXE, QStringLiteral("%1"));
        const QString assoc = QStringLiteral("run assoc .pdf=") + ID;
        const QString registry_failed = QStringLiteral("[ERROR] Registry setup failed: Access is denied (5)");

        // With no answers prepared, an unexpected question would be answered with No, but its line
        // in the prompt list would still fail the row.
        QTest::newRow("administrator is never asked")
            << true << Buttons{} << qintptr(42) << 0 << QStringList{} << QStringList{success} << 10
            << QStringList{ie4uinit} << set << QStringList{} << false;
        // No declines the elevation, not the registration: the same ten writes follow as for an
        // administrator.
        QTest::newRow("no administrator, No: per-user registration")
            << false << Buttons{QMessageBox::No} << qintptr(42) << 0 << QStringList{} << QStringList{ask, success}
            << 10 << QStringList{ie4uinit} << set << QStringList{} << false;
        // Nothing is written by this instance, since the work is left to the elevated one that was
        // started.
        QTest::newRow("Yes, elevation accepted: this instance quits")
            << false << Buttons{QMessageBox::Yes} << qintptr(42) << 0 << QStringList{} << QStringList{ask} << 0
            << QStringList{} << STATUS_BEFORE << QStringList{} << true;
        // A refusal ends the run after the warning. Neither the per-user writes nor the
        // command-line fallback is tried.
        QTest::newRow("Yes, elevation refused")
            << false << Buttons{QMessageBox::Yes} << qintptr(5) << 0 << QStringList{}
            << QStringList{ask, QStringLiteral("warning|Insufficient Permissions|Unable to obtain administrator "
                                               "permissions.\n\nPlease right-click the program icon and select 'Run "
                                               "as administrator', then try again.")}
            << 0 << QStringList{} << STATUS_BEFORE << QStringList{QStringLiteral("[ERROR] Restart with admin failed: 5")}
            << false;
        // The sequence stops at the failing write and both commands run instead. The label keeps
        // its text although the dialog reports success, because only the registry path changes it.
        QTest::newRow("step 3 fails: command-line fallback")
            << true << Buttons{} << qintptr(42) << 3 << QStringList{}
            << QStringList{QStringLiteral("dialog|Set Default PDF Reader|%1|notes").arg(FALLBACK_SUCCESS)} << 3
            << QStringList{ftype, assoc} << STATUS_BEFORE << QStringList{registry_failed} << false;
        // Once ftype fails to start, assoc is not attempted. The failed start is still recorded,
        // hence one command in the list.
        QTest::newRow("fallback: ftype cannot start")
            << true << Buttons{} << qintptr(42) << 3 << QStringList{QStringLiteral("ftype")}
            << QStringList{QStringLiteral("dialog|Set Default PDF Reader|%1|no notes").arg(FALLBACK_WARNING)} << 3
            << QStringList{ftype} << STATUS_BEFORE
            << QStringList{registry_failed,
                           QStringLiteral("[ERROR] Command line setup failed: cmd.exe could not be started")}
            << false;
        // Gives the same result as the previous row, as the first command already ends the
        // fallback. Failing at write 1 also shows that the fallback does not depend on earlier
        // writes.
        QTest::newRow("fallback: both commands cannot start")
            << true << Buttons{} << qintptr(42) << 1 << QStringList{QStringLiteral("ftype"), QStringLiteral("assoc")}
            << QStringList{QStringLiteral("dialog|Set Default PDF Reader|%1|no notes").arg(FALLBACK_WARNING)} << 1
            << QStringList{ftype} << STATUS_BEFORE
            << QStringList{registry_failed,
                           QStringLiteral("[ERROR] Command line setup failed: cmd.exe could not be started")}
            << false;
        // Here ftype gets through and assoc is the one that fails, so both are recorded, yet the
        // result is still the warning.
        QTest::newRow("fallback: assoc cannot start")
            << true << Buttons{} << qintptr(42) << 6 << QStringList{QStringLiteral("assoc")}
            << QStringList{QStringLiteral("dialog|Set Default PDF Reader|%1|no notes").arg(FALLBACK_WARNING)} << 6
            << QStringList{ftype, assoc} << STATUS_BEFORE
            << QStringList{registry_failed,
                           QStringLiteral("[ERROR] Command line setup failed: cmd.exe could not be started")}
            << false;
    }
    void windows_paths()
    {
        QFETCH(bool, admin);
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(qintptr, elevation_result);
        QFETCH(int, failing_write);
        QFETCH(QStringList, unstartable);
        QFETCH(QStringList, prompts);
        QFETCH(int, writes);
        QFETCH(QStringList, commands);
        QFETCH(QString, status);
        QFETCH(QStringList, log);
        QFETCH(bool, quit);

        FakeWindowsServices services;
        services.admin = admin;
        services.elevation_result = elevation_result;
        services.failing_write = failing_write;
        services.unstartable_commands = unstartable;
        Prompts recorded;
        recorded.answers = answers;
        // The label and the window are declared before the registrar that holds their addresses,
        // so they are destroyed after it.
        QLabel status_label(STATUS_BEFORE);
        QWidget window;
        DefaultReaderRegistrar registrar(&window, &status_label, &services);
        // A fixed path keeps the expected commands independent of where the test program lies.
        registrar.executable = EXE;
        registrar.arguments = QStringList{EXE, QStringLiteral("C:\\My Files\\a b.pdf")};
        bool quit_requested = false;
        // Only notes the request, so that run() returns and the checks below can still be made.
        registrar.quit = [&quit_requested] { quit_requested = true; };

        StdoutCapture capture;
        registrar.run();

        QCOMPARE(capture.logLines(), log);
        QCOMPARE(recorded.lines, prompts);
        QCOMPARE(services.writes().size(), writes);
        QCOMPARE(services.commands(), commands);
        QCOMPARE(status_label.text(), status);
        QCOMPARE(quit_requested, quit);
        // Elevation is expected whenever the first answer was Yes, whether accepted or refused.
        // For an empty list value(0) gives a zero button, which is not Yes. The recorded
        // parameters also show that the executable was dropped and the path with blanks was
        // quoted.
        QCOMPARE(services.calls.contains(QStringLiteral("runas %1|\"C:\\My Files\\a b.pdf\"").arg(EXE)),
                 answers.value(0) == QMessageBox::Yes);
        // The settings page follows a registration in the registry only.
        QCOMPARE(services.calls.contains(QStringLiteral("settings ") + APP_NAME), status != STATUS_BEFORE);
    }

    // Fixes the full list of writes, which gives meaning to the failing_write numbers used above.
    // It also shows that run() works without a window or a status label.
    void registry_entries_in_order()
    {
        FakeWindowsServices services;
        services.admin = true;
        Prompts recorded;
        DefaultReaderRegistrar registrar(nullptr, nullptr, &services);
        registrar.executable = EXE;
        registrar.run();

        const QString classes = QStringLiteral("write Software\\Classes\\");
        const QString capabilities = QStringLiteral("Software\\Merolin PDF Reader\\Capabilities");
        // Each line reads key, value name, type and data; an empty name means the default value of
        // the key. By this order write 3 is the open command and write 6 the OpenWithList key, so
        // moving an entry changes what the fallback rows interrupt.
        const QStringList expected{
            classes + QStringLiteral(".pdf||SZ|") + ID,
            classes + ID + QStringLiteral("||SZ|Merolin PDF Reader PDF Document"),
            classes + ID + QStringLiteral("\\shell\\open\\command||SZ|\"C:\\Apps\\Reader\\reader.exe\" \"%1\""),
            classes + ID + QStringLiteral("\\DefaultIcon||SZ|\"C:\\Apps\\Reader\\reader.exe\",0"),
            classes + QStringLiteral(".pdf\\OpenWithProgids|%1|NONE|").arg(ID),
            classes + QStringLiteral(".pdf\\OpenWithList\\Merolin PDF Reader.exe||KEY|"),
            QStringLiteral("write %1|ApplicationName|SZ|Merolin PDF Reader").arg(capabilities),
            QStringLiteral("write %1|ApplicationDescription|SZ|Merolin PDF Reader PDF Document").arg(capabilities),
            QStringLiteral("write %1\\FileAssociations|.pdf|SZ|%2").arg(capabilities, ID),
            QStringLiteral("write Software\\RegisteredApplications|Merolin PDF Reader|SZ|") + capabilities,
        };
        QCOMPARE(services.writes(), expected);
        // Windows 10 and later reset an association written as UserChoice.
        QVERIFY(services.writes().filter(QStringLiteral("UserChoice")).isEmpty());
    }

    // When the administrator test itself fails, run() must end with one log line and one critical
    // prompt, before any write. The two texts differ only in form: the log has a blank where the
    // prompt breaks the line.
    void failed_administrator_test_is_reported()
    {
        FakeWindowsServices services;
        services.admin_test_fails = true;
        Prompts recorded;
        StdoutCapture capture;
        DefaultReaderRegistrar(nullptr, nullptr, &services).run();
        QCOMPARE(capture.logLines(),
                 QStringList{QStringLiteral("[ERROR] Error setting default PDF reader: shell32 is not available")});
        QCOMPARE(recorded.lines, QStringList{QStringLiteral("critical|Error|Error setting default PDF reader:\n"
                                                            "shell32 is not available")});
        QVERIFY(services.writes().isEmpty());
    }

    void instructions_elsewhere_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("text");
        QTest::newRow("macOS") << QStringLiteral("Darwin")
                               << QStringLiteral("🍎 macOS Setup Instructions:\n\n1. Right-click any PDF file\n2. Select "
                                                 "'Get Info'\n3. Under 'Open with', choose 'Merolin PDF Reader'\n4. "
                                                 "Click 'Change All...' button");
        QTest::newRow("Linux") << QStringLiteral("Linux")
                               << QStringLiteral("🐧 Linux Setup Instructions:\n\n1. Right-click any PDF file\n2. Select "
                                                 "'Properties' > 'Open With'\n3. Choose 'Merolin PDF Reader' and set as "
                                                 "default\n4. Or use the system settings 'Default Applications'");
        // Stands for any system name without instructions of its own, which gets the general text.
        QTest::newRow("other") << QStringLiteral("FreeBSD")
                               << QStringLiteral("Please manually set Merolin PDF Reader as the default PDF reader:\n\n1. "
                                                 "Right-click any PDF file\n2. Select 'Open with' > 'Choose another "
                                                 "app'\n3. Find 'Merolin PDF Reader' and set it as default");
    }
    void instructions_elsewhere()
    {
        QFETCH(QString, system);
        QFETCH(QString, text);
        Prompts recorded;
        QLabel status_label(STATUS_BEFORE);
        // Without a services object the registrar goes by system_name, so all three texts can be
        // checked on any platform.
        DefaultReaderRegistrar registrar(nullptr, &status_label, nullptr);
        registrar.system_name = system;
        registrar.run();
        QCOMPARE(recorded.lines, QStringList{QStringLiteral("information|Set Default PDF Reader|") + text});
        // Showing instructions registers nothing, so the label must not claim a change.
        QCOMPARE(status_label.text(), STATUS_BEFORE);
    }

    void window_command_on_this_system()
    {
        TarvikPDFReader window;
        // Created after the window, so that a prompt shown during its construction would not count
        // towards the single one expected below.
        Prompts recorded;
        window.set_as_default_pdf_reader();
        QCOMPARE(recorded.lines.size(), 1);
#ifdef Q_OS_LINUX
        // The beginning is enough here, since instructions_elsewhere compares the whole text. On
        // other systems only the number of prompts is checked.
        QVERIFY(recorded.lines.first().startsWith(QStringLiteral("information|Set Default PDF Reader|🐧 Linux")));
#endif
    }
};

// Supplies main() with the application object that the labels and windows need. The moc include
// after it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDefaultReader)
#include "tst_default_reader.moc"
