#pragma once

// How the page view's zoom follows the room it has: not at all (a zoom the
// reader chose), or fitted to the width or as a whole page, whatever the
// window, the page or the turn.
enum class FitMode { None, Width, Page };
