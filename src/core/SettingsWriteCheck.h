#pragma once

class QSettings;

// Whether the last sync of `settings` failed to write the store. Only an
// access error counts: Qt keeps the first error it met, so a store that was
// malformed when read keeps reporting a format error although it is written.
bool settings_write_failed(const QSettings &settings);
