// The engine module installer: its dialog, and runs with real child
// processes (small shell scripts standing in for the package installer).

#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"

#include "core/AppConstants.h"
#include "app/window/TarvikPDFReader.h"
#include "integration/InstallComponent.h"
#include "integration/ModuleInstallerDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>

namespace {
// Ends each expected summary in which a component was installed or left to be run by hand. A run
// in which everything failed ends without it, as in "Installation failed: A."
const QString RESTART = QStringLiteral("Please restart the application for changes to take effect.");
const QString COMPLETE = QStringLiteral("Installation complete! ") + RESTART;

// A component whose install process is `sh script`, or `sh script --mirror`
// for the mirror method.
InstallComponent component(const QString &label, const QString &script)
{
    InstallComponent c;
    c.label = label;
    c.check_text = label;
    // Ticked from the start, so a test that only starts the run gets every component it passed in.
    c.checked = true;
    c.shown_command = QStringLiteral("install ") + label;
    // The shell is the program and the script its argument, so the script file needs no execute
    // permission.
    c.program = QStringLiteral("/bin/sh");
    c.arguments = {script};
    // The script sees the extra argument as $1, which is how a test can tell the mirror method
    // from the automatic one.
    c.mirror_arguments = {script, QStringLiteral("--mirror")};
    return c;
}

// The log as a list of lines. Blank lines stay in as empty strings, and an empty log gives one
// empty string rather than an empty list, so expectations must spell out each gap.
QStringList output_lines(const ModuleInstallerDialog &dialog)
{
    return dialog.output_text->toPlainText().split(QLatin1Char('\n'));
}
} // namespace

// Tests of the installer dialog. The slots share one temporary folder for their scripts and the
// process-wide engine mode, so a test that changes the mode has to put it back. Each test builds
// its own dialog, starts a run with install_modules() and then waits through the event loop,
// because the work is done on a thread of the dialog's own.
class TestModuleInstaller : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;

    // Writes the body to name.sh in the shared folder and returns its path. A name used again
    // overwrites the earlier script: the rows of runs() all reuse first.sh and second.sh, which
    // works because each row waits for its run to end.
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = _dir.filePath(name + QStringLiteral(".sh"));
        QFile file(path);
        // A short write counts as a failure too. Aborting here keeps half a script from showing up
        // later as a puzzling installer error.
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
            qFatal("cannot write a test script");
        // The file closes as it leaves scope here, which flushes the body to disk before any
        // process can read it.
        return path;
    }

    // Starts a run and waits for its end; the progress values it showed.
    QList<int> run_to_end(ModuleInstallerDialog &dialog)
    {
        // The spy has to be connected before the run starts, or the opening value 0 would be
        // missed.
        QSignalSpy progress(dialog.progress_bar, &QProgressBar::valueChanged);
        dialog.install_modules();
        // On failure QTRY_VERIFY executes a bare return, which a function returning a list cannot
        // contain, so the lambda takes it. A timeout therefore marks the test as failed but does
        // not leave run_to_end(). The wait also relies on install_modules() disabling the button
        // before it returns; otherwise it would end at once.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(dialog.install_button->isEnabled(), 20000); }();
        QList<int> values;
        for (const auto &call : progress)
            values << call.at(0).toInt();
        return values;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // With no engine loaded both modules are missing, which is the state the default dialog
        // tests expect.
        useEngineMode(EngineMode::Virtual);
        QVERIFY(_dir.isValid());
    }

    void dialog_offers_both_engines()
    {
        // Declared before the dialog so that it is destroyed after it. In the other order the
        // parent would try to delete a child that lives on the stack.
        QWidget window;
        ModuleInstallerDialog dialog(&window);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Install PDF Modules"));
        QCOMPARE(dialog.width(), 500);
        QVERIFY(dialog.height() >= 400);
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.component_boxes.size(), 2);
        QCOMPARE(dialog.component_boxes[0]->text(), FULL_ENGINE_LABEL + QStringLiteral(" (Recommended)"));
        QVERIFY(dialog.component_boxes[0]->isChecked());
        QCOMPARE(dialog.component_boxes[0]->toolTip(),
                 QStringLiteral("Full-featured PDF rendering engine, supports high-quality rendering and text extraction"));
        QCOMPARE(dialog.component_boxes[1]->text(), BASIC_ENGINE_LABEL + QStringLiteral(" (Basic)"));
        QVERIFY(!dialog.component_boxes[1]->isChecked());
        // The order of the entries matters, since tests choose a method by index: 0 is automatic,
        // 1 manual, 2 the mirror.
        QCOMPARE(dialog.method_combo->count(), 3);
        QCOMPARE(dialog.method_combo->itemText(1), QStringLiteral("Manual installation"));
        QCOMPARE(dialog.method_combo->itemText(2), QStringLiteral("Install from domestic mirror"));
        QVERIFY(dialog.output_text->isReadOnly());
        QVERIFY(dialog.progress_bar->isHidden());
        QCOMPARE(dialog.install_button->text(), QStringLiteral("Start Installation"));
    }

    // Only modules that are not loaded are offered; with nothing missing
    // the dialog says so and cannot start.
    void offers_only_what_is_missing_data()
    {
        // The mode travels as an int and is cast back in the test, so the enum needs no meta-type
        // declaration.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("notes");
        const QString fullLoaded = QStringLiteral("✅ %1 is already loaded").arg(FULL_ENGINE_LABEL);
        const QString basicLoaded = QStringLiteral("✅ %1 is already loaded").arg(BASIC_ENGINE_LABEL);
        QTest::newRow("virtual mode: both") << int(EngineMode::Virtual)
                                            << QStringList{FULL_ENGINE_LABEL + " (Recommended)", BASIC_ENGINE_LABEL + " (Basic)"}
                                            << QStringList{FULL_ENGINE_LABEL + " (Recommended)"} << QStringList{};
        QTest::newRow("basic engine: the full one") << int(EngineMode::Basic)
                                                    << QStringList{FULL_ENGINE_LABEL + " (Recommended)"}
                                                    << QStringList{FULL_ENGINE_LABEL + " (Recommended)"}
                                                    << QStringList{basicLoaded};
        // The full engine makes the basic one count as loaded too, so both notes appear along with
        // the closing one.
        QTest::newRow("full engine: nothing") << int(EngineMode::Full) << QStringList{} << QStringList{}
                                              << QStringList{fullLoaded, basicLoaded,
                                                             "Nothing to install: every PDF module is already loaded."};
    }
    void offers_only_what_is_missing()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, notes);
        useEngineMode(EngineMode(mode));
        // The guard runs even when a failed check returns early. Without it a later test could
        // start in full mode, where the default dialog has nothing to offer.
        const auto restore = qScopeGuard([] { useEngineMode(EngineMode::Virtual); });
        // Built only after the mode is set, because the boxes depend on which engines are loaded.
        ModuleInstallerDialog dialog(nullptr);
        QStringList shown;
        QStringList ticked;
        for (const QCheckBox *box : dialog.component_boxes) {
            shown << box->text();
            if (box->isChecked())
                ticked << box->text();
        }
        QCOMPARE(shown, offered);
        QCOMPARE(ticked, checked);
        for (const QString &note : notes) {
            bool found = false;
            // Looks for the exact text in labels at any depth, so the layout may change without
            // breaking the test.
            for (const QLabel *label : dialog.findChildren<QLabel *>())
                found = found || label->text() == note;
            QVERIFY2(found, qPrintable(note));
        }
        QCOMPARE(dialog.install_button->isEnabled(), !offered.isEmpty());
    }

    // The real install processes: the package installer, never a shell, for
    // the packages the shown commands name.
    void default_install_processes()
    {
        const QList<InstallComponent> components = default_install_components();
        QCOMPARE(components.size(), 2);
        QCOMPARE(components[0].shown_command, FULL_ENGINE_INSTALL_HINT);
        QCOMPARE(components[1].shown_command, BASIC_ENGINE_INSTALL_HINT);
        for (const InstallComponent &c : components) {
            QVERIFY(c.program == QStringLiteral("pkexec") || c.program == QStringLiteral("/usr/bin/apt-get"));
            // Takes everything after the first "install ", so a command ending in "install x y"
            // gives the packages x and y.
            const QStringList packages = c.shown_command.section(QStringLiteral("install "), 1).split(QLatin1Char(' '));
            // The packages must be the last arguments, in the order shown. With two packages and
            // six arguments, mid(4) picks out the final two.
            QCOMPARE(c.arguments.mid(c.arguments.size() - packages.size()), packages);
            // Nobody can answer a question from the child process, so apt-get must be told to
            // assume yes.
            QVERIFY(c.arguments.contains(QStringLiteral("-y")));
            // contains() compares whole elements, so the proxy setting has to be one argument by
            // itself.
            QVERIFY(c.mirror_arguments.contains(QStringLiteral("Acquire::http::Proxy=") + INSTALL_MIRROR));
            QCOMPARE(c.mirror_arguments.mid(c.mirror_arguments.size() - packages.size()), packages);
        }
    }

    void nothing_selected()
    {
        ModuleInstallerDialog dialog(nullptr, {component(QStringLiteral("A"), script("unused", "exit 0"))});
        dialog.component_boxes[0]->setChecked(false);
        dialog.install_modules();
        QCOMPARE(output_lines(dialog), QStringList{QStringLiteral("❌ Please select at least one module to install")});
        QVERIFY(dialog.install_button->isEnabled());
        QVERIFY(dialog.progress_bar->isHidden());
        // No thread was ever made: the refusal comes before the run begins, which is why this test
        // needs no waiting.
        QVERIFY(dialog.install_thread.isNull());
    }

    void runs_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second"); // empty: one component only
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("progress");

        // The noise goes to standard output and appears in none of the expected logs, which shows
        // that this stream is dropped.
        const QByteArray ok = "echo noise; exit 0\n";
        const QByteArray fail = "echo 'out is discarded'; printf 'line one\\nline two' >&2; exit 3\n";
        // Manual components do not move the bar by themselves: it goes from 0 straight to 100,
        // without the 50 that the automatic rows show after the first of two.
        QTest::newRow("manual, both components")
            << 1 << ok << ok
            << QStringList{"Installing A...", "Please manually run: install A", "Installing B...",
                           "Please manually run: install B", "",
                           "Not installed: A, B; run the commands shown above. " + RESTART}
            << QList<int>{0, 100};
        QTest::newRow("automatic: success, then failure with standard error")
            << 0 << ok << fail
            << QStringList{"Installing A...", "✅ A installed successfully", "Installing B...",
                           "❌ B installation failed:", "line one", "line two", "",
                           "Installation failed: B. Installed: A. " + RESTART}
            << QList<int>{0, 50, 100};
        // Two empty strings in a row: the first is the empty error text, the second the gap before
        // the summary.
        QTest::newRow("automatic: silent failure says so")
            << 0 << QByteArray("exit 1\n") << QByteArray()
            << QStringList{"Installing A...", "❌ A installation failed:", "", "", "Installation failed: A."}
            << QList<int>{0, 100};
        // exec replaces the shell with sleep, so the kill hits the sleeping process itself.
        // Without exec only the shell would die, and sleep would live on as an orphan.
        QTest::newRow("automatic: a hanging child is killed, the next starts")
            << 0 << QByteArray("exec sleep 30\n") << ok
            << QStringList{"Installing A...", "❌ A installation timed out", "Installing B...",
                           "✅ B installed successfully", "", "Installation failed: A. Installed: B. " + RESTART}
            << QList<int>{0, 50, 100};
        // The script succeeds only if its first argument is --mirror; otherwise it exits with 9
        // and the log would report a failure.
        QTest::newRow("mirror: the mirror option reaches the installer")
            << 2 << QByteArray("[ \"$1\" = --mirror ] || exit 9\n") << QByteArray()
            << QStringList{"Installing A...", "✅ A installed successfully", "", COMPLETE} << QList<int>{0, 100};
    }
    void runs()
    {
        QFETCH(int, method);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, progress);

        QList<InstallComponent> components{component(QStringLiteral("A"), script(QStringLiteral("first"), first))};
        if (!second.isEmpty())
            components << component(QStringLiteral("B"), script(QStringLiteral("second"), second));
        ModuleInstallerDialog dialog(nullptr, components);
        // Long enough for scripts that finish at once, while the sleeping one is cut off early.
        // Left alone, its 30 seconds would outlast the 20 that run_to_end() waits, so a missing
        // kill fails the test.
        dialog.time_limit_ms = 500;
        dialog.method_combo->setCurrentIndex(method);

        QCOMPARE(run_to_end(dialog), progress);
        QCOMPARE(output_lines(dialog), lines);
        QVERIFY(dialog.progress_bar->isHidden());
    }

    void installer_that_cannot_start()
    {
        InstallComponent missing = component(QStringLiteral("A"), QString());
        missing.program = _dir.filePath(QStringLiteral("no-such-installer"));
        // The probe fails to start in the same way and supplies Qt's own wording of the error, so
        // the expected line holds no fixed system text.
        QProcess probe;
        probe.start(missing.program, missing.arguments);
        // Lets the failed start be noticed before errorString() is read.
        probe.waitForStarted();
        ModuleInstallerDialog dialog(nullptr, {missing});
        run_to_end(dialog);
        QCOMPARE(output_lines(dialog), (QStringList{"Installing A...",
                                                    "❌ A installation error: " + probe.errorString(), "",
                                                    "Installation failed: A."}));
    }

    // The choice is read as each component begins; the dialog can run again.
    void method_changed_during_a_run_and_second_run()
    {
        const QString flag = _dir.filePath(QStringLiteral("go"));
        // The script loops until the flag file exists, so the test decides when component A ends.
        const QString waits = script(QStringLiteral("waits"), QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done\n")
                                                                  .arg(flag).toUtf8());
        ModuleInstallerDialog dialog(nullptr, {component(QStringLiteral("A"), waits),
                                               component(QStringLiteral("B"), script(QStringLiteral("ok"), "exit 0"))});
        // Raised so that A is not timed out while it waits for the flag.
        dialog.time_limit_ms = 20000;
        dialog.install_modules();
        QVERIFY(!dialog.install_button->isEnabled());
        // A child of a dialog that is not on screen is never visible, so the second half reads the
        // bar's own hidden flag instead.
        QVERIFY(dialog.progress_bar->isVisible() || !dialog.progress_bar->isHidden());
        // This line proves that A has begun and its method has been read. Changing the method
        // sooner could turn A into a manual component as well.
        QTRY_COMPARE(output_lines(dialog).first(), QStringLiteral("Installing A..."));
        dialog.method_combo->setCurrentIndex(1);
        // Creating the file releases A, and B then begins with the manual method already chosen.
        QFile(flag).open(QIODevice::WriteOnly);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.install_button->isEnabled(), 20000);
        const QStringList expected{"Installing A...", "✅ A installed successfully", "Installing B...",
                                   "Please manually run: install B", "",
                                   "Installed: A. Not installed: B; run the command shown above. " + RESTART};
        QCOMPARE(output_lines(dialog), expected);

        // Manual now for both; the output starts afresh.
        run_to_end(dialog);
        QCOMPARE(output_lines(dialog), (QStringList{"Installing A...", "Please manually run: install A",
                                                    "Installing B...", "Please manually run: install B", "",
                                                    "Not installed: A, B; run the commands shown above. " + RESTART}));
    }

    // Closing the dialog does not stop a run: the dialog goes when the run
    // has ended, and so do the worker thread and its objects.
    void closed_dialog_lives_until_its_run_ends()
    {
        // On the heap, because the dialog is to delete itself; the QPointer turns null when it
        // does.
        auto *dialog = new ModuleInstallerDialog(nullptr, {component(QStringLiteral("A"), script("short", "sleep 0.3"))});
        QPointer<ModuleInstallerDialog> alive(dialog);
        dialog->install_modules();
        // Taken while the run is going, since the dialog cannot be asked for its thread once it
        // has gone.
        QPointer<QThread> thread = dialog->install_thread;
        QVERIFY(thread);
        dialog->dispose_when_idle();
        QCoreApplication::processEvents();
        // The script sleeps for 0.3 seconds, so the run is still under way here and the dialog
        // must have outlived the request to dispose of it.
        QVERIFY(alive);
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull() && thread.isNull(), 10000);
    }

    // The main window going away mid-run neither hangs nor crashes: the run
    // finishes on its own and its updates go nowhere.
    void window_destroyed_during_a_run()
    {
        auto *window = new QWidget;
        auto *dialog = new ModuleInstallerDialog(window, {component(QStringLiteral("A"), script("mid", "sleep 0.3")),
                                                          component(QStringLiteral("B"), script("fast", "exit 0"))});
        dialog->install_modules();
        QPointer<QThread> thread = dialog->install_thread;
        // Deletes the dialog too, as a child of the window. The dialog pointer must not be used
        // after this, which is why the thread was fetched first.
        delete window;
        // The thread object goes only after the run, so null here means that the worker ended
        // without its dialog.
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000);
    }

    void window_command_builds_a_fresh_dialog_each_time()
    {
        TarvikPDFReader window;
        // Must exist before the commands are called, so that both dialogs are recorded.
        PromptRecorder prompts;
        window.install_pdf_modules();
        window.install_pdf_modules();
        QCOMPARE(prompts.records.size(), 2);
        QCOMPARE(prompts.records[0].title, QStringLiteral("Install PDF Modules"));
        QCOMPARE(prompts.records[0].parent, &window);
        QVERIFY(prompts.records[0].dialog != prompts.records[1].dialog);
        // Deletion may wait for the event loop, hence the retry. Dialogs left behind would pile up
        // as children of the window with each use of the command.
        QTRY_VERIFY(window.findChildren<ModuleInstallerDialog *>().isEmpty());
    }
};

// Creates a QApplication, which the widgets in these tests need; the variant without a GUI would
// not do.
QTEST_MAIN(TestModuleInstaller)
#include "tst_module_installer.moc"
