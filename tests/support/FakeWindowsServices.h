#pragma once

#include "integration/WindowsServices.h"

#include <QStringList>

// Windows services for tests: records every call in order and fails where
// the test says so.
class FakeWindowsServices : public WindowsServices
{
public:
    // Behaviour.
    bool admin = false;
    bool admin_test_fails = false;     // the administrator test throws
    qintptr elevation_result = 42;     // above 32: the elevated start succeeded
    int failing_write = 0;             // 1-based number of the write that fails; 0: none
    QStringList unstartable_commands;  // commands (by their start) that cannot be started
    QString write_failure = QStringLiteral("Access is denied (5)");

    // Record: "admin?", "runas FILE|PARAMS", "write KEY|NAME|KIND|DATA",
    // "run TEXT", "settings NAME".
    QStringList calls;
    QStringList writes() const { return calls.filter(QStringLiteral("write ")); }
    QStringList commands() const { return calls.filter(QStringLiteral("run ")); }

    bool is_user_an_admin() override;
    qintptr run_elevated(const QString &file, const QString &parameters) override;
    QString write_registry(const association::RegistryWrite &write) override;
    QString run_interpreter(const association::InterpreterCommand &command) override;
    QString open_default_apps_settings(const QString &app_name) override;

private:
    int _writes = 0;
};
