/*
 * Answers the Windows service calls in tests without touching the system. Each method first
 * appends a line to `calls` and only then decides its result from the public fields, so a call
 * that fails is still on record. The running number of registry writes is the only state kept
 * privately.
 */
#include "FakeWindowsServices.h"

#include <stdexcept>

bool FakeWindowsServices::is_user_an_admin()
{
    calls << QStringLiteral("admin?");
    if (admin_test_fails)
        throw std::runtime_error("shell32 is not available");
    return admin;
}

qintptr FakeWindowsServices::run_elevated(const QString &file, const QString &parameters)
{
    calls << QStringLiteral("runas %1|%2").arg(file, parameters);
    return elevation_result;
}

QString FakeWindowsServices::write_registry(const association::RegistryWrite &write)
{
    using Kind = association::RegistryWrite::Kind;
    const QString kind = write.kind == Kind::String ? QStringLiteral("SZ")
                         : write.kind == Kind::None ? QStringLiteral("NONE")
                                                    : QStringLiteral("KEY");
    calls << QStringLiteral("write %1|%2|%3|%4")
                 .arg(QString::fromStdWString(write.key), QString::fromStdWString(write.name), kind,
                      QString::fromStdWString(write.data));
    // Counting starts at 1 and includes failed writes, so `failing_write` 0 matches none; with 3,
    // two writes succeed, the third fails and later ones succeed again.
    return ++_writes == failing_write ? write_failure : QString();
}

QString FakeWindowsServices::run_interpreter(const association::InterpreterCommand &command)
{
    const QString text = QString::fromStdWString(command.text());
    calls << QStringLiteral("run ") + text;
    for (const QString &start : unstartable_commands) {
        if (text.startsWith(start))
            return QStringLiteral("cmd.exe could not be started");
    }
    return {};
}

QString FakeWindowsServices::open_default_apps_settings(const QString &app_name)
{
    calls << QStringLiteral("settings ") + app_name;
    return {};
}
