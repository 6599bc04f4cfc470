#pragma once

#include "integration/AssociationSteps.h"

#include <QString>
#include <QtGlobal>

#include <memory>

// The Windows services that default-reader registration needs, behind one
// small interface: the real one calls Win32, tests use a recording fake.
// Every operation reports a failure as a message; empty means success.
class WindowsServices
{
public:
    virtual ~WindowsServices() = default;

    virtual bool is_user_an_admin() = 0;
    // Restarts `file` elevated ("runas"); the shell's result, above 32 on success.
    virtual qintptr run_elevated(const QString &file, const QString &parameters) = 0;
    // One write under HKEY_CURRENT_USER; the key is created when missing.
    virtual QString write_registry(const association::RegistryWrite &write) = 0;
    // Runs a command through the command interpreter and waits for it;
    // the message tells why it could not be started.
    virtual QString run_interpreter(const association::InterpreterCommand &command) = 0;
    virtual QString open_default_apps_settings(const QString &app_name) = 0;
};

// The services of this system: the Win32 ones on Windows, none elsewhere.
std::unique_ptr<WindowsServices> create_system_windows_services();
