// Console check of the Win32 registration layer, cross-compiled with
// MinGW-w64 and run under Wine: the values it writes under the current
// user and the command lines it builds for awkward paths.
//   win32_shell_check.exe            runs every check, exit status 0 when all pass
//   win32_shell_check.exe --echo F A...  writes its arguments to F (used by the check)

#include "integration/AssociationSteps.h"
#include "integration/Win32Shell.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {
// Running total that check() raises and wmain turns into the exit status.
int failures = 0;

std::string narrow(const std::wstring &text)
{
    // A length of -1 makes the measured size include the terminating null: "abc" gives 4, so the
    // string gets 3 characters. A failed measurement gives 0 and an empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

// Reports one result and carries on after a failure, so a single run lists everything that went
// wrong.
void check(bool ok, const std::string &what, const std::wstring &detail = {})
{
    std::printf("%s %s%s%s\n", ok ? "PASS" : "FAIL", what.c_str(), detail.empty() ? "" : ": ",
                narrow(detail).c_str());
    if (!ok)
        ++failures;
}

// Reads a value under HKEY_CURRENT_USER (or `root`); false when missing.
bool read_value(HKEY root, const std::wstring &key, const std::wstring &name, DWORD &type, std::wstring &data)
{
    DWORD bytes = 0;
    // A null name selects the key's default value, which callers ask for with an empty string.
    const wchar_t *value = name.empty() ? nullptr : name.c_str();
    // The first call only measures the data. RRF_NOEXPAND returns text as stored, with environment
    // references left in place.
    if (RegGetValueW(root, key.c_str(), value, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &bytes) != ERROR_SUCCESS)
        return false;
    // The extra zeroed element keeps the text terminated even if the stored data is not, and gives
    // a value without data a valid buffer: 6 bytes make 4 elements.
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(root, key.c_str(), value, RRF_RT_ANY | RRF_NOEXPAND, &type, buffer.data(), &bytes)
        != ERROR_SUCCESS)
        return false;
    data.assign(buffer.data());
    // Bytes under REG_NONE are not text, so their count stands in for them, and a comparison with
    // an empty string fails when there are any.
    if (type == REG_NONE && bytes != 0)
        data = L"<" + std::to_wstring(bytes) + L" bytes>";
    return true;
}

bool key_exists(HKEY root, const std::wstring &key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

// Compares type as well as text, since the same characters can be stored under another registry
// type.
void check_value(HKEY root, const std::wstring &key, const std::wstring &name, DWORD expected_type,
                 const std::wstring &expected)
{
    DWORD type = 0;
    std::wstring data;
    const bool found = read_value(root, key, name, type, data);
    // `found` has to be tested too: type starts at 0, which is REG_NONE, and data starts empty, so
    // a missing value would otherwise match the OpenWithProgids expectation.
    check(found && type == expected_type && data == expected, "value " + narrow(key) + " [" + narrow(name) + "]",
          found ? data : L"missing");
}

const std::wstring APP = L"Merolin PDF Reader";
// check_registry_writes takes entry 1 and spells its path out in the expected values, so
// reordering the list breaks those checks. The last entry ends in a backslash, which would escape
// a closing quote placed right after it.
const std::vector<std::wstring> AWKWARD_PATHS = {
    L"C:\\Program Files\\Merolin PDF Reader\\merolin-pdf-reader.exe",
    L"C:\\Tools & Co\\R^d 100% |pipe|\\reader.exe",
    L"C:\\a \"quoted\" dir\\!bang! (x) <y>\\reader.exe",
    L"C:\\trailing backslash\\",
};

// Applies both lists of writes first, then reads the results back through the registry API. The
// entries stay in place afterwards.
void check_registry_writes()
{
    const std::wstring exe = AWKWARD_PATHS[1];
    // An empty result from write_registry counts as success.
    for (const auto &write : association::association_writes(exe, APP))
        check(win32shell::write_registry(write).empty(), "write " + narrow(write.key));
    for (const auto &write : association::capability_writes(APP))
        check(win32shell::write_registry(write).empty(), "write " + narrow(write.key));

    const std::wstring id = APP + L".Document";
    const std::wstring classes = L"Software\\Classes\\";
    check_value(HKEY_CURRENT_USER, classes + L".pdf", L"", REG_SZ, id);
    check_value(HKEY_CURRENT_USER, classes + id, L"", REG_SZ, APP + L" PDF Document");
    // The expected command is written out by hand instead of built with association::open_command,
    // so a mistake in that helper cannot hide itself.
    check_value(HKEY_CURRENT_USER, classes + id + L"\\shell\\open\\command", L"", REG_SZ,
                L"\"C:\\Tools & Co\\R^d 100% |pipe|\\reader.exe\" \"%1\"");
    check_value(HKEY_CURRENT_USER, classes + id + L"\\DefaultIcon", L"", REG_SZ,
                L"\"C:\\Tools & Co\\R^d 100% |pipe|\\reader.exe\",0");
    // Here the document id is the name of the value, and the value carries no data.
    check_value(HKEY_CURRENT_USER, classes + L".pdf\\OpenWithProgids", id, REG_NONE, L"");
    check(key_exists(HKEY_CURRENT_USER, classes + L".pdf\\OpenWithList\\" + APP + L".exe"), "OpenWithList key");
    const std::wstring capabilities = L"Software\\" + APP + L"\\Capabilities";
    check_value(HKEY_CURRENT_USER, capabilities, L"ApplicationName", REG_SZ, APP);
    check_value(HKEY_CURRENT_USER, capabilities + L"\\FileAssociations", L".pdf", REG_SZ, id);
    check_value(HKEY_CURRENT_USER, L"Software\\RegisteredApplications", APP, REG_SZ, capabilities);
    // This also fails if the key existed before the run, so the user profile must start without
    // it.
    check(!key_exists(HKEY_CURRENT_USER,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.pdf\\UserChoice"),
          "no UserChoice key");
}

std::wstring self_path()
{
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::wstring(buffer, length);
}

std::wstring temp_file(const wchar_t *name)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // GetTempPathW ends the folder with a backslash, so the name can follow directly.
    return std::wstring(folder) + name;
}

// Reads back the wide characters echo_arguments wrote. A file that cannot be opened gives no
// lines, which the caller sees as a wrong count.
std::vector<std::wstring> read_lines(const std::wstring &path)
{
    std::vector<std::wstring> lines;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lines;
    std::wstring content;
    wchar_t buffer[1024];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        content.append(buffer, read / sizeof(wchar_t));
    CloseHandle(file);
    std::size_t start = 0;
    // Only text closed by a newline becomes a line, and an empty line is kept, so an empty
    // argument still counts as one.
    for (std::size_t end; (end = content.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(content.substr(start, end - start));
    return lines;
}

// The restart parameters, given to a real child process, arrive as the
// arguments they were made from.
void check_restart_parameters()
{
    // Element 0 is the program and is not expected among the parameters, so both comparisons begin
    // at element 1.
    const std::vector<std::wstring> arguments = {
        L"C:\\prog\\reader.exe", AWKWARD_PATHS[0], AWKWARD_PATHS[1], AWKWARD_PATHS[2], AWKWARD_PATHS[3],
        L"", L"plain", L"a\\\\\"b", L"%PATH%", L"^&^|"};
    const std::wstring parameters = association::restart_parameters(arguments);

    int count = 0;
    // CommandLineToArgvW parses the first token by program-name rules, so a placeholder name goes
    // in front. The 10 entries should then give a count of 10.
    wchar_t **split = CommandLineToArgvW((L"reader.exe " + parameters).c_str(), &count);
    bool same = split && count == static_cast<int>(arguments.size());
    for (int i = 1; same && i < count; ++i)
        same = arguments[i] == split[i];
    LocalFree(split);
    check(same, "restart parameters split back by CommandLineToArgvW", parameters);

    const std::wstring out = temp_file(L"merolin_echo.txt");
    // Removes the output of an earlier run, which could otherwise pass for this child's.
    DeleteFileW(out.c_str());
    std::wstring line = association::quote_argument(self_path()) + L" --echo " + association::quote_argument(out)
                        + L" " + parameters;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may modify the command line it is given, so it needs a writable,
    // null-terminated copy.
    std::vector<wchar_t> mutable_line(line.begin(), line.end());
    mutable_line.push_back(L'\0');
    const std::wstring self = self_path();
    if (!CreateProcessW(self.c_str(), mutable_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        check(false, "start echo child");
        return;
    }
    // The child must have finished before its file is read, or lines could be missing.
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::vector<std::wstring> echoed = read_lines(out);
    // The child echoes what follows the file name: 9 lines for 10 entries.
    bool arrived = echoed.size() == arguments.size() - 1;
    for (std::size_t i = 0; arrived && i < echoed.size(); ++i)
        arrived = echoed[i] == arguments[i + 1];
    check(arrived, "restart parameters reach a child process unchanged");
}

// "ftype" through the interpreter stores the open command exactly, however
// the executable's path is spelled.
void check_interpreter_commands()
{
    // Each pass overwrites the same open command, so it has to be read back before the next path
    // is tried.
    for (const auto &exe : AWKWARD_PATHS) {
        const auto command = association::ftype_command(APP, exe);
        check(win32shell::run_interpreter(command).empty(), "run " + narrow(command.fixed_text));
        DWORD type = 0;
        std::wstring data;
        const std::wstring key = L"Software\\Classes\\" + APP + L".Document\\shell\\open\\command";
        // Looks in the machine-wide classes first, then in the merged view of HKEY_CLASSES_ROOT.
        // Only the text is compared, not the type.
        const bool found = read_value(HKEY_LOCAL_MACHINE, key, L"", type, data)
                           || read_value(HKEY_CLASSES_ROOT, APP + L".Document\\shell\\open\\command", L"", type, data);
        check(found && data == association::open_command(exe), "ftype stores the open command", data);
    }
    check(win32shell::run_interpreter(association::assoc_command(APP)).empty(), "run assoc");
    DWORD type = 0;
    std::wstring data;
    check(read_value(HKEY_CLASSES_ROOT, L".pdf", L"", type, data) && data == APP + L".Document",
          "assoc links .pdf", data);

    // A literal that tries to run a second command runs nothing.
    const std::wstring marker = temp_file(L"merolin_marker.txt");
    // A marker left from before would look as if the second command had run.
    DeleteFileW(marker.c_str());
    // If the interpreter took the & as a separator, the echo after it would create the marker
    // file.
    const association::InterpreterCommand hostile{L"ftype Merolin.Probe=", L"x & echo y > \"" + marker + L"\""};
    check(win32shell::run_interpreter(hostile).empty(), "run hostile literal");
    check(GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES, "hostile literal ran nothing");
}

// Child side of check_restart_parameters: argv[2] is the output file and the arguments under test
// start at argv[3].
int echo_arguments(int argc, wchar_t **argv)
{
    HANDLE file = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    for (int i = 3; i < argc; ++i) {
        // The newline ends each argument for read_lines, so an argument containing one would come
        // back as two.
        const std::wstring line = std::wstring(argv[i]) + L"\n";
        DWORD written = 0;
        WriteFile(file, line.c_str(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
    }
    CloseHandle(file);
    return 0;
}
} // namespace

int wmain(int argc, wchar_t **argv)
{
    // Must come before the checks, or the child would run them itself and start another child. The
    // count guards argv[2].
    if (argc >= 3 && std::wstring(argv[1]) == L"--echo")
        return echo_arguments(argc, argv);
    check_registry_writes();
    check_restart_parameters();
    check_interpreter_commands();
    std::printf("%d failure(s)\n", failures);
    // Any number of failures becomes 1, so the status cannot wrap round to 0.
    return failures == 0 ? 0 : 1;
}
