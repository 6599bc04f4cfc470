#include "TestFacilities.h"

#include "core/EngineModuleLoader.h"
#include "core/Facilities.h"

#include <QStringList>

namespace {
struct LoadedEngines
{
    PdfEngine *full = nullptr;
    PdfEngine *basic = nullptr;
};

const LoadedEngines &loadedEngines()
{
    static const LoadedEngines engines = [] {
        // As the program has them beside the full engine: the basic one
        // comes into the process when a test first uses it.
        const EngineModuleLoader loader(QStringList{QStringLiteral(MEROLIN_MODULE_DIR)});
        return LoadedEngines{loader.load(FULL_ENGINE_MODULE), loader.loadDeferred(BASIC_ENGINE_MODULE)};
    }();
    return engines;
}
} // namespace

void useEngineMode(EngineMode mode, bool print, bool tray)
{
    Facilities settled;
    if (mode == EngineMode::Full)
        settled.full_engine = loadedEngines().full;
    if (mode == EngineMode::Full || mode == EngineMode::Basic)
        settled.basic_engine = loadedEngines().basic;
    settled.print = print;
    settled.tray = tray;
    settle_facilities(settled);
}
