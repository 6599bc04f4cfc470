#include "FontWarmUp.h"

#if MEROLIN_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontWarmUp::FontWarmUp()
{
#if MEROLIN_HAS_FONTCONFIG
    // Qt's font database reads the same process-wide configuration. Should
    // both load it at once, fontconfig keeps one and drops the other.
    _loading = std::jthread([] { FcInit(); });
#endif
}
