// The catalogue's /PageLayout: one name, read with accessors that give null
// for a broken object rather than throw.
#include "MupdfDocument.h"

#include <string_view>

PdfPageLayout MupdfDocument::pageLayout()
{
    // The reason for a failed call is dropped here, since the caller gets nothing but a layout: a
    // failure and a document that is not a PDF both give Unknown.
    fz_context *ctx = nullptr;
    pdf_document *pdf = nullptr;
    QString ignored;
    if (!beginPdfCall(&ctx, &pdf, QString(), &ignored) || !pdf)
        return PdfPageLayout::Unknown;
    pdf_obj *root = pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root));
    const char *name = pdf_to_name(ctx, pdf_dict_gets(ctx, root, "PageLayout"));
    // A string_view must not be built from a null pointer, hence the fallback. The comparisons
    // below are exact, case included.
    const std::string_view layout = name ? name : "";
    if (layout == "SinglePage")
        return PdfPageLayout::SinglePage;
    if (layout == "OneColumn")
        return PdfPageLayout::OneColumn;
    if (layout == "TwoColumnLeft")
        return PdfPageLayout::TwoColumnLeft;
    if (layout == "TwoColumnRight")
        return PdfPageLayout::TwoColumnRight;
    if (layout == "TwoPageLeft")
        return PdfPageLayout::TwoPageLeft;
    if (layout == "TwoPageRight")
        return PdfPageLayout::TwoPageRight;
    // An absent entry and a name outside the six above end here.
    return PdfPageLayout::Unknown;
}
