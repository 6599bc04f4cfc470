#pragma once

#include "Facilities.h"

#include <QString>
#include <QStringList>

#include <memory>

class EngineModuleLoader;
class ModuleProbe;

// Settles which optional facilities this run has: the two engine modules,
// print support and the tray class. Runs while the application object is
// still being built, so it relies on nothing that needs one.
class FacilityDetection
{
public:
    // Loads the engine modules from `moduleFolders`; print and tray support
    // follow from how Qt was built.
    static Facilities detect(const QStringList &moduleFolders);
    // As detect(), with the basic engine's check already begun.
    static Facilities detect(const EngineModuleLoader &loader, std::unique_ptr<ModuleProbe> basic_check);

    // The plain console lines for `facilities`, one per engine and one when
    // print support is missing.
    static QStringList report_lines(const Facilities &facilities);
    static void report(const Facilities &facilities);

    // The folder of the running executable, found without an application
    // object; `argv0` is the fallback where the system cannot tell.
    static QString executable_folder(const char *argv0);

    static bool print_support_built_in();
    static bool tray_support_built_in();
};
