#pragma once

// The Windows calls behind default-reader registration, in plain C++ and
// Win32 (no Qt). Built only for Windows; failures come back as messages,
// an empty message meaning success.

#include "AssociationSteps.h"

#include <cstdint>
#include <string>

namespace win32shell {

bool is_user_an_admin();
// ShellExecuteW with the verb "runas" and a normal window; its result
// (above 32 means success).
std::intptr_t run_elevated(const std::wstring &file, const std::wstring &parameters);

// Creates the key under HKEY_CURRENT_USER when missing and writes the value.
std::wstring write_registry(const association::RegistryWrite &write);

// Runs the command through the command interpreter, waits for it and
// discards its output. The literal part reaches the command through an
// environment variable expanded only after the interpreter has parsed the
// line, so none of its characters (& | ^ % ! " < > blanks) can change it.
std::wstring run_interpreter(const association::InterpreterCommand &command);

// Opens the system's default-apps page so the user can confirm the choice.
std::wstring open_default_apps_settings(const std::wstring &app_name);

} // namespace win32shell
