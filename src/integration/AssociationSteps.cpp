/*
 * Composes, as plain data, the registry writes and interpreter commands that tie .pdf files to the
 * program; nothing here touches the registry or starts a process. The ProgID derived from the
 * application name links the pieces: the writes, the capabilities and the commands all refer to
 * it, so it is built in one place. Separate helpers rebuild a command line from an argument list
 * for restarting the program.
 */
#include "AssociationSteps.h"

namespace association {

namespace {
const std::wstring CLASSES = L"Software\\Classes\\";
const std::wstring QUOTE = L"\"";
} // namespace

std::wstring prog_id(const std::wstring &app_name) { return app_name + L".Document"; }

// The shell replaces %1 with the document's path. Both parts are quoted so that blanks in either
// path do not split it into several arguments.
std::wstring open_command(const std::wstring &exe) { return QUOTE + exe + QUOTE + L" \"%1\""; }

std::wstring icon_value(const std::wstring &exe) { return QUOTE + exe + QUOTE + L",0"; }

std::vector<RegistryWrite> association_writes(const std::wstring &exe, const std::wstring &app_name)
{
    using Kind = RegistryWrite::Kind;
    const std::wstring id = prog_id(app_name);
    return {
        {CLASSES + L".pdf", L"", Kind::String, id},
        {CLASSES + id, L"", Kind::String, app_name + L" PDF Document"},
        {CLASSES + id + L"\\shell\\open\\command", L"", Kind::String, open_command(exe)},
        {CLASSES + id + L"\\DefaultIcon", L"", Kind::String, icon_value(exe)},
        {CLASSES + L".pdf\\OpenWithProgids", id, Kind::None, L""},
        {CLASSES + L".pdf\\OpenWithList\\" + app_name + L".exe", L"", Kind::KeyOnly, L""},
    };
}

std::wstring capabilities_key(const std::wstring &app_name) { return L"Software\\" + app_name + L"\\Capabilities"; }

// The last entry stores the path of the key that the first entries fill, so both must come from
// the same string.
std::vector<RegistryWrite> capability_writes(const std::wstring &app_name)
{
    using Kind = RegistryWrite::Kind;
    const std::wstring key = capabilities_key(app_name);
    return {
        {key, L"ApplicationName", Kind::String, app_name},
        {key, L"ApplicationDescription", Kind::String, app_name + L" PDF Document"},
        {key + L"\\FileAssociations", L".pdf", Kind::String, prog_id(app_name)},
        {L"Software\\RegisteredApplications", app_name, Kind::String, key},
    };
}

InterpreterCommand ftype_command(const std::wstring &app_name, const std::wstring &exe)
{
    return {L"ftype " + prog_id(app_name) + L"=", open_command(exe)};
}

// The name goes into the fixed part here, so it must hold no character special to the interpreter.
InterpreterCommand assoc_command(const std::wstring &app_name) { return {L"assoc .pdf=" + prog_id(app_name), L""}; }

InterpreterCommand ie4uinit_command() { return {L"ie4uinit.exe -show", L""}; }

std::wstring quote_argument(const std::wstring &argument)
{
    // An empty argument must not take this shortcut: it becomes a pair of quotes, since otherwise
    // it would vanish from the joined line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = QUOTE;
    // Length of the current run of backslashes, held back until the next character shows how to
    // write it. For a\"b the run is 1, so 1 * 2 + 1 = 3 backslashes precede the quote.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only in front of a quote.
        if (c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows: the trailing backslashes are doubled too.
    quoted.append(backslashes * 2, L'\\');
    return quoted + QUOTE;
}

std::wstring restart_parameters(const std::vector<std::wstring> &arguments)
{
    std::wstring line;
    // Index 0 is the program path, so an empty or one-element list gives an empty line.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (!line.empty())
            line += L' ';
        line += quote_argument(arguments[i]);
    }
    return line;
}

} // namespace association
