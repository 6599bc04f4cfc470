#include "WindowsServices.h"

#ifndef Q_OS_WIN
// Other systems have no registry to write: registration shows instructions.
std::unique_ptr<WindowsServices> create_system_windows_services() { return nullptr; }
#endif
