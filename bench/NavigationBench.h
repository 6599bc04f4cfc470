#pragma once

#include <QString>

// The sidebar, timed in process with the full engine on generated files:
// - the outline of a 900-page manual with 2,000 entries, from the first
//   page painted to the outline in the sidebar, and the first page itself
//   with and without the sidebar reading the outline;
// - the thumbnail list of a 10,000-page document, from a jump in the list
//   to every thumbnail in sight painted, with the memory it takes.
// Prints the medians of `runs` runs.
class NavigationBench
{
public:
    static int run(int runs);
};
