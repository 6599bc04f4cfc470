#pragma once

#include "core/Facilities.h"

#include <cstdint>

// Both engine modules, loaded once from the build folder, and the engine
// modes a target can run an input in.
namespace FuzzEngines {
// Loads the modules; aborts when one is missing, since a run without its
// engines would test nothing.
void load();
// What a target that draws needs before its first input: an offscreen
// QGuiApplication for the run, the modules, and a quiet console log.
void startOffscreen(int *argc, char ***argv);
// The full engine with the basic one behind it.
Facilities full();
// The basic engine alone.
Facilities basic();
// The full engine's module itself, for calls only it answers.
PdfEngine *fullEngine();
// Full or basic, as `selector` says.
Facilities choose(uint8_t selector);
} // namespace FuzzEngines
