#pragma once

#include "core/Facilities.h"

#include <cstdint>

// Both engine modules, loaded once from the build folder, and the engine
// modes a target can run an input in.
namespace FuzzEngines {
// Loads the modules; aborts when one is missing, since a run without its
// engines would test nothing.
void load();
// The full engine with the basic one behind it.
Facilities full();
// The basic engine alone.
Facilities basic();
// The full engine's module itself, for calls only it answers.
PdfEngine *fullEngine();
// Full or basic, as `selector` says.
Facilities choose(uint8_t selector);
} // namespace FuzzEngines
