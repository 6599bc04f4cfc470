#pragma once

#include <QtGlobal>

// What one open document may keep in memory to be fast, shared out in one
// place: finished page images, MuPDF's resource store (decoded fonts and
// images) and page texts. Everything else an open document holds is either
// on screen or small.
//
// Measured from outside (resident set of the running reader) on a 930-page
// book of engraved music read with PageDown: MuPDF counts the fonts in its
// store at about a third of what they really take, so a 16 MB store grew
// the process by 0.2 MB a page up to about 48 MB; 8 MB levelled off after
// 150 pages 40 MB above the first page, 4 MB after 100 pages 24 MB above
// it. Page turns are as fast with the smaller store: a reader turning pages
// keeps the neighbours as finished images instead.
namespace DocumentMemoryBudget {

constexpr qint64 MiB = 1024 * 1024;

constexpr qint64 TOTAL = 64 * MiB;
// MuPDF's limit, as MuPDF counts it.
constexpr qint64 ENGINE_STORE = 4 * MiB;
// Plain page texts, for the next search; texts with character boxes, for
// highlighting and selection on the pages used last.
constexpr qint64 PAGE_TEXTS = 12 * MiB;
constexpr qint64 PAGE_TEXT_LAYOUTS = 4 * MiB;
// The page images of every view of the document: the page view,
// thumbnails, printing. Four pages fitted to the width of a 1600-pixel
// window, or the page on screen and the next one on a 1920-pixel one.
constexpr qint64 PAGE_IMAGES = TOTAL - ENGINE_STORE - PAGE_TEXTS - PAGE_TEXT_LAYOUTS;

} // namespace DocumentMemoryBudget
