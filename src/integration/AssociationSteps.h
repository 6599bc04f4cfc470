#pragma once

// What registering the reader as the current user's PDF handler writes and
// runs on Windows. Plain C++ without Qt or Windows headers, so the same
// composition serves the Qt side, the Win32 layer and its test program.

#include <string>
#include <vector>

namespace association {

// One write under HKEY_CURRENT_USER. The key is created when missing.
struct RegistryWrite
{
    enum class Kind { String, None, KeyOnly };
    std::wstring key;
    std::wstring name; // empty: the default (unnamed) value
    Kind kind = Kind::String;
    std::wstring data; // String only
};

// A command for the Windows command interpreter: `fixed_text` is ours and
// holds no character the interpreter treats specially; `literal` (a path,
// a command) is handed over so that none of its characters can change what
// runs, and is appended to `fixed_text`.
struct InterpreterCommand
{
    std::wstring fixed_text;
    std::wstring literal;

    std::wstring text() const { return fixed_text + literal; }
};

std::wstring prog_id(const std::wstring &app_name);
// "\"{exe}\" \"%1\""
std::wstring open_command(const std::wstring &exe);
// "\"{exe}\",0"
std::wstring icon_value(const std::wstring &exe);

// The per-user association: ProgID, its open command and icon, the .pdf
// links to it. The first failing write ends the sequence.
std::vector<RegistryWrite> association_writes(const std::wstring &exe, const std::wstring &app_name);
// The program's capabilities and its entry among the registered
// applications, which the system's default-apps page offers to the user.
std::vector<RegistryWrite> capability_writes(const std::wstring &app_name);
std::wstring capabilities_key(const std::wstring &app_name);

InterpreterCommand ftype_command(const std::wstring &app_name, const std::wstring &exe);
InterpreterCommand assoc_command(const std::wstring &app_name);
InterpreterCommand ie4uinit_command();

// Quotes one argument so that the C runtime's and CommandLineToArgvW's
// splitting give it back unchanged (blanks, quotes, trailing backslashes).
std::wstring quote_argument(const std::wstring &argument);
// The parameters of a restart: every argument after the program path,
// each quoted, joined with single blanks.
std::wstring restart_parameters(const std::vector<std::wstring> &arguments);

} // namespace association
