/*
 * Keeps one process-wide Facilities value that settle_facilities() overwrites and the queries
 * read; until then the engines are null and the flags false.
 */
#include "Facilities.h"

namespace {
Facilities &settled()
{
    static Facilities instance;
    return instance;
}
} // namespace

void settle_facilities(const Facilities &facilities) { settled() = facilities; }
const Facilities &facilities() { return settled(); }

bool FULL_ENGINE_AVAILABLE() { return settled().full_engine != nullptr; }
bool BASIC_ENGINE_AVAILABLE() { return settled().basic_engine != nullptr; }
bool PRINT_AVAILABLE() { return settled().print; }
bool TRAY_AVAILABLE() { return settled().tray; }
