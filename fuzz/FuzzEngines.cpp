/*
 * Keeps the two engine modules in file-wide pointers that load() fills and the other functions
 * hand out, so load() or startOffscreen() must run first.
 */
#include "FuzzEngines.h"

#include "FuzzInput.h"

#include "core/EngineModuleLoader.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdlib>

namespace {
PdfEngine *g_full = nullptr;
PdfEngine *g_basic = nullptr;
} // namespace

void FuzzEngines::load()
{
    const EngineModuleLoader loader(QStringList{QStringLiteral(MEROLIN_MODULE_DIR)});
    g_full = loader.load(FULL_ENGINE_MODULE);
    g_basic = loader.load(BASIC_ENGINE_MODULE);
    if (!g_full || !g_basic)
        std::abort();
}

Facilities FuzzEngines::full()
{
    return Facilities{g_full, g_basic, false, false};
}

PdfEngine *FuzzEngines::fullEngine()
{
    return g_full;
}

Facilities FuzzEngines::basic()
{
    return Facilities{nullptr, g_basic, false, false};
}

Facilities FuzzEngines::choose(uint8_t selector)
{
    // Even selectors take the full engine, odd ones the basic: 6 gives full, 7 basic.
    return selector % 2 == 0 ? full() : basic();
}

void FuzzEngines::startOffscreen(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, so the application outlives this call and serves every input.
    static QGuiApplication app(*argc, *argv);
    load();
    FuzzInput::silenceConsoleLog();
}
