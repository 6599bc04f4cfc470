// Document details for the properties: version, encryption, permissions,
// forms, and the fonts and annotations found on the pages.
#include "MupdfDocument.h"

#include "MupdfEngine.h"
#include "MupdfFailure.h"

#include <QHash>
#include <QSet>

// Inside fz_try bodies only plain C values live (see MupdfDocument.cpp).

using MupdfFailure::fail;

namespace {

// Text of a name or string object; another kind of object, null included, gives an empty string.
// Callers can therefore pass the result of a failed dictionary lookup straight in.
QString nameOf(fz_context *ctx, pdf_obj *obj)
{
    if (pdf_is_name(ctx, obj))
        return QString::fromLatin1(pdf_to_name(ctx, obj));
    if (pdf_is_string(ctx, obj)) {
        size_t length = 0;
        const char *bytes = pdf_to_string(ctx, obj, &length);
        // The cap bounds what a huge string in the file can make us copy. The length is taken from
        // the object, so zero bytes inside do not cut the text short.
        return QString::fromLatin1(bytes, qsizetype(qMin<size_t>(length, PdfNavigationLimits::MAX_RAW_TITLE_LENGTH)));
    }
    return QString();
}

// Looks for the presence of one of the three font program keys and does not load the program. A
// null descriptor has none of them and so reads as not embedded.
bool hasFontFile(fz_context *ctx, pdf_obj *descriptor)
{
    return pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile)) || pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile2))
           || pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile3));
}

// Builds the list entry for one font dictionary. A simple font without a descriptor, as the
// standard fonts may be, comes out as not embedded.
PdfFontEntry describeFont(fz_context *ctx, pdf_obj *font)
{
    PdfFontEntry entry;
    entry.type = nameOf(ctx, pdf_dict_get(ctx, font, PDF_NAME(Subtype)));
    entry.name = PdfNavigationLimits::cleanTitle(nameOf(ctx, pdf_dict_get(ctx, font, PDF_NAME(BaseFont))));
    if (entry.type == QLatin1String("Type3")) {
        entry.embedded = true; // its glyphs are drawn by the file itself
        if (entry.name.isEmpty())
            entry.name = PdfNavigationLimits::cleanTitle(nameOf(ctx, pdf_dict_get(ctx, font, PDF_NAME(Name))));
        return entry;
    }
    pdf_obj *descriptor = pdf_dict_get(ctx, font, PDF_NAME(FontDescriptor));
    // A composite font has no descriptor of its own; it sits in the one descendant font that
    // DescendantFonts holds.
    if (entry.type == QLatin1String("Type0")) {
        pdf_obj *descendant = pdf_array_get(ctx, pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts)), 0);
        descriptor = pdf_dict_get(ctx, descendant, PDF_NAME(FontDescriptor));
    }
    entry.embedded = hasFontFile(ctx, descriptor);
    return entry;
}

// State shared by the whole walk over all pages, so that a font or form used on many pages is
// examined once.
struct ResourceWalk
{
    PdfPageResources *result;
    QSet<int> fonts_seen;     // object numbers of font dictionaries
    QSet<int> forms_seen;     // form XObjects, and resource dictionaries negated
    QSet<QString> listed;     // name, type and embedding of the fonts listed
};

// Uses only MuPDF's accessors, which resolve objects without throwing (a
// broken object reads as null), so the Qt values here are never jumped over.
void walkResources(fz_context *ctx, pdf_obj *resources, int depth, ResourceWalk *walk)
{
    // The depth limit also ends chains of direct objects, which have no number and so cannot be
    // recognised when met again.
    if (!pdf_is_dict(ctx, resources) || depth > PdfDetailLimits::MAX_FORM_DEPTH)
        return;
    // Negated so that both kinds share one set without clashing: resource dictionary 7 is kept as
    // -7, form 7 as 7. Direct dictionaries have number 0 and are not remembered.
    const int resources_number = pdf_to_num(ctx, resources);
    if (resources_number > 0) {
        if (walk->forms_seen.contains(-resources_number))
            return;
        walk->forms_seen.insert(-resources_number);
    }
    pdf_obj *fonts = pdf_dict_get(ctx, resources, PDF_NAME(Font));
    const int font_count = pdf_dict_len(ctx, fonts);
    for (int i = 0; i < font_count; ++i) {
        pdf_obj *font = pdf_dict_get_val(ctx, fonts, i);
        if (!pdf_is_dict(ctx, font))
            continue;
        const int number = pdf_to_num(ctx, font);
        if (number > 0) {
            if (walk->fonts_seen.contains(number))
                continue;
            walk->fonts_seen.insert(number);
        }
        if (walk->result->fonts.size() >= PdfDetailLimits::MAX_FONTS) {
            walk->result->complete = false;
            return;
        }
        const PdfFontEntry entry = describeFont(ctx, font);
        // The same font written twice is one font to the reader.
        const QString key = entry.type + QLatin1Char('/') + entry.name + (entry.embedded ? u'+' : u'-');
        // Different objects can describe the same font, so the number alone is not enough. An
        // embedded TrueType Arial has the key "TrueType/Arial+", and the same font not embedded
        // ends in "-" and is listed apart.
        if (!walk->listed.contains(key)) {
            walk->listed.insert(key);
            walk->result->fonts.append(entry);
        }
        // The glyphs of a Type3 font are content streams that may use further fonts from the
        // font's own resources.
        if (entry.type == QLatin1String("Type3"))
            walkResources(ctx, pdf_dict_get(ctx, font, PDF_NAME(Resources)), depth + 1, walk);
    }
    pdf_obj *xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
    const int xobject_count = pdf_dict_len(ctx, xobjects);
    for (int i = 0; i < xobject_count; ++i) {
        pdf_obj *xobject = pdf_dict_get_val(ctx, xobjects, i);
        if (!pdf_name_eq(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Subtype)), PDF_NAME(Form)))
            continue;
        const int number = pdf_to_num(ctx, xobject);
        if (number > 0) {
            if (walk->forms_seen.contains(number))
                continue;
            // Marked before going down, so that a form naming itself in its resources ends the
            // walk at the second meeting.
            walk->forms_seen.insert(number);
        }
        walkResources(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Resources)), depth + 1, walk);
    }
}

// Tells whether the page has an annotation a reader would call a comment or a mark. Links, form
// fields and the pop-up windows belonging to other annotations do not count, nor does an entry
// without a subtype name. A page without Annots has length 0 and gives false.
bool hasMarkupAnnotation(fz_context *ctx, pdf_obj *page)
{
    pdf_obj *annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
    const int count = pdf_array_len(ctx, annots);
    for (int i = 0; i < count; ++i) {
        pdf_obj *subtype = pdf_dict_get(ctx, pdf_array_get(ctx, annots, i), PDF_NAME(Subtype));
        if (pdf_is_name(ctx, subtype) && !pdf_name_eq(ctx, subtype, PDF_NAME(Link))
            && !pdf_name_eq(ctx, subtype, PDF_NAME(Widget)) && !pdf_name_eq(ctx, subtype, PDF_NAME(Popup)))
            return true;
    }
    return false;
}

} // namespace

// Collects into a local result and copies it to details at the end, so a failure leaves the
// caller's value untouched.
bool MupdfDocument::documentDetails(PdfDocumentDetails *details, QString *error)
{
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx)
        return fail(error, QStringLiteral("Cannot create a MuPDF context for this thread"));
    pdf_document *pdf = pdf_specifics(ctx, _document);
    if (!pdf)
        return fail(error, QStringLiteral("Not a PDF document"));
    PdfDocumentDetails result;
    QString encryption;
    bool found = false;
    if (!lookupMetadata(ctx, FZ_META_ENCRYPTION, &encryption, &found, error))
        return false;
    // A document without encryption, whether MuPDF says "None" or finds no entry, leaves the field
    // at its default.
    if (found && encryption != QLatin1String("None"))
        result.encryption = encryption;

    int version = 0;
    int may_print = 1, may_copy = 1, may_edit = 1, may_annotate = 1, forms = 0;
    fz_var(version);
    fz_var(may_print);
    fz_var(may_copy);
    fz_var(may_edit);
    fz_var(may_annotate);
    fz_var(forms);
    fz_try(ctx)
    {
        version = pdf_version(ctx, pdf);
        may_print = fz_has_permission(ctx, _document, FZ_PERMISSION_PRINT);
        may_copy = fz_has_permission(ctx, _document, FZ_PERMISSION_COPY);
        may_edit = fz_has_permission(ctx, _document, FZ_PERMISSION_EDIT);
        may_annotate = fz_has_permission(ctx, _document, FZ_PERMISSION_ANNOTATE);
        // While _locked is set the fields are not looked at and has_forms comes out false.
        if (!_locked) {
            pdf_obj *root = pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root));
            pdf_obj *fields = pdf_dict_getp(ctx, root, "AcroForm/Fields");
            // An AcroForm with an empty field list does not count as a form.
            forms = pdf_array_len(ctx, fields) > 0;
        }
    }
    fz_catch(ctx)
        return fail(error, QString::fromUtf8(fz_caught_message(ctx)));
    // MuPDF gives the version as one number: 17 becomes "1.7" and 20 becomes "2.0". Zero or less
    // leaves the field unset.
    if (version > 0)
        result.version = QStringLiteral("%1.%2").arg(version / 10).arg(version % 10);
    result.may_print = may_print;
    result.may_copy = may_copy;
    result.may_edit = may_edit;
    result.may_annotate = may_annotate;
    result.has_forms = forms;
    *details = result;
    return true;
}

// Walks the pages in order and gathers fonts and the annotation flag. Being stopped by pageDone or
// meeting a broken page is no failure: the call still returns true with what was found, and
// complete is cleared.
bool MupdfDocument::pageResources(PdfPageResources *resources, const std::function<bool(int done)> &pageDone,
                                  QString *error)
{
    fz_context *ctx = nullptr;
    pdf_document *pdf = nullptr;
    if (!beginPdfCall(&ctx, &pdf, QStringLiteral("Not a PDF document"), error))
        return false;
    int count = 0;
    if (!pageCount(&count, error))
        return false;

    PdfPageResources result;
    ResourceWalk walk{&result, {}, {}, {}};
    for (int index = 0; index < count; ++index) {
        int annotated = 0;
        fz_var(annotated);
        // One fz_try for each page, so an error ends that page and not the loop.
        fz_try(ctx)
        {
            pdf_obj *page = pdf_lookup_page_obj(ctx, pdf, index);
            walkResources(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources)), 0, &walk);
            // One page with such an annotation settles it, so later pages skip the search.
            annotated = !result.has_annotations && hasMarkupAnnotation(ctx, page);
        }
        fz_catch(ctx)
        {
            // A broken page has no fonts we can name; the others still count.
            result.complete = false;
        }
        if (annotated)
            result.has_annotations = true;
        // Called after broken pages as well, with the number of pages handled so far, counted from
        // 1.
        if (pageDone && !pageDone(index + 1)) {
            result.complete = false;
            break;
        }
        if (result.fonts.size() >= PdfDetailLimits::MAX_FONTS)
            break;
    }
    *resources = result;
    return true;
}
