#pragma once

#include "core/PdfEngine.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

// Writes pages of an open document into a new PDF file. A page of a PDF is
// copied object by object into a Form XObject drawn onto the new sheet, so
// every font (Type 3 included), image and path stays as it was; a page that
// cannot be copied is drawn as a raster instead. Used on one thread, with
// that thread's context, under the document's lock.
class MupdfPageGrafter
{
public:
    MupdfPageGrafter(fz_context *ctx, fz_document *source);
    ~MupdfPageGrafter();

    MupdfPageGrafter(const MupdfPageGrafter &) = delete;
    MupdfPageGrafter &operator=(const MupdfPageGrafter &) = delete;

    bool write(const PdfPrintFileJob &job, PdfPrintFileResult *result, QString *error);

private:
    bool begin(QString *error);
    // Adds page `index` as a copy; false (with the reason) when it cannot.
    bool addCopiedPage(int index, QString *error);
    // Adds page `index` as a raster at `dpi` on the paper.
    bool addRasterPage(int index, double dpi, QString *error);
    bool save(const QString &path, QString *error);
    // Where page space of a page whose visible box is `size` points lands
    // on the sheet, y down from the sheet's top.
    fz_matrix fitOnSheet(fz_rect bounds) const;
    // From y down on the sheet to the sheet's own PDF space.
    fz_matrix sheetToPdf() const;

    fz_context *_ctx;
    fz_document *_source;
    pdf_document *_source_pdf;
    pdf_document *_output = nullptr;
    pdf_graft_map *_map = nullptr;
    fz_rect _paper{};
    fz_rect _area{};
    bool _annotations = true; // the annotations meant to print go on the sheet
};
