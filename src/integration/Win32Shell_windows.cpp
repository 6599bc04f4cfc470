/*
 * Carries out the registration steps with direct Win32 calls: registry values, interpreter
 * commands, an elevated start and the settings page. The functions are independent of each other
 * and keep no state between calls. Those returning text build it from the system's error code or
 * ShellExecuteW's result, and close the handles they opened before returning.
 */
#include "Win32Shell.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>
#include <cwctype>
#include <memory>
#include <vector>

namespace win32shell {

namespace {
// Both the variable set for the child and the !name! reference in its command line are built from
// this constant, so they cannot drift apart.
const wchar_t LITERAL_VARIABLE[] = L"MEROLIN_INTERPRETER_LITERAL";

// Turns a system error code into readable text followed by the number, such as "Access is denied
// (5)" for code 5 on an English system.
std::wstring error_text(DWORD code)
{
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, hence
    // the cast and the LocalFree below. IGNORE_INSERTS leaves placeholders like %1 alone, as no
    // arguments are given for them.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : L"Windows error " + std::to_wstring(code);
    if (buffer)
        LocalFree(buffer);
    // System messages end in a full stop and a line break, which would sit badly before the
    // number.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.'))
        text.pop_back();
    return text + L" (" + std::to_wstring(code) + L")";
}

std::wstring interpreter_path()
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // 0 means failure, and a value of MAX_PATH or more means that the buffer was too small, so
    // folder is not used in either case.
    if (length == 0 || length >= MAX_PATH)
        return L"cmd.exe";
    return std::wstring(folder, length) + L"\\cmd.exe";
}

// Sets an environment variable for the lifetime of the object and restores
// the earlier state afterwards.
class ScopedVariable
{
public:
    ScopedVariable(const wchar_t *name, const std::wstring &value) : _name(name)
    {
        // Asks for the size first: 0 when the variable is not set, otherwise the length including
        // the terminator. A variable set to an empty text gives 1 and so still counts as present.
        const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
        if (needed > 0) {
            std::vector<wchar_t> old(needed);
            GetEnvironmentVariableW(name, old.data(), needed);
            _old.assign(old.data());
            _had_old = true;
        }
        SetEnvironmentVariableW(name, value.c_str());
    }
    // A null value removes the variable, which is the earlier state when it did not exist.
    ~ScopedVariable() { SetEnvironmentVariableW(_name, _had_old ? _old.c_str() : nullptr); }

private:
    const wchar_t *_name;
    std::wstring _old;
    bool _had_old = false;
};
} // namespace

bool is_user_an_admin() { return IsUserAnAdmin() != FALSE; }

// Returns once the start was requested; it does not wait for the elevated program to end.
std::intptr_t run_elevated(const std::wstring &file, const std::wstring &parameters)
{
    const HINSTANCE result = ShellExecuteW(nullptr, L"runas", file.c_str(),
                                           parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<std::intptr_t>(result);
}

std::wstring write_registry(const association::RegistryWrite &write)
{
    using Kind = association::RegistryWrite::Kind;
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, write.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return L"Cannot create key HKEY_CURRENT_USER\\" + write.key + L": " + error_text(status);
    if (write.kind == Kind::String) {
        // The size is in bytes and includes the terminating null, as REG_SZ expects: "abc" takes 4
        // characters, 8 bytes.
        const DWORD bytes = static_cast<DWORD>((write.data.size() + 1) * sizeof(wchar_t));
        // A null name addresses the key's default value, which is what an empty write.name stands
        // for.
        status = RegSetValueExW(key, write.name.empty() ? nullptr : write.name.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE *>(write.data.c_str()), bytes);
    } else if (write.kind == Kind::None) {
        status = RegSetValueExW(key, write.name.empty() ? nullptr : write.name.c_str(), 0, REG_NONE, nullptr, 0);
    }
    // Closed before the status is examined, so the key is released on failure too.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return L"Cannot write HKEY_CURRENT_USER\\" + write.key + L": " + error_text(status);
    return {};
}

// Blocks until the command has ended. An empty result says that it was started and ran to its end;
// the exit code is not part of the answer.
std::wstring run_interpreter(const association::InterpreterCommand &command)
{
    // /d: no AutoRun commands; /v:on: !VARIABLE! expands after parsing.
    std::wstring line = L"cmd.exe /d /v:on /c " + command.fixed_text;
    // Declared at function level because the variable must still be set when CreateProcessW copies
    // the environment for the child; it is restored on return.
    std::unique_ptr<ScopedVariable> literal;
    if (!command.literal.empty()) {
        literal = std::make_unique<ScopedVariable>(LITERAL_VARIABLE, command.literal);
        line += L"!" + std::wstring(LITERAL_VARIABLE) + L"!";
    }

    // The TRUE makes the NUL handle inheritable; without it the child could not use it for its
    // output.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE discard = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = discard;
    startup.hStdError = discard;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets its own terminated, modifiable
    // copy.
    std::vector<wchar_t> mutable_line(line.begin(), line.end());
    mutable_line.push_back(L'\0');
    const std::wstring interpreter = interpreter_path();
    const BOOL started = CreateProcessW(interpreter.c_str(), mutable_line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    // Saved at once, because the CloseHandle below may overwrite the last error.
    const DWORD start_error = GetLastError();
    if (discard != INVALID_HANDLE_VALUE)
        CloseHandle(discard);
    if (!started)
        return L"Cannot start " + command.fixed_text + L": " + error_text(start_error);
    WaitForSingleObject(process.hProcess, INFINITE);
    // Both handles belong to the caller of CreateProcessW and have to be closed even though the
    // process has ended.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

std::wstring open_default_apps_settings(const std::wstring &app_name)
{
    // Tells the shell that file associations changed, so that it picks up the new entries before
    // the page opens.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    std::wstring page = L"ms-settings:defaultapps?registeredAppUser=";
    for (const wchar_t c : app_name) {
        if (iswalnum(c) || c == L'.' || c == L'-' || c == L'_') {
            page += c;
        } else {
            // Room for the percent sign, two hex digits and the terminator; a blank becomes %20.
            wchar_t escaped[8];
            swprintf(escaped, 8, L"%%%02X", static_cast<unsigned>(c) & 0xFF);
            page += escaped;
        }
    }
    const auto result = reinterpret_cast<std::intptr_t>(
        ShellExecuteW(nullptr, L"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports failure as a value of 32 or less, so that number goes into the
    // message.
    if (result <= 32)
        return L"Cannot open the default-apps settings (" + std::to_wstring(result) + L")";
    return {};
}

} // namespace win32shell
