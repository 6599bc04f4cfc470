#pragma once

#include <QString>

// Link previews, timed in process with the full engine on a given file:
// for the internal links of its first pages, from the preview asked for
// (the pointer has rested on the link) to the target's image in the popup,
// the page view showing page 1 at 100 % beside it. Each target is asked for
// once, so most come from the engine, not the cache. Prints the median
// and the maximum.
class LinkPreviewBench
{
public:
    static int run(const QString &path, int links);
};
