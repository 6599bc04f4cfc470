#include "MupdfDocument.h"

#include "MupdfEngine.h"
#include "MupdfFailure.h"
#include "MupdfImageAreaDevice.h"
#include "MupdfPageGrafter.h"
#include "MupdfRenderCookie.h"
#include "MupdfStore.h"
#include "RasterMemory.h"

#include <mupdf/pdf.h>

#include <QFile>
#include <mupdf/pdf.h>

#include <climits>
#include <cmath>

// MuPDF reports failures with setjmp/longjmp. Inside every fz_try body
// below there are only plain C values (no objects with destructors), and
// values assigned there and read afterwards are declared with fz_var.

using MupdfFailure::fail;
using MupdfFailure::failWithCaught;

namespace {

const char *const NO_CONTEXT_MESSAGE = "Cannot create a MuPDF context for this thread";
const char *const LOCKED_MESSAGE = "The document is password protected";

// Opens `stream` as a PDF, whatever the file is called; the document keeps
// its own reference to the stream.
fz_document *openPdfStream(fz_context *ctx, fz_stream *(*openStream)(fz_context *, const void *),
                           const void *source, QString *error)
{
    fz_stream *stream = nullptr;
    fz_document *document = nullptr;
    fz_var(stream);
    fz_var(document);
    fz_try(ctx)
    {
        stream = openStream(ctx, source);
        document = fz_open_document_with_stream(ctx, "application/pdf", stream);
    }
    fz_always(ctx)
        fz_drop_stream(ctx, stream);
    fz_catch(ctx)
    {
        failWithCaught(error, ctx);
        return nullptr;
    }
    return document;
}

fz_document *openPdfFile(fz_context *ctx, const char *path, QString *error)
{
    return openPdfStream(
        ctx, [](fz_context *c, const void *p) { return fz_open_file(c, static_cast<const char *>(p)); }, path,
        error);
}

fz_document *openPdfData(fz_context *ctx, const QByteArray &contents, QString *error)
{
    // No copy: the MupdfDocument keeps `contents` alive as long as this.
    return openPdfStream(
        ctx,
        [](fz_context *c, const void *p) {
            const auto *bytes = static_cast<const QByteArray *>(p);
            return fz_open_memory(c, reinterpret_cast<const unsigned char *>(bytes->constData()),
                                  size_t(bytes->size()));
        },
        &contents, error);
}

// Page `pageIndex` and its pixel box at `scale`; refuses a box that is
// empty or too large to allocate before anything is allocated for it.
fz_page *loadPageBox(fz_context *ctx, fz_document *document, int pageIndex, float scale,
                     fz_irect *box, QString *error)
{
    fz_page *page = nullptr;
    fz_var(page);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, document, pageIndex);
        *box = fz_round_rect(fz_transform_rect(fz_bound_page(ctx, page), fz_scale(scale, scale)));
        const long long wide = (long long)box->x1 - box->x0;
        const long long high = (long long)box->y1 - box->y0;
        // Shown in messages only; MuPDF's formatter takes plain ints.
        const int width = (int)(wide > INT_MAX ? INT_MAX : wide < INT_MIN ? INT_MIN : wide);
        const int height = (int)(high > INT_MAX ? INT_MAX : high < INT_MIN ? INT_MIN : high);
        if (wide <= 0 || high <= 0)
            fz_throw(ctx, FZ_ERROR_GENERIC, "Page has no area to render (%d x %d pixels)",
                     width, height);
        if (wide > MupdfDocument::MAX_RASTER_SIDE || high > MupdfDocument::MAX_RASTER_SIDE
            || wide * high * 3 > MupdfDocument::MAX_RASTER_BYTES)
            fz_throw(ctx, FZ_ERROR_GENERIC, "Page too large to render (%d x %d pixels)",
                     width, height);
    }
    fz_catch(ctx)
    {
        fz_drop_page(ctx, page);
        failWithCaught(error, ctx);
        return nullptr;
    }
    return page;
}

// Rasterises `page` at `scale`, RGB without alpha, straight into `samples`
// (rows `stride` bytes apart, covering `box`): the memory of the QImage the
// caller hands out, so the page is not copied after drawing. The page is
// drawn from `read_ahead` when that holds it already interpreted. With
// `image_areas`, where pictures land is noted in it.
bool rasterise(fz_context *ctx, fz_page *page, fz_display_list *read_ahead, float scale, fz_irect box,
               fz_cookie *cookie, unsigned char *samples, int stride, MupdfImageAreaDevice::Areas *image_areas,
               bool annotations, QString *error)
{
    fz_device *draw = nullptr;
    fz_device *device = nullptr;
    fz_pixmap *pixmap = nullptr;
    fz_var(draw);
    fz_var(device);
    fz_var(pixmap);
    fz_try(ctx)
    {
        pixmap = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), box.x1 - box.x0,
                                         box.y1 - box.y0, nullptr, 0, stride, samples);
        pixmap->x = box.x0;
        pixmap->y = box.y0;
        fz_clear_pixmap_with_value(ctx, pixmap, 0xff);
        draw = fz_new_draw_device(ctx, fz_identity, pixmap);
        device = image_areas ? MupdfImageAreaDevice::create(ctx, draw, image_areas) : fz_keep_device(ctx, draw);
        if (!annotations) {
            // The page and its form fields, as a print without annotations shows it.
            fz_run_page_contents(ctx, page, device, fz_scale(scale, scale), cookie);
            fz_run_page_widgets(ctx, page, device, fz_scale(scale, scale), cookie);
        } else if (read_ahead) {
            fz_run_display_list(ctx, read_ahead, device, fz_scale(scale, scale), fz_infinite_rect, cookie);
        } else {
            fz_run_page(ctx, page, device, fz_scale(scale, scale), cookie);
        }
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_device(ctx, draw);
        fz_drop_pixmap(ctx, pixmap); // leaves the caller's samples alone
    }
    fz_catch(ctx)
        return failWithCaught(error, ctx);
    return true;
}

// The page's plain text as a UTF-8 buffer.
fz_buffer *extractText(fz_context *ctx, fz_document *document, int pageIndex, QString *error)
{
    fz_page *page = nullptr;
    fz_stext_page *text_page = nullptr;
    fz_buffer *buffer = nullptr;
    fz_var(page);
    fz_var(text_page);
    fz_var(buffer);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, document, pageIndex);
        text_page = fz_new_stext_page_from_page(ctx, page, nullptr);
        buffer = fz_new_buffer_from_stext_page(ctx, text_page);
    }
    fz_always(ctx)
    {
        fz_drop_stext_page(ctx, text_page);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        fz_drop_buffer(ctx, buffer);
        failWithCaught(error, ctx);
        return nullptr;
    }
    return buffer;
}

// The page's structured text and its bounds; ligatures come out as their
// letters and every kind of blank as a space, which is what search wants.
fz_stext_page *extractStructuredText(fz_context *ctx, fz_document *document, int pageIndex,
                                     fz_rect *bounds, QString *error)
{
    fz_page *page = nullptr;
    fz_stext_page *text_page = nullptr;
    fz_var(page);
    fz_var(text_page);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, document, pageIndex);
        *bounds = fz_bound_page(ctx, page);
        text_page = fz_new_stext_page_from_page(ctx, page, nullptr);
    }
    fz_always(ctx)
        fz_drop_page(ctx, page);
    fz_catch(ctx)
    {
        fz_drop_stext_page(ctx, text_page);
        failWithCaught(error, ctx);
        return nullptr;
    }
    return text_page;
}

void dropStructuredText(fz_context *ctx, fz_stext_page *text_page)
{
    fz_try(ctx)
        fz_drop_stext_page(ctx, text_page);
    fz_catch(ctx)
    {
        // Dropping never fails outward.
    }
}

void appendCharacter(PdfPageText *layout, int c, const PdfTextBox &box)
{
    char32_t code = c > 0 && c <= 0x10ffff ? char32_t(c) : char32_t(0xfffd);
    if (code >= 0xd800 && code <= 0xdfff)
        code = 0xfffd;
    const QString units = QString::fromUcs4(&code, 1);
    for (QChar unit : units) {
        layout->text.append(unit);
        layout->boxes.append(box);
    }
}

// Walks MuPDF's blocks, lines and characters (plain C data, no calls that
// throw) into one string, one line per structured-text line.
void collectText(const fz_stext_page *text_page, fz_rect bounds, PdfPageText *layout)
{
    layout->page_size = QSizeF(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
    for (const fz_stext_block *block = text_page->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (const fz_stext_line *line = block->u.t.first_line; line; line = line->next) {
            for (const fz_stext_char *ch = line->first_char; ch; ch = ch->next) {
                const fz_rect rect = fz_rect_from_quad(ch->quad);
                appendCharacter(layout, ch->c,
                                PdfTextBox{rect.x0 - bounds.x0, rect.y0 - bounds.y0,
                                           rect.x1 - bounds.x0, rect.y1 - bounds.y0});
            }
            layout->text.append(QLatin1Char('\n'));
            layout->boxes.append(PdfTextBox{});
        }
    }
}

struct MetadataKey
{
    const char *engine_key;
    const char *map_key;
    bool from_info; // read from the Info dictionary, unreadable while locked
};

// MuPDF's metadata lookups and the keys they are reported under.
const MetadataKey METADATA_KEYS[] = {
    {FZ_META_FORMAT, "format", false},
    {FZ_META_ENCRYPTION, "encryption", false},
    {FZ_META_INFO_TITLE, "title", true},
    {FZ_META_INFO_AUTHOR, "author", true},
    {FZ_META_INFO_SUBJECT, "subject", true},
    {FZ_META_INFO_KEYWORDS, "keywords", true},
    {FZ_META_INFO_CREATOR, "creator", true},
    {FZ_META_INFO_PRODUCER, "producer", true},
    {FZ_META_INFO_CREATIONDATE, "creationDate", true},
    {FZ_META_INFO_MODIFICATIONDATE, "modDate", true},
};

// Runs page `pageIndex` onto a new page of `writer`: `paper` points large,
// the page scaled to fit `area` and centred in it.
bool writeOnePage(fz_context *ctx, fz_document *document, fz_document_writer *writer, int pageIndex,
                  fz_rect paper, fz_rect area, QString *error)
{
    fz_page *page = nullptr;
    fz_device *device = nullptr;
    fz_var(page);
    fz_var(device);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, document, pageIndex);
        const fz_rect bounds = fz_bound_page(ctx, page);
        const float width = bounds.x1 - bounds.x0;
        const float height = bounds.y1 - bounds.y0;
        if (width <= 0 || height <= 0)
            fz_throw(ctx, FZ_ERROR_GENERIC, "Page %d has no area", pageIndex + 1);
        const float area_width = area.x1 - area.x0;
        const float area_height = area.y1 - area.y0;
        const float scale = fz_min(area_width / width, area_height / height);
        const float left = area.x0 + (area_width - width * scale) / 2;
        const float top = area.y0 + (area_height - height * scale) / 2;
        fz_matrix ctm = fz_translate(-bounds.x0, -bounds.y0);
        ctm = fz_concat(ctm, fz_scale(scale, scale));
        ctm = fz_concat(ctm, fz_translate(left, top));
        device = fz_begin_page(ctx, writer, paper);
        fz_run_page(ctx, page, device, ctm, nullptr);
        device = nullptr; // owned by the writer from here
        fz_end_page(ctx, writer);
    }
    fz_always(ctx)
        fz_drop_page(ctx, page);
    fz_catch(ctx)
        return failWithCaught(error, ctx);
    return true;
}


// ---- outline and links -----------------------------------------------------

// One outline entry read straight from the file's /Outlines tree, so that
// one bad entry (a loop, a page that is not there) costs that entry only.
// `title` points into the entry's object; `uri` is MuPDF's to free.
struct RawOutlineItem
{
    const char *title;
    char *uri;
    int open;
    int number; // object number, 0 for a direct object
    pdf_obj *first;
    pdf_obj *next;
};

pdf_obj *firstOutlineItem(fz_context *ctx, pdf_document *pdf, QString *error, bool *ok)
{
    pdf_obj *first = nullptr;
    fz_var(first);
    *ok = true;
    fz_try(ctx)
        first = pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/Outlines/First");
    fz_catch(ctx)
        *ok = failWithCaught(error, ctx);
    return first;
}

char *readTarget(fz_context *ctx, pdf_document *pdf, pdf_obj *dict, int page_index);

bool readOutlineItem(fz_context *ctx, pdf_document *pdf, pdf_obj *item, RawOutlineItem *raw)
{
    *raw = RawOutlineItem{nullptr, nullptr, 0, 0, nullptr, nullptr};
    int ok = 0;
    fz_var(ok);
    fz_try(ctx)
    {
        if (pdf_is_dict(ctx, item)) {
            raw->number = pdf_to_num(ctx, item);
            raw->title = pdf_dict_get_text_string(ctx, item, PDF_NAME(Title));
            raw->open = pdf_dict_get_int(ctx, item, PDF_NAME(Count)) > 0;
            raw->first = pdf_dict_get(ctx, item, PDF_NAME(First));
            raw->next = pdf_dict_get(ctx, item, PDF_NAME(Next));
            ok = 1;
        }
    }
    fz_catch(ctx)
        ok = 0;
    if (!ok)
        return false;
    // A target that cannot be read leaves the entry without a page.
    raw->uri = readTarget(ctx, pdf, item, -1);
    return true;
}

// Whether a destination (explicit, named, or inside a go-to action) names a
// page object that is not in the page tree: MuPDF would take it for the
// first page.
int namesMissingPage(fz_context *ctx, pdf_document *pdf, pdf_obj *target, int is_action)
{
    int missing = 0;
    fz_var(missing);
    fz_try(ctx)
    {
        pdf_obj *dest = target;
        if (is_action)
            dest = pdf_name_eq(ctx, pdf_dict_get(ctx, target, PDF_NAME(S)), PDF_NAME(GoTo))
                       ? pdf_dict_get(ctx, target, PDF_NAME(D))
                       : nullptr;
        if (dest && (pdf_is_name(ctx, dest) || pdf_is_string(ctx, dest)))
            dest = pdf_lookup_dest(ctx, pdf, dest);
        if (dest && pdf_is_dict(ctx, dest))
            dest = pdf_dict_get(ctx, dest, PDF_NAME(D));
        if (dest && pdf_is_array(ctx, dest)) {
            pdf_obj *page = pdf_array_get(ctx, dest, 0);
            missing = pdf_is_indirect(ctx, page) && pdf_lookup_page_number(ctx, pdf, page) < 0;
        }
    }
    fz_catch(ctx)
        missing = 1;
    return missing;
}

// Building the page tree's map costs a walk over every page once.
constexpr int LINKS_WORTH_A_PAGE_MAP = 32;

// The map has room for every page the file claims: only a count that the
// file's objects can back is worth one.
//
// Only the map from page objects to numbers is kept in use. In this MuPDF,
// looking a page object up through the other direction of the map returns
// a reference that nobody gives back, so that direction is set aside while
// the map is loaded: MuPDF finds page objects by walking the tree, as
// without a map, and this file reads the map itself (`mappedPageObject`)
// or gives the reference back (`resolveLink`).
bool loadPageTree(fz_context *ctx, pdf_document *pdf, int **page_objects)
{
    int loaded = 0;
    fz_var(loaded);
    fz_try(ctx)
    {
        const int claimed = pdf_count_pages(ctx, pdf);
        if (claimed > 0 && claimed <= pdf_xref_len(ctx, pdf)) {
            pdf_load_page_tree(ctx, pdf);
            loaded = 1;
        }
    }
    fz_catch(ctx)
        loaded = 0;
    if (loaded) {
        *page_objects = pdf->fwd_page_map;
        pdf->fwd_page_map = nullptr;
    }
    return loaded != 0;
}

void dropPageTree(fz_context *ctx, pdf_document *pdf, int *page_objects)
{
    pdf->fwd_page_map = page_objects;
    fz_try(ctx)
        pdf_drop_page_tree(ctx, pdf);
    fz_catch(ctx)
    {
    }
}

// The target of an outline entry or link annotation as a MuPDF link
// address, or null when it has none that can be followed.
char *readTarget(fz_context *ctx, pdf_document *pdf, pdf_obj *dict, int page_index)
{
    char *uri = nullptr;
    fz_var(uri);
    fz_try(ctx)
    {
        pdf_obj *dest = pdf_dict_get(ctx, dict, PDF_NAME(Dest));
        pdf_obj *action = dest ? nullptr : pdf_dict_get(ctx, dict, PDF_NAME(A));
        if (dest && !namesMissingPage(ctx, pdf, dest, 0))
            uri = pdf_parse_link_dest(ctx, pdf, dest);
        else if (action && !namesMissingPage(ctx, pdf, action, 1))
            uri = pdf_parse_link_action(ctx, pdf, action, page_index);
    }
    fz_catch(ctx)
    {
        fz_free(ctx, uri);
        uri = nullptr;
    }
    return uri;
}

// Where page `pageIndex` is shown and the matrix from its PDF space there.
int pageGeometry(fz_context *ctx, pdf_document *pdf, int pageIndex, pdf_obj **annots,
                 fz_matrix *ctm, fz_rect *bounds, QString *error)
{
    fz_try(ctx)
    {
        pdf_obj *page = pdf_lookup_page_obj(ctx, pdf, pageIndex);
        fz_rect mediabox;
        pdf_page_obj_transform(ctx, page, &mediabox, ctm);
        *bounds = fz_transform_rect(mediabox, *ctm);
        *annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
    }
    fz_catch(ctx)
        return failWithCaught(error, ctx);
    return 1;
}

// Link annotation `i` of `annots`: its box as shown and its target.
int readLinkAnnotation(fz_context *ctx, pdf_document *pdf, pdf_obj *annots, int i, fz_matrix ctm,
                       int page_index, fz_rect *rect, char **uri)
{
    int is_link = 0;
    fz_var(is_link);
    fz_try(ctx)
    {
        pdf_obj *annot = pdf_array_get(ctx, annots, i);
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Link))) {
            *rect = fz_transform_rect(pdf_dict_get_rect(ctx, annot, PDF_NAME(Rect)), ctm);
            is_link = 1;
        }
    }
    fz_catch(ctx)
        is_link = 0;
    if (is_link)
        *uri = readTarget(ctx, pdf, pdf_array_get(ctx, annots, i), page_index);
    return is_link;
}

int arrayLength(fz_context *ctx, pdf_obj *array)
{
    int length = 0;
    fz_var(length);
    fz_try(ctx)
        length = pdf_is_array(ctx, array) ? pdf_array_len(ctx, array) : 0;
    fz_catch(ctx)
        length = 0;
    return length;
}

bool isExternal(fz_context *ctx, const char *uri)
{
    int external = 0;
    fz_var(external);
    fz_try(ctx)
        external = fz_is_external_link(ctx, uri);
    fz_catch(ctx)
        external = 0;
    return external != 0;
}

// Page `pageIndex`'s object through the page tree's map, kept; null when
// the map does not know it.
pdf_obj *mappedPageObject(fz_context *ctx, pdf_document *pdf, const int *page_objects, int pageIndex)
{
    if (!pdf || !page_objects || pageIndex < 0 || pageIndex >= pdf->map_page_count
        || page_objects[pageIndex] <= 0)
        return nullptr;
    return pdf_load_object(ctx, pdf, page_objects[pageIndex]);
}

// MuPDF 1.21 keeps a reference when it looks a page object up through the
// page tree's map. Other versions resolve links without the map: slower,
// but no reference is given back that was never kept.
constexpr bool MAP_LOOKUP_KEEPS_PAGE = FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR == 21;

// Zero-based page of `uri` and the point it names (NaN when none), or -1.
// With the page tree's map, MuPDF looks the target page's object up through
// it exactly once and keeps a reference it never gives back: given back
// here, so that the page object is freed with the document.
int resolveLink(fz_context *ctx, fz_document *document, const int *page_objects, const char *uri,
                float *x, float *y)
{
    int page = -1;
    fz_var(page);
    pdf_document *pdf = MAP_LOOKUP_KEEPS_PAGE && page_objects ? pdf_specifics(ctx, document) : nullptr;
    fz_try(ctx)
    {
        if (pdf)
            pdf->fwd_page_map = const_cast<int *>(page_objects);
        const fz_location location = fz_resolve_link(ctx, document, uri, x, y);
        page = location.page < 0 ? -1 : fz_page_number_from_location(ctx, document, location);
    }
    fz_always(ctx)
    {
        if (pdf)
            pdf->fwd_page_map = nullptr;
    }
    fz_catch(ctx)
        page = -1;
    if (pdf && page >= 0) {
        fz_try(ctx)
        {
            if (pdf_obj *kept = mappedPageObject(ctx, pdf, page_objects, page)) {
                pdf_drop_obj(ctx, kept);
                pdf_drop_obj(ctx, kept);
            }
        }
        fz_catch(ctx)
        {
        }
    }
    return page;
}

// Where a page starts, for points given in MuPDF's page space.
fz_rect pageBounds(fz_context *ctx, fz_document *document, const int *page_objects, int pageIndex)
{
    fz_rect bounds = fz_empty_rect;
    fz_page *page = nullptr;
    pdf_obj *mapped = nullptr;
    fz_var(page);
    fz_var(mapped);
    fz_try(ctx)
    {
        // A PDF page's box comes from its object, without loading the page
        // (its annotations and links) as fz_bound_page would.
        if (pdf_document *pdf = pdf_specifics(ctx, document)) {
            fz_rect box;
            fz_matrix ctm;
            mapped = mappedPageObject(ctx, pdf, page_objects, pageIndex);
            pdf_page_obj_transform(ctx, mapped ? mapped : pdf_lookup_page_obj(ctx, pdf, pageIndex),
                                   &box, &ctm);
            bounds = fz_transform_rect(box, ctm);
        } else {
            page = fz_load_page(ctx, document, pageIndex);
            bounds = fz_bound_page(ctx, page);
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, mapped);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
        bounds = fz_empty_rect;
    return bounds;
}

QString limitedUtf8(const char *text, int limit)
{
    if (!text)
        return QString();
    const size_t length = strnlen(text, size_t(limit) * 4 + 1);
    return QString::fromUtf8(text, qsizetype(length)).left(limit);
}


} // namespace

std::unique_ptr<MupdfDocument> MupdfDocument::open(const QByteArray &encoded_path, QString *error)
{
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx) {
        fail(error, QString::fromUtf8(NO_CONTEXT_MESSAGE));
        return nullptr;
    }
    fz_document *document = openPdfFile(ctx, encoded_path.constData(), error);
    if (!document)
        return nullptr;
    return adopt(ctx, document, QByteArray(), error);
}

std::unique_ptr<MupdfDocument> MupdfDocument::openData(const QByteArray &contents, QString *error)
{
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx) {
        fail(error, QString::fromUtf8(NO_CONTEXT_MESSAGE));
        return nullptr;
    }
    fz_document *document = openPdfData(ctx, contents, error);
    if (!document)
        return nullptr;
    return adopt(ctx, document, contents, error);
}

// Wraps an open document, finding whether it is encrypted and whether it
// needs a password beyond the empty one.
std::unique_ptr<MupdfDocument> MupdfDocument::adopt(fz_context *ctx, fz_document *document,
                                                    const QByteArray &contents, QString *error)
{
    int locked = 0;
    int encrypted = 0;
    fz_var(locked);
    fz_var(encrypted);
    fz_try(ctx)
    {
        locked = fz_needs_password(ctx, document) && !fz_authenticate_password(ctx, document, "");
        pdf_document *pdf = pdf_document_from_fz_document(ctx, document);
        encrypted = pdf && pdf->crypt;
    }
    fz_catch(ctx)
    {
        failWithCaught(error, ctx);
        fz_drop_document(ctx, document);
        return nullptr;
    }
    std::unique_ptr<MupdfDocument> opened(new MupdfDocument(document, contents));
    opened->_locked = locked != 0;
    opened->_encrypted = locked != 0 || encrypted != 0;
    return opened;
}

MupdfDocument::MupdfDocument(fz_document *document, const QByteArray &contents)
    : _document(document)
    , _contents(contents)
{
}

bool MupdfDocument::unlock(const QString &password)
{
    if (!_locked)
        return true;
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx)
        return false;
    const QByteArray utf8 = password.toUtf8();
    int granted = 0;
    fz_var(granted);
    fz_try(ctx)
        granted = fz_authenticate_password(ctx, _document, utf8.constData());
    fz_catch(ctx)
        granted = 0;
    _locked = granted == 0;
    return !_locked;
}

MupdfDocument::~MupdfDocument()
{
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx)
        return; // cannot happen once this thread made a context; leak rather than crash
    dropPageReadAhead(ctx);
    fz_try(ctx)
        fz_drop_document(ctx, _document);
    fz_catch(ctx)
    {
        // Closing never fails outward.
    }
}

// MuPDF keeps every object it parses in the document's cross-reference
// table for as long as the document is open: on a 930-page book of engraved
// music about 0.2 MB more for every page read. Letting them go after every
// page made each page parse its resources again (object streams inflated
// anew for every look-up), three to four times MuPDF's own time per page.
// So they are let go only once MuPDF's memory outside its store has grown
// by the budget's allowance since the last time; what the open read (the
// catalogue, the page tree) and what the store keeps (fonts, colour spaces,
// images, by their objects) stay either way.
void MupdfDocument::markOpenStructure(fz_context *ctx)
{
    pdf_document *pdf = pdf_specifics(ctx, _document);
    if (!pdf || _locked || _structure_marked)
        return;
    fz_try(ctx)
        pdf_mark_xref(ctx, pdf);
    fz_catch(ctx)
    {
        // Nothing is let go without the mark.
        return;
    }
    _structure_marked = true;
}

void MupdfDocument::keepWithinBudget(fz_context *ctx, const void *recent)
{
    MupdfEngine::noteStoreSize(MupdfStore::size(ctx));
    MupdfStore::trim(ctx, recent, size_t(DocumentMemoryBudget::ENGINE_STORE_KEPT));
    letParsedObjectsGo(ctx);
    MupdfEngine::returnFreedMemory();
}

void MupdfDocument::letParsedObjectsGo(fz_context *ctx)
{
    const qint64 store = MupdfStore::size(ctx);
    const qint64 outside = MupdfEngine::heapBytes() - qMax<qint64>(store, 0);
    if (_parsed_baseline < 0 || outside < _parsed_baseline) {
        _parsed_baseline = outside;
        return;
    }
    if (outside - _parsed_baseline <= DocumentMemoryBudget::ENGINE_PARSED_OBJECTS || !_structure_marked)
        return;
    pdf_document *pdf = pdf_specifics(ctx, _document);
    // Objects of unsaved annotations live only here (MupdfAnnotations.cpp).
    if (!pdf || pdf_has_unsaved_changes(ctx, pdf))
        return;
    fz_try(ctx)
        pdf_clear_xref_to_mark(ctx, pdf);
    fz_catch(ctx)
    {
        // Only memory is at stake: the objects stay cached.
    }
    _parsed_baseline = MupdfEngine::heapBytes() - qMax<qint64>(MupdfStore::size(ctx), 0);
}

bool MupdfDocument::pageCount(int *count, QString *error)
{
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx)
        return fail(error, QString::fromUtf8(NO_CONTEXT_MESSAGE));
    int pages = 0;
    fz_var(pages);
    fz_try(ctx)
        pages = fz_count_pages(ctx, _document);
    fz_catch(ctx)
        return failWithCaught(error, ctx);
    // A page tree may claim a negative /Count; no page is all it can mean.
    *count = pages < 0 ? 0 : pages;
    markOpenStructure(ctx); // what the open has read is kept
    return true;
}

bool MupdfDocument::lookupMetadata(fz_context *ctx, const char *key, QString *value, bool *found,
                                   QString *error)
{
    char small_buffer[512];
    char *buffer = small_buffer;
    int size = sizeof small_buffer;
    QByteArray large_buffer;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int needed = -1;
        fz_var(needed);
        fz_try(ctx)
            needed = fz_lookup_metadata(ctx, _document, key, buffer, size);
        fz_catch(ctx)
            return failWithCaught(error, ctx);
        if (needed <= 0) {
            *found = false;
            return true;
        }
        if (needed <= size) {
            *found = true;
            *value = QString::fromUtf8(buffer);
            return true;
        }
        large_buffer.resize(needed);
        buffer = large_buffer.data();
        size = needed;
    }
    *found = false;
    return true;
}

bool MupdfDocument::metadata(QVariantMap *map, QString *error)
{
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx)
        return fail(error, QString::fromUtf8(NO_CONTEXT_MESSAGE));
    QVariantMap result;
    for (const MetadataKey &key : METADATA_KEYS) {
        if (key.from_info && _locked)
            continue;
        QString value;
        bool found = false;
        if (!lookupMetadata(ctx, key.engine_key, &value, &found, error))
            return false;
        if (found)
            result.insert(QString::fromLatin1(key.map_key), value);
    }
    *map = result;
    return true;
}

bool MupdfDocument::beginPdfCall(fz_context **ctx, pdf_document **pdf, const QString &not_pdf, QString *error)
{
    *pdf = nullptr;
    *ctx = MupdfEngine::threadContext();
    if (!*ctx)
        return fail(error, QStringLiteral("Cannot create a MuPDF context for this thread"));
    if (_locked)
        return fail(error, QString::fromUtf8(LOCKED_MESSAGE));
    *pdf = pdf_specifics(*ctx, _document);
    return *pdf || not_pdf.isEmpty() || fail(error, not_pdf);
}

bool MupdfDocument::checkUsable(fz_context *ctx, int pageIndex, QString *error)
{
    if (_locked)
        return fail(error, QString::fromUtf8(LOCKED_MESSAGE));
    int count = 0;
    if (!pageCount(&count, error))
        return false;
    if (pageIndex < 0 || pageIndex >= count)
        return fail(error, QStringLiteral("Page %1 does not exist (page count: %2)")
                               .arg(qint64(pageIndex) + 1)
                               .arg(count));
    Q_UNUSED(ctx);
    return true;
}

bool MupdfDocument::pageText(int pageIndex, QString *text, QString *error)
{
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx)
        return fail(error, QString::fromUtf8(NO_CONTEXT_MESSAGE));
    if (!checkUsable(ctx, pageIndex, error))
        return false;
    const void *recent = MupdfStore::recentMark(ctx);
    fz_buffer *buffer = extractText(ctx, _document, pageIndex, error);
    if (!buffer)
        return false;
    unsigned char *data = nullptr;
    const size_t length = fz_buffer_storage(ctx, buffer, &data);
    *text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(length));
    fz_drop_buffer(ctx, buffer);
    keepWithinBudget(ctx, recent);
    return true;
}

bool MupdfDocument::pageTextLayout(int pageIndex, PdfPageText *layout, QString *error)
{
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx)
        return fail(error, QString::fromUtf8(NO_CONTEXT_MESSAGE));
    if (!checkUsable(ctx, pageIndex, error))
        return false;
    fz_rect bounds;
    const void *recent = MupdfStore::recentMark(ctx);
    fz_stext_page *text_page = extractStructuredText(ctx, _document, pageIndex, &bounds, error);
    if (!text_page)
        return false;
    PdfPageText result;
    collectText(text_page, bounds, &result);
    keepWithinBudget(ctx, recent);
    dropStructuredText(ctx, text_page);
    *layout = std::move(result);
    return true;
}

bool MupdfDocument::pageSize(int pageIndex, QSizeF *points, QString *error)
{
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx)
        return fail(error, QString::fromUtf8(NO_CONTEXT_MESSAGE));
    if (!checkUsable(ctx, pageIndex, error))
        return false;
    fz_irect box;
    fz_page *page = loadPageBox(ctx, _document, pageIndex, 1.0f, &box, error);
    if (!page)
        return false;
    fz_drop_page(ctx, page);
    *points = QSizeF(box.x1 - box.x0, box.y1 - box.y0);
    return true;
}

bool MupdfDocument::renderPage(int pageIndex, double scale, PdfRenderCookie *cookie, QImage *image,
                               QString *error)
{
    return renderInto(pageIndex, scale, cookie, image, nullptr, error);
}

bool MupdfDocument::renderPageFindingImages(int pageIndex, double scale, PdfRenderCookie *cookie, QImage *image,
                                            QList<QRect> *image_areas, QString *error)
{
    image_areas->clear();
    return renderInto(pageIndex, scale, cookie, image, image_areas, error);
}

bool MupdfDocument::renderInto(int pageIndex, double scale, PdfRenderCookie *cookie, QImage *image,
                               QList<QRect> *image_areas, QString *error)
{
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx)
        return fail(error, QString::fromUtf8(NO_CONTEXT_MESSAGE));
    if (!(scale > 0.0) || scale > 1000.0)
        return fail(error, QStringLiteral("Invalid render scale %1").arg(scale));
    if (!checkUsable(ctx, pageIndex, error))
        return false;
    auto *mupdf_cookie = dynamic_cast<MupdfRenderCookie *>(cookie);
    if (mupdf_cookie && mupdf_cookie->aborted())
        return fail(error, QStringLiteral("Rendering cancelled"));
    const void *recent = MupdfStore::recentMark(ctx);
    fz_display_list *read_ahead = takePageReadAhead(ctx, pageIndex);
    fz_irect box;
    fz_page *page = loadPageBox(ctx, _document, pageIndex, float(scale), &box, error);
    if (!page) {
        fz_drop_display_list(ctx, read_ahead);
        return false;
    }
    QImage raster = RasterMemory::newImage(QSize(box.x1 - box.x0, box.y1 - box.y0), QImage::Format_RGB888);
    // Large (a few kilobytes): on the heap, and only when asked for.
    std::unique_ptr<MupdfImageAreaDevice::Areas> areas;
    if (image_areas)
        areas = std::make_unique<MupdfImageAreaDevice::Areas>();
    const bool drawn = !raster.isNull()
                       && rasterise(ctx, page, read_ahead, float(scale), box,
                                    mupdf_cookie ? mupdf_cookie->cookie() : nullptr, raster.bits(),
                                    int(raster.bytesPerLine()), areas.get(), _draws_annotations, error);
    // What the page holds stays stored whatever the budget says.
    keepWithinBudget(ctx, recent);
    fz_drop_display_list(ctx, read_ahead);
    fz_drop_page(ctx, page);
    if (raster.isNull())
        return fail(error, QStringLiteral("Out of memory for the page image"));
    if (!drawn)
        return false;
    if (mupdf_cookie && mupdf_cookie->aborted())
        return fail(error, QStringLiteral("Rendering cancelled"));
    if (areas)
        *image_areas = MupdfImageAreaDevice::toImageRects(*areas, box);
    *image = raster;
    return true;
}

// Interpreting a page's contents, with loading the fonts it uses, does not
// depend on the scale: done while the scale is still being decided, it is
// off the path of the render that follows, which only draws.
void MupdfDocument::readPageAhead(int pageIndex)
{
    fz_context *ctx = MupdfEngine::threadContext();
    QString ignored;
    if (!ctx || !checkUsable(ctx, pageIndex, &ignored))
        return;
    dropPageReadAhead(ctx);
    fz_page *page = nullptr;
    fz_display_list *list = nullptr;
    fz_var(page);
    fz_var(list);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, _document, pageIndex);
        list = fz_new_display_list_from_page(ctx, page);
    }
    fz_always(ctx)
        fz_drop_page(ctx, page);
    fz_catch(ctx)
    {
        // The render reads the page itself, and reports what is wrong with it.
        fz_drop_display_list(ctx, list);
        return;
    }
    _read_ahead = list;
    _read_ahead_page = pageIndex;
}

fz_display_list *MupdfDocument::takePageReadAhead(fz_context *ctx, int pageIndex)
{
    if (_read_ahead_page != pageIndex) {
        dropPageReadAhead(ctx);
        return nullptr;
    }
    fz_display_list *list = _read_ahead;
    _read_ahead = nullptr;
    _read_ahead_page = -1;
    return list;
}

void MupdfDocument::dropPageReadAhead(fz_context *ctx)
{
    fz_drop_display_list(ctx, _read_ahead);
    _read_ahead = nullptr;
    _read_ahead_page = -1;
}

bool MupdfDocument::writePdfPages(const QString &path, const QList<int> &pageIndexes, const QSizeF &paper,
                                  const QRectF &area, const std::function<bool(int written)> &pageDone,
                                  QString *error)
{
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx)
        return fail(error, QString::fromUtf8(NO_CONTEXT_MESSAGE));
    if (_locked)
        return fail(error, QString::fromUtf8(LOCKED_MESSAGE));
    int count = 0;
    if (!pageCount(&count, error))
        return false;
    for (const int index : pageIndexes) {
        if (index < 0 || index >= count)
            return fail(error, QStringLiteral("Page %1 does not exist (page count: %2)").arg(index + 1).arg(count));
    }
    const QByteArray encoded_path = QFile::encodeName(path);
    const fz_rect paper_rect = fz_make_rect(0, 0, float(paper.width()), float(paper.height()));
    const fz_rect area_rect = fz_make_rect(float(area.left()), float(area.top()), float(area.right()),
                                           float(area.bottom()));
    fz_document_writer *writer = nullptr;
    fz_var(writer);
    fz_try(ctx)
        writer = fz_new_pdf_writer(ctx, encoded_path.constData(), "compress,garbage");
    fz_catch(ctx)
        return failWithCaught(error, ctx);

    bool written = true;
    for (qsizetype i = 0; i < pageIndexes.size() && written; ++i) {
        written = writeOnePage(ctx, _document, writer, pageIndexes.at(i), paper_rect, area_rect, error);
        if (written && pageDone && !pageDone(int(i + 1))) {
            written = false;
            fail(error, QStringLiteral("Writing cancelled"));
        }
    }
    fz_try(ctx)
    {
        if (written)
            fz_close_document_writer(ctx, writer);
    }
    fz_always(ctx)
        fz_drop_document_writer(ctx, writer);
    fz_catch(ctx)
        return failWithCaught(error, ctx);
    return written;
}

int MupdfDocument::resolveTarget(fz_context *ctx, const char *uri, int page_count,
                                 const int *page_objects, QPointF *position, bool *has_position)
{
    *has_position = false;
    float x = NAN, y = NAN;
    const int index = resolveLink(ctx, _document, page_objects, uri, &x, &y);
    if (index < 0 || index >= page_count)
        return 0;
    if (std::isfinite(x) && std::isfinite(y)) {
        auto known = _page_bounds.constFind(index);
        if (known == _page_bounds.constEnd())
            known = _page_bounds.insert(index, pageBounds(ctx, _document, page_objects, index));
        const fz_rect bounds = *known;
        if (!fz_is_empty_rect(bounds)) {
            // A point beyond the page's edge means its nearest edge.
            *position = QPointF(qBound(0.0f, x - bounds.x0, bounds.x1 - bounds.x0),
                                qBound(0.0f, y - bounds.y0, bounds.y1 - bounds.y0));
            *has_position = true;
        }
    }
    return index + 1;
}

QList<PdfOutlineEntry> MupdfDocument::convertOutline(fz_context *ctx, pdf_document *pdf,
                                                     pdf_obj *first, int depth, int page_count,
                                                     OutlineWalk *walk)
{
    QList<PdfOutlineEntry> entries;
    if (depth >= PdfNavigationLimits::MAX_OUTLINE_DEPTH)
        return entries;
    RawOutlineItem raw;
    for (pdf_obj *item = first; item && walk->budget > 0; item = raw.next) {
        if (!readOutlineItem(ctx, pdf, item, &raw))
            break;
        // An entry met before closes a loop (or is shared): not again.
        if (raw.number > 0 && walk->seen.contains(raw.number)) {
            fz_free(ctx, raw.uri);
            break;
        }
        if (raw.number > 0)
            walk->seen.insert(raw.number);
        --walk->budget;
        PdfOutlineEntry entry;
        entry.title = PdfNavigationLimits::cleanTitle(
            limitedUtf8(raw.title, PdfNavigationLimits::MAX_RAW_TITLE_LENGTH));
        entry.is_open = raw.open != 0;
        if (raw.uri && !isExternal(ctx, raw.uri))
            entry.page = resolveTarget(ctx, raw.uri, page_count, walk->page_objects, &entry.position,
                                       &entry.has_position);
        fz_free(ctx, raw.uri);
        entry.children = convertOutline(ctx, pdf, raw.first, depth + 1, page_count, walk);
        entries.append(std::move(entry));
    }
    return entries;
}

bool MupdfDocument::outline(QList<PdfOutlineEntry> *entries, QString *error)
{
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx)
        return fail(error, QString::fromUtf8(NO_CONTEXT_MESSAGE));
    if (_locked)
        return fail(error, QString::fromUtf8(LOCKED_MESSAGE));
    entries->clear();
    int count = 0;
    if (!pageCount(&count, error))
        return false;
    pdf_document *pdf = pdf_specifics(ctx, _document);
    if (!pdf)
        return true;
    bool ok = true;
    pdf_obj *first = firstOutlineItem(ctx, pdf, error, &ok);
    if (!ok)
        return false;
    // Without an outline there is nothing to look up: the page tree's map
    // would cost a walk over every page for nothing.
    if (!first)
        return true;
    OutlineWalk walk;
    walk.budget = PdfNavigationLimits::MAX_OUTLINE_ENTRIES;
    // Each entry looks its page up; without the page tree's map every
    // look-up walks the tree (seconds for thousands of entries).
    int *page_objects = nullptr;
    const bool mapped = loadPageTree(ctx, pdf, &page_objects);
    walk.page_objects = page_objects;
    *entries = convertOutline(ctx, pdf, first, 0, count, &walk);
    if (mapped)
        dropPageTree(ctx, pdf, page_objects);
    return true;
}

bool MupdfDocument::pageLinks(int pageIndex, PdfPageLinks *links, QString *error)
{
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx)
        return fail(error, QString::fromUtf8(NO_CONTEXT_MESSAGE));
    if (!checkUsable(ctx, pageIndex, error))
        return false;
    int count = 0;
    if (!pageCount(&count, error))
        return false;
    pdf_document *pdf = pdf_specifics(ctx, _document);
    PdfPageLinks result;
    pdf_obj *annots = nullptr;
    fz_matrix ctm;
    fz_rect bounds;
    if (!pdf || !pageGeometry(ctx, pdf, pageIndex, &annots, &ctm, &bounds, error)) {
        *links = result;
        return !pdf;
    }
    result.page_size = QSizeF(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
    const QRectF page(QPointF(0, 0), result.page_size);
    const int annotations = arrayLength(ctx, annots);
    // Many links each look their page up, as outline entries do.
    int *page_objects = nullptr;
    const bool mapped = annotations > LINKS_WORTH_A_PAGE_MAP && loadPageTree(ctx, pdf, &page_objects);
    for (int i = 0; i < annotations && result.links.size() < PdfNavigationLimits::MAX_PAGE_LINKS; ++i) {
        fz_rect box;
        char *uri = nullptr;
        if (!readLinkAnnotation(ctx, pdf, annots, i, ctm, pageIndex, &box, &uri))
            continue;
        const QRectF rect = QRectF(QPointF(box.x0 - bounds.x0, box.y0 - bounds.y0),
                                   QPointF(box.x1 - bounds.x0, box.y1 - bounds.y0))
                                .normalized()
                                .intersected(page);
        // Nothing on the page to point at, or nothing to follow: no link.
        if (rect.isEmpty()) {
            fz_free(ctx, uri);
            continue;
        }
        PdfLink link;
        link.rect = rect;
        if (uri && isExternal(ctx, uri))
            link.uri = limitedUtf8(uri, PdfNavigationLimits::MAX_URI_LENGTH);
        else if (uri)
            link.page = resolveTarget(ctx, uri, count, page_objects, &link.position, &link.has_position);
        fz_free(ctx, uri);
        result.links.append(std::move(link));
    }
    if (mapped)
        dropPageTree(ctx, pdf, page_objects);
    *links = std::move(result);
    return true;
}

bool MupdfDocument::writePrintFile(const PdfPrintFileJob &job, PdfPrintFileResult *result, QString *error)
{
    fz_context *ctx = MupdfEngine::threadContext();
    if (!ctx)
        return fail(error, QString::fromUtf8(NO_CONTEXT_MESSAGE));
    if (_locked)
        return fail(error, QString::fromUtf8(LOCKED_MESSAGE));
    return MupdfPageGrafter(ctx, _document).write(job, result, error);
}
