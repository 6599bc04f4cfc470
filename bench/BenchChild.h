#pragma once

#include <QStringList>

// The measuring side of the benchmark: one fresh process per measurement,
// with the full engine loaded from the build folder as start-up would.
// Arguments: MODE FILE --result JSON [--out DIR] [--settle MS] [--pages N
// --uncached N], MODE being "reader" (one timed run), "pages" (write PNGs),
// "view" (page turns in the page view) or "cancel".
class BenchChild
{
public:
    static int run(const QStringList &arguments);
    // Loads the engine modules from the build folder, as start-up would.
    static bool settleFullEngine(QString *error);
};
