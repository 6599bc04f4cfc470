#pragma once

#include <QtGlobal>

// What one open document may keep in memory to be fast, shared out in one
// place: finished page images, MuPDF's resource store (fonts, colour
// spaces, images), the objects MuPDF has parsed and page texts. Everything
// else an open document holds is either on screen or small. The README's
// memory section gives the measurements behind each number.
namespace DocumentMemoryBudget {

constexpr qint64 MiB = 1024 * 1024;

constexpr qint64 TOTAL = 56 * MiB;
// MuPDF's store, as MuPDF counts it (about a third of what fonts really
// take). It may fill up to ENGINE_STORE while a page is read, so that a
// page with a font of 20 MB keeps it while it is read; after each page it
// is brought down to ENGINE_STORE_KEPT, least recently used first, decoded
// images before fonts, colour spaces and parsed resources, and never what
// the page just used.
constexpr qint64 ENGINE_STORE = 24 * MiB;
constexpr qint64 ENGINE_STORE_KEPT = 4 * MiB;
// How much MuPDF's memory outside its store (mostly the objects it has
// parsed) may grow before the objects nothing holds are let go.
constexpr qint64 ENGINE_PARSED_OBJECTS = 4 * MiB;
// Plain page texts, for the next search; texts with character boxes, for
// highlighting and selection on the pages used last.
constexpr qint64 PAGE_TEXTS = 12 * MiB;
constexpr qint64 PAGE_TEXT_LAYOUTS = 4 * MiB;
// The page images of every view of the document: the page view,
// thumbnails, printing. Four pages fitted to the width of a 1200-pixel
// page area, or the page on screen and the next one on a 1920-pixel one.
constexpr qint64 PAGE_IMAGES = TOTAL - ENGINE_STORE_KEPT - ENGINE_PARSED_OBJECTS - PAGE_TEXTS - PAGE_TEXT_LAYOUTS;

} // namespace DocumentMemoryBudget
