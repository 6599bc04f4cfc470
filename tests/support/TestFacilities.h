#pragma once

// Settles the facilities of a test run as start-up would, for any engine
// mode, with the engine modules loaded from the build folder.
enum class EngineMode { Full, Basic, Virtual };

void useEngineMode(EngineMode mode, bool print = true, bool tray = true);
