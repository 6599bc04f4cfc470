#pragma once

#include "core/PdfEngine.h"

#include <mupdf/fitz.h>

// MuPDF's resource store, seen and trimmed from outside. MuPDF evicts the
// least recently used items only when the store is full, whatever they
// are. Here the store may grow to its limit while a page is read (a page
// with a 20 MB font keeps it as long as it is read), and between pages it
// is brought down to what the budget keeps: decoded images, cheap to
// decode again and large, leave first, so that fonts and colour spaces
// shared by many pages stay.
//
// MuPDF offers no way to walk its store; the walk reads MuPDF 1.21's own
// layout of it, and is trusted only while what it reads matches what the
// store was created with (its limit, every item with a kind and a value).
namespace MupdfStore {

// The store as it is now; false when its layout is not the one expected.
bool census(fz_context *ctx, PdfEngineStoreCensus *census);

// The item used last, as a mark: what is used after it comes before it.
const void *recentMark(fz_context *ctx);

// Brings the store down to `keep_bytes`, least recently used first:
// decoded images first, then the rest (fonts, colour spaces, parsed
// resources). Items used since `recent` (recentMark before a page) and
// items in use stay, even above `keep_bytes`.
void trim(fz_context *ctx, const void *recent, size_t keep_bytes);

// Bytes the store holds, or -1 when its layout is not the one expected.
qint64 size(fz_context *ctx);

} // namespace MupdfStore
