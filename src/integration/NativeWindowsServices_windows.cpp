// The Win32 services behind WindowsServices: converts between Qt's text and
// the plain Win32 layer.
#include "WindowsServices.h"

#include "Win32Shell.h"

namespace {
// An empty message stays empty, so the Win32 layer's sign for success reaches the callers
// unchanged.
QString text(const std::wstring &message) { return QString::fromStdWString(message); }

// Holds no state: each method is one call into win32shell, with QString arguments turned into wide
// strings on the way in and messages turned back on the way out.
class NativeWindowsServices : public WindowsServices
{
public:
    bool is_user_an_admin() override { return win32shell::is_user_an_admin(); }

    qintptr run_elevated(const QString &file, const QString &parameters) override
    {
        // The number is passed on as it is; judging it against 32 is left to the caller.
        return static_cast<qintptr>(win32shell::run_elevated(file.toStdWString(), parameters.toStdWString()));
    }

    QString write_registry(const association::RegistryWrite &write) override
    {
        return text(win32shell::write_registry(write));
    }

    QString run_interpreter(const association::InterpreterCommand &command) override
    {
        return text(win32shell::run_interpreter(command));
    }

    QString open_default_apps_settings(const QString &app_name) override
    {
        return text(win32shell::open_default_apps_settings(app_name.toStdWString()));
    }
};
} // namespace

// The caller owns the returned object.
std::unique_ptr<WindowsServices> create_system_windows_services()
{
    return std::make_unique<NativeWindowsServices>();
}
