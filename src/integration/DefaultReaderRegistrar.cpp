/*
 * Registers the program as PDF reader on Windows, or shows manual instructions when no
 * WindowsServices object was given. On Windows, control runs from the administrator check, with an
 * optional elevated restart, to the registry writes. If one of the association writes fails, two
 * interpreter commands are tried instead. The helpers report failure as a non-empty string, and an
 * empty one means success. Either way a result dialog follows, and the system's default-apps page
 * is requested only after the registry route succeeded.
 */
#include "DefaultReaderRegistrar.h"

#include "OperatingSystem.h"
#include "RegistrationResultDialog.h"
#include "WindowsServices.h"

#include "core/AppConstants.h"
#include "core/Logger.h"
#include "ui/UiPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>

#include <exception>
#include <vector>

namespace {
QString text(const std::wstring &value) { return QString::fromStdWString(value); }

QString manual_steps()
{
    return QStringLiteral("Please manually set:\n1. Right-click any PDF file\n2. Select 'Open with' > 'Choose another app'\n"
                          "3. Find '%1' and check 'Always use this app to open .pdf files'")
        .arg(APP_NAME);
}
} // namespace

// Reads the path and arguments from QCoreApplication, so the application object must exist first.
// The three pointers are stored without taking ownership and must stay valid while run() works;
// `services` and `status_label` may be null.
DefaultReaderRegistrar::DefaultReaderRegistrar(QWidget *window, QLabel *status_label, WindowsServices *services)
    : system_name(OperatingSystem::name()),
      executable(QDir::toNativeSeparators(QCoreApplication::applicationFilePath())),
      arguments(QCoreApplication::arguments()), quit([] { QCoreApplication::quit(); }), _window(window),
      _status_label(status_label), _services(services)
{
}

// Any name other than "Darwin" or "Linux" gets the general text. One arg() call replaces every %1
// in a string, so the last text names the program twice from a single argument.
QString DefaultReaderRegistrar::instructions(const QString &system_name)
{
    if (system_name == QStringLiteral("Darwin"))
        return QStringLiteral("🍎 macOS Setup Instructions:\n\n1. Right-click any PDF file\n2. Select 'Get Info'\n"
                              "3. Under 'Open with', choose '%1'\n4. Click 'Change All...' button")
            .arg(APP_NAME);
    if (system_name == QStringLiteral("Linux"))
        return QStringLiteral("🐧 Linux Setup Instructions:\n\n1. Right-click any PDF file\n"
                              "2. Select 'Properties' > 'Open With'\n3. Choose '%1' and set as default\n"
                              "4. Or use the system settings 'Default Applications'")
            .arg(APP_NAME);
    return QStringLiteral("Please manually set %1 as the default PDF reader:\n\n1. Right-click any PDF file\n"
                          "2. Select 'Open with' > 'Choose another app'\n3. Find '%1' and set it as default")
        .arg(APP_NAME);
}

// Exceptions derived from std::exception end here as a log entry and an error box; other types
// would pass on to the caller.
void DefaultReaderRegistrar::run()
{
    try {
        // The null pointer selects this route, not `system_name`, which only picks the wording. A
        // registrar with services takes the Windows path whatever the name says.
        if (!_services) {
            UiPrompts::information(_window, QStringLiteral("Set Default PDF Reader"), instructions(system_name));
            return;
        }
        run_on_windows();
    } catch (const std::exception &error) {
        const QString message = QString::fromLocal8Bit(error.what());
        Logger::error(QStringLiteral("Error setting default PDF reader: ") + message);
        UiPrompts::critical(_window, QStringLiteral("Error"),
                            QStringLiteral("Error setting default PDF reader:\n") + message);
    }
}

void DefaultReaderRegistrar::run_on_windows()
{
    if (!_services->is_user_an_admin()) {
        // No is the default button, so a restart needs a deliberate Yes.
        const auto answer = UiPrompts::question(
            _window, QStringLiteral("Administrator Permission Required"),
            QStringLiteral("Setting as default PDF reader requires administrator privileges.\n\n"
                           "Do you want to restart the program with administrator permissions?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            std::vector<std::wstring> wide;
            // The whole list is converted, program path included, because restart_parameters
            // expects that path first and leaves it out. Dropping it here would lose the first
            // real argument.
            for (const QString &argument : arguments)
                wide.push_back(argument.toStdWString());
            const qintptr result = _services->run_elevated(executable, text(association::restart_parameters(wide)));
            // ShellExecute's convention: values above 32 mean the program was started, lower ones
            // are error codes. A result of 5, access denied, therefore falls through to the
            // warning, while 42 counts as started.
            if (result > 32) {
                // Quits only once the elevated start has succeeded, so a refused elevation leaves
                // this instance running. The return keeps it from registering as well.
                quit();
                return;
            }
            Logger::error(QStringLiteral("Restart with admin failed: %1").arg(result));
            UiPrompts::warning(_window, QStringLiteral("Insufficient Permissions"),
                               QStringLiteral("Unable to obtain administrator permissions.\n\n"
                                              "Please right-click the program icon and select 'Run as administrator', "
                                              "then try again."));
            // A failed elevation ends the attempt with nothing written, unlike the answer No,
            // which continues below.
            return;
        }
    }

    // On No the registration goes ahead: every entry it writes is per-user.
    const QString registry_error = register_for_user();
    const bool registered = registry_error.isEmpty();
    QString message;
    if (registered) {
        message = QStringLiteral("✅ Successfully set %1 as the default PDF reader!\n\n"
                                 "PDF files will now open with %1 by default.\n"
                                 "If the change doesn't take effect immediately, please restart your computer.")
                      .arg(APP_NAME);
        // The status label is optional and changes only on registry success; the command-line
        // route reports through the dialog alone.
        if (_status_label)
            _status_label->setText(APP_NAME + QStringLiteral(" set as default PDF reader"));
    } else {
        // The fallback returns the finished message for the dialog, whether it worked or not.
        // `registered` stays false even when it worked, so the settings page below is not opened
        // then.
        message = register_by_command_line(registry_error);
    }

    RegistrationResultDialog dialog(_window, message);
    UiPrompts::exec(&dialog);

    // Windows 10 and later let only the user confirm the default reader.
    if (registered) {
        // A failure here is only logged, since the registration is already complete and its result
        // has been shown.
        const QString failure = _services->open_default_apps_settings(APP_NAME);
        if (!failure.isEmpty())
            Logger::warning(failure);
    }
}

QString DefaultReaderRegistrar::register_for_user()
{
    const std::wstring exe = executable.toStdWString();
    const std::wstring app = APP_NAME.toStdWString();
    // Stops at the first failing write and hands its text to the caller. Entries written before it
    // stay in place; nothing is rolled back.
    for (const auto &write : association::association_writes(exe, app)) {
        const QString failure = _services->write_registry(write);
        if (!failure.isEmpty())
            return failure;
    }
    // The program's capabilities put it on the system's default-apps page;
    // without them the association above still holds.
    for (const auto &write : association::capability_writes(app))
        _services->write_registry(write);
    // The result is dropped on purpose: the association is already written, so a failure of this
    // command does not turn the registration into an error.
    _services->run_interpreter(association::ie4uinit_command());
    return {};
}

// Runs ftype first and assoc only if that succeeded, so `failure` holds the text of whichever
// command failed first. The user is shown the original registry error, while the command's own
// failure goes only to the log.
QString DefaultReaderRegistrar::register_by_command_line(const QString &registry_error)
{
    Logger::error(QStringLiteral("Registry setup failed: ") + registry_error);
    const std::wstring app = APP_NAME.toStdWString();
    QString failure = _services->run_interpreter(association::ftype_command(app, executable.toStdWString()));
    if (failure.isEmpty())
        failure = _services->run_interpreter(association::assoc_command(app));
    if (failure.isEmpty())
        return QStringLiteral("✅ Successfully set %1 as the default PDF reader via command line!\n\n"
                              "If the change doesn't take effect, please manually set:\n"
                              "1. Right-click any PDF file\n2. Select 'Open with' > 'Choose another app'\n"
                              "3. Find '%1' and check 'Always use this app to open .pdf files'")
            .arg(APP_NAME);
    Logger::error(QStringLiteral("Command line setup failed: ") + failure);
    return QStringLiteral("⚠️ Encountered issues while setting default PDF reader.\n\n") + manual_steps()
           + QStringLiteral("\n\nError: ") + registry_error;
}
