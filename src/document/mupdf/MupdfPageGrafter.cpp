/*
 * Writes chosen pages of a document into a new PDF, one sheet of fixed paper size for each page,
 * scaled and centred in the printable area. write() checks the job, lets begin() set up the output
 * document and graft map, then handles the pages in job order and ends with save(). A page is
 * first copied as PDF objects by addCopiedPage(); if that fails, addRasterPage() draws it as an
 * image, and if that fails too the job's callback decides. Both page methods place their content
 * with fitOnSheet() and sheetToPdf(), which rely on the _paper and _area that write() sets
 * beforehand.
 */
#include "MupdfPageGrafter.h"

#include "MupdfFailure.h"

#include <QFile>

// MuPDF reports failures with setjmp/longjmp: inside the fz_try bodies
// below there are only plain C values, and values assigned there and read
// afterwards are declared with fz_var.

using MupdfFailure::fail;
using MupdfFailure::failWithCaught;

namespace {

// Appends the decoded data of content stream part `part` to `content`.
void appendDecodedPart(fz_context *ctx, fz_buffer *content, pdf_obj *part, int number)
{
    // The throw lands in the caller's fz_try; at this point nothing has been allocated yet. number
    // counts from 1 for the message.
    if (!pdf_is_stream(ctx, part))
        fz_throw(ctx, FZ_ERROR_GENERIC, "part %d of the page's contents is not a stream", number);
    // Set before the fz_try and not changed inside it, so it needs no fz_var.
    fz_buffer *data = pdf_load_stream(ctx, part);
    fz_try(ctx)
    {
        fz_append_buffer(ctx, content, data);
        // Parts may split between any two tokens.
        fz_append_byte(ctx, content, '\n');
    }
    fz_always(ctx)
        fz_drop_buffer(ctx, data);
    fz_catch(ctx)
        fz_rethrow(ctx);
}

// Adds the operators that draw one named XObject through matrix m. The q and Q pair keeps the cm
// from reaching the next draw. Scale 1.5 with offset 75, 0 and name P gives "q 1.5 0 0 1.5 75 0 cm
// /P Do Q".
void appendDraw(fz_context *ctx, fz_buffer *content, fz_matrix m, const char *name)
{
    fz_append_printf(ctx, content, "q %g %g %g %g %g %g cm /%s Do Q\n", m.a, m.b, m.c, m.d, m.e, m.f, name);
}

// An annotation as a printer shows it: flagged for print, not hidden, with
// an appearance.
bool printsAnnotation(fz_context *ctx, pdf_annot *annot)
{
    const int flags = pdf_annot_flags(ctx, annot);
    return (flags & PDF_ANNOT_IS_PRINT) && !(flags & PDF_ANNOT_IS_HIDDEN) && pdf_annot_ap(ctx, annot);
}

} // namespace

// Borrows context and source, which must outlive this object. _source_pdf is null for a source
// that is not a PDF, and its pages then go the raster way.
MupdfPageGrafter::MupdfPageGrafter(fz_context *ctx, fz_document *source)
    : _ctx(ctx)
    , _source(source)
    , _source_pdf(pdf_specifics(ctx, source))
{
}

// The map refers to the output document, so it goes first. Either may still be null if begin() did
// not run or failed, which the drop calls accept.
MupdfPageGrafter::~MupdfPageGrafter()
{
    pdf_drop_graft_map(_ctx, _map);
    pdf_drop_document(_ctx, _output);
}

// Meant for one call on each object, with a fresh result: begin() sets _output and _map anew, and
// the check for skipped pages at the end counts what result already holds. Nothing reaches the
// disk before save(), so a failed or cancelled job writes no file.
bool MupdfPageGrafter::write(const PdfPrintFileJob &job, PdfPrintFileResult *result, QString *error)
{
    int count = 0;
    fz_try(_ctx)
        count = fz_count_pages(_ctx, _source);
    fz_catch(_ctx)
        return failWithCaught(error, _ctx);
    // All indexes are checked before any work starts, so a bad one does not surface halfway
    // through a long job.
    for (const int index : job.page_indexes) {
        if (index < 0 || index >= count)
            return fail(error, QStringLiteral("Page %1 does not exist (page count: %2)").arg(index + 1).arg(count));
    }
    if (job.page_indexes.isEmpty())
        return fail(error, QStringLiteral("No pages to print"));
    _paper = fz_make_rect(0, 0, float(job.paper.width()), float(job.paper.height()));
    _area = fz_make_rect(float(job.area.left()), float(job.area.top()), float(job.area.right()),
                         float(job.area.bottom()));
    // A job without a usable printable area gets the whole sheet.
    if (fz_is_empty_rect(_area))
        _area = _paper;
    _annotations = job.annotations;
    if (!begin(error))
        return false;

    for (qsizetype i = 0; i < job.page_indexes.size(); ++i) {
        const int index = job.page_indexes.at(i);
        QString copy_error;
        // For a source that is not a PDF this fails at once for each page, so all its drawn pages
        // end up in result->rasterised.
        if (!addCopiedPage(index, &copy_error)) {
            QString raster_error;
            if (addRasterPage(index, job.raster_dpi, &raster_error)) {
                result->rasterised.append(index);
            } else {
                // The raster error came last and is the one that stopped the page; the copy error
                // stands in when it has no text.
                const QString message = raster_error.isEmpty() ? copy_error : raster_error;
                // Without a callback a page that fails both ways stops the job.
                const PdfPageFailureChoice choice =
                    job.page_failed ? job.page_failed(index, message) : PdfPageFailureChoice::Stop;
                if (choice == PdfPageFailureChoice::Stop)
                    return fail(error, QStringLiteral("Page %1 could not be printed: %2").arg(index + 1).arg(message));
                result->skipped.append(index);
            }
        }
        // Reports the position in the job, not the page index, and does so for skipped pages too.
        if (job.page_done && !job.page_done(int(i + 1)))
            return fail(error, QStringLiteral("Writing cancelled"));
    }
    if (result->skipped.size() == job.page_indexes.size())
        return fail(error, QStringLiteral("None of the pages could be printed"));
    return save(job.path, error);
}

bool MupdfPageGrafter::begin(QString *error)
{
    fz_try(_ctx)
    {
        _output = pdf_create_document(_ctx);
        // Without a source PDF _map stays null, which is how addCopiedPage() knows to refuse.
        if (_source_pdf) {
            _map = pdf_new_graft_map(_ctx, _output);
            // Layers keep the visibility the source gives them.
            pdf_obj *layers = pdf_dict_getp(_ctx, pdf_trailer(_ctx, _source_pdf), "Root/OCProperties");
            if (layers) {
                pdf_obj *root = pdf_dict_get(_ctx, pdf_trailer(_ctx, _output), PDF_NAME(Root));
                // Grafted through the same map as the pages, so a layer named in a page's
                // resources and the one listed here become the same output object.
                pdf_dict_put_drop(_ctx, root, PDF_NAME(OCProperties), pdf_graft_mapped_object(_ctx, _map, layers));
            }
        }
    }
    fz_catch(_ctx)
        return failWithCaught(error, _ctx);
    return true;
}

// Maps page bounds, y downwards, into _area at the largest scale that fits both ways, centred. A
// 300 by 400 page in a 600 by 600 area at the origin gets min(2, 1.5) = 1.5, is 450 wide and
// starts at x = 75, y = 0. Small pages are enlarged too. The bounds must not be empty, as their
// size is divided by; both callers check that.
fz_matrix MupdfPageGrafter::fitOnSheet(fz_rect bounds) const
{
    const float width = bounds.x1 - bounds.x0;
    const float height = bounds.y1 - bounds.y0;
    const float area_width = _area.x1 - _area.x0;
    const float area_height = _area.y1 - _area.y0;
    const float scale = fz_min(area_width / width, area_height / height);
    const float left = _area.x0 + (area_width - width * scale) / 2;
    const float top = _area.y0 + (area_height - height * scale) / 2;
    // The order matters: the page's corner goes to the origin first, so that scaling does not move
    // it, and then out to its place.
    fz_matrix m = fz_translate(-bounds.x0, -bounds.y0);
    m = fz_concat(m, fz_scale(scale, scale));
    return fz_concat(m, fz_translate(left, top));
}

// Turns the sheet's downward y into PDF's upward y: on a sheet 842 high, a point 100 below the top
// lands at 742.
fz_matrix MupdfPageGrafter::sheetToPdf() const
{
    return fz_make_matrix(1, 0, 0, -1, 0, _paper.y1 - _paper.y0);
}

// Puts the page on a new sheet as vector content, without drawing it. On failure the sheet is not
// added and the graft map is replaced, so the caller can go on with addRasterPage() and later
// pages.
bool MupdfPageGrafter::addCopiedPage(int index, QString *error)
{
    if (!_source_pdf || !_map)
        return fail(error, QStringLiteral("Only pages of a PDF can be copied"));
    pdf_page *page = nullptr;
    pdf_obj *form_dict = nullptr;
    pdf_obj *form = nullptr;
    pdf_obj *resources = nullptr;
    pdf_obj *sheet = nullptr;
    fz_buffer *form_data = nullptr;
    fz_buffer *content = nullptr;
    // These are set inside the fz_try and dropped in fz_always; without fz_var a longjmp could
    // leave old values in them.
    fz_var(page);
    fz_var(form_dict);
    fz_var(form);
    fz_var(resources);
    fz_var(sheet);
    fz_var(form_data);
    fz_var(content);
    bool copied = true;
    fz_try(_ctx)
    {
        pdf_obj *page_obj = pdf_lookup_page_obj(_ctx, _source_pdf, index);
        fz_rect box;
        fz_matrix page_ctm;
        // box is in the page's own PDF coordinates, while page_ctm leads to MuPDF's upright page
        // space and takes in the page's rotation.
        pdf_page_obj_transform(_ctx, page_obj, &box, &page_ctm);
        const fz_rect bounds = fz_transform_rect(box, page_ctm);
        if (fz_is_empty_rect(bounds))
            fz_throw(_ctx, FZ_ERROR_GENERIC, "the page has no area");
        // The page's own space, as the sheet's PDF space sees it.
        const fz_matrix to_sheet = fz_concat(fz_concat(page_ctm, fitOnSheet(bounds)), sheetToPdf());

        // The page's content as one Form XObject over its visible box: it
        // keeps its graphics state to itself whatever the content does.
        form_dict = pdf_new_dict(_ctx, _output, 6);
        pdf_dict_put(_ctx, form_dict, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(_ctx, form_dict, PDF_NAME(Subtype), PDF_NAME(Form));
        // BBox clips the form to the page's box, so content outside it does not spill onto the
        // sheet's margins.
        pdf_dict_put_rect(_ctx, form_dict, PDF_NAME(BBox), box);
        // Resources may be inherited from a parent in the page tree, so a plain lookup on the page
        // object would miss them.
        pdf_obj *page_resources = pdf_dict_get_inheritable(_ctx, page_obj, PDF_NAME(Resources));
        if (page_resources)
            pdf_dict_put_drop(_ctx, form_dict, PDF_NAME(Resources),
                              pdf_graft_mapped_object(_ctx, _map, page_resources));
        // The transparency group goes along, since blending inside the page depends on it.
        if (pdf_obj *group = pdf_dict_get(_ctx, page_obj, PDF_NAME(Group)))
            pdf_dict_put_drop(_ctx, form_dict, PDF_NAME(Group), pdf_graft_mapped_object(_ctx, _map, group));
        pdf_obj *contents = pdf_dict_get(_ctx, page_obj, PDF_NAME(Contents));
        int compressed = 0;
        // Parts of an array may each have their own filters, so they are decoded and joined into
        // one plain stream.
        if (pdf_is_array(_ctx, contents)) {
            form_data = fz_new_buffer(_ctx, 4096);
            for (int i = 0; i < pdf_array_len(_ctx, contents); ++i)
                appendDecodedPart(_ctx, form_data, pdf_array_get(_ctx, contents, i), i + 1);
        } else if (pdf_is_stream(_ctx, contents)) {
            // One stream goes over as it is stored, filters and all.
            form_data = pdf_load_raw_stream(_ctx, contents);
            // Tells pdf_add_stream() that the bytes are already encoded. Filter and DecodeParms
            // must therefore travel with them, or a reader could not decode the stream.
            compressed = 1;
            if (pdf_obj *filter = pdf_dict_get(_ctx, contents, PDF_NAME(Filter)))
                pdf_dict_put_drop(_ctx, form_dict, PDF_NAME(Filter), pdf_graft_mapped_object(_ctx, _map, filter));
            if (pdf_obj *parms = pdf_dict_get(_ctx, contents, PDF_NAME(DecodeParms)))
                pdf_dict_put_drop(_ctx, form_dict, PDF_NAME(DecodeParms),
                                  pdf_graft_mapped_object(_ctx, _map, parms));
        } else if (!contents) {
            // A page without Contents is a valid blank page and gets an empty form.
            form_data = fz_new_buffer(_ctx, 1);
        } else {
            fz_throw(_ctx, FZ_ERROR_GENERIC, "the page's contents are not a stream");
        }
        form = pdf_add_stream(_ctx, _output, form_data, form_dict, compressed);

        resources = pdf_new_dict(_ctx, _output, 1);
        // Owned by resources and so not dropped on its own; the annotations below add their
        // entries to it.
        pdf_obj *xobjects = pdf_dict_put_dict(_ctx, resources, PDF_NAME(XObject), 4);
        pdf_dict_puts(_ctx, xobjects, "P", form);
        content = fz_new_buffer(_ctx, 256);
        appendDraw(_ctx, content, to_sheet, "P");

        // Annotations draw their appearances over the page.
        if (pdf_array_len(_ctx, pdf_dict_get(_ctx, page_obj, PDF_NAME(Annots))) > 0) {
            // The full page is loaded just for its annotations, so pages without them are spared
            // that.
            page = pdf_load_page(_ctx, _source_pdf, index);
            int number = 0;
            // Two passes, because MuPDF lists form fields apart from other annotations. Fields go
            // last, on top, and are drawn even when _annotations is off.
            for (int widgets = 0; widgets < 2; ++widgets) {
                pdf_annot *annot = widgets ? pdf_first_widget(_ctx, page) : pdf_first_annot(_ctx, page);
                for (; annot; annot = widgets ? pdf_next_widget(_ctx, annot) : pdf_next_annot(_ctx, annot)) {
                    if ((!widgets && !_annotations) || !printsAnnotation(_ctx, annot))
                        continue;
                    char name[32];
                    // number runs on through both passes, so the names A0, A1 and so on stay
                    // unique in xobjects.
                    fz_snprintf(name, sizeof name, "A%d", number++);
                    pdf_dict_puts_drop(_ctx, xobjects, name,
                                       pdf_graft_mapped_object(_ctx, _map, pdf_annot_ap(_ctx, annot)));
                    // The annotation's transform fits its appearance to its rectangle in page
                    // space; to_sheet then takes it the same way as the page itself.
                    appendDraw(_ctx, content, fz_concat(pdf_annot_transform(_ctx, annot), to_sheet), name);
                }
            }
        }

        // Made once resources and content are complete, and the -1 below appends it at the end. An
        // error earlier on thus leaves no half-filled sheet among the output pages.
        sheet = pdf_add_page(_ctx, _output, _paper, 0, resources, content);
        pdf_insert_page(_ctx, _output, -1, sheet);
    }
    fz_always(_ctx)
    {
        pdf_drop_obj(_ctx, sheet);
        fz_drop_buffer(_ctx, content);
        pdf_drop_obj(_ctx, resources);
        pdf_drop_obj(_ctx, form);
        fz_drop_buffer(_ctx, form_data);
        pdf_drop_obj(_ctx, form_dict);
        fz_drop_page(_ctx, reinterpret_cast<fz_page *>(page));
    }
    fz_catch(_ctx)
        copied = failWithCaught(error, _ctx);
    if (!copied) {
        // What the failed copy mapped may be half made: later pages copy
        // their objects afresh (the unused ones are not saved).
        pdf_drop_graft_map(_ctx, _map);
        // Cleared before the new map is made: if that throws, neither the destructor nor a later
        // page meets the dropped one. With no map, the remaining pages fall back to rasters.
        _map = nullptr;
        fz_try(_ctx)
            _map = pdf_new_graft_map(_ctx, _output);
        fz_catch(_ctx)
            _map = nullptr;
    }
    return copied;
}

// Draws the page to an RGB image and places that on a new sheet. Works for any source MuPDF can
// open, as it goes through the general page interface.
bool MupdfPageGrafter::addRasterPage(int index, double dpi, QString *error)
{
    fz_page *page = nullptr;
    fz_pixmap *pixmap = nullptr;
    fz_buffer *pixels = nullptr;
    fz_buffer *content = nullptr;
    pdf_obj *image_dict = nullptr;
    pdf_obj *image = nullptr;
    pdf_obj *resources = nullptr;
    pdf_obj *sheet = nullptr;
    fz_var(page);
    fz_var(pixmap);
    fz_var(pixels);
    fz_var(content);
    fz_var(image_dict);
    fz_var(image);
    fz_var(resources);
    fz_var(sheet);
    bool drawn = true;
    fz_try(_ctx)
    {
        page = fz_load_page(_ctx, _source, index);
        const fz_rect bounds = fz_bound_page(_ctx, page);
        if (fz_is_empty_rect(bounds))
            fz_throw(_ctx, FZ_ERROR_GENERIC, "the page has no area");
        const fz_matrix fit = fitOnSheet(bounds);
        // dpi holds on the paper, not on the page: at 300 dpi and a fit scale of 1.5 each page
        // point gets 1.5 * 300 / 72 = 6.25 pixels.
        const float pixels_per_point = fit.a * float(dpi / 72.0);
        const fz_matrix ctm = fz_concat(fz_translate(-bounds.x0, -bounds.y0),
                                        fz_scale(pixels_per_point, pixels_per_point));
        // The last argument asks for no alpha channel, which gives the three bytes a pixel that
        // row counts on.
        pixmap = _annotations ? fz_new_pixmap_from_page(_ctx, page, ctm, fz_device_rgb(_ctx), 0)
                              : fz_new_pixmap_from_page_contents(_ctx, page, ctm, fz_device_rgb(_ctx), 0);
        const int width = fz_pixmap_width(_ctx, pixmap);
        const int height = fz_pixmap_height(_ctx, pixmap);
        const size_t row = size_t(width) * 3;
        // Compressed now: a book of rasters waits in memory until the save.
        size_t length = 0;
        unsigned char *packed = nullptr;
        // The samples are compressed as one block, so padding at the end of rows would shift the
        // picture.
        if (size_t(fz_pixmap_stride(_ctx, pixmap)) != row)
            fz_throw(_ctx, FZ_ERROR_GENERIC, "unexpected raster layout");
        packed = fz_new_deflated_data(_ctx, &length, fz_pixmap_samples(_ctx, pixmap), row * size_t(height),
                                      FZ_DEFLATE_DEFAULT);
        // The buffer takes over packed, which is why packed is not freed below.
        pixels = fz_new_buffer_from_data(_ctx, packed, length);
        fz_drop_pixmap(_ctx, pixmap);
        // Reset because fz_always drops pixmap again, and this one is already gone.
        pixmap = nullptr;

        image_dict = pdf_new_dict(_ctx, _output, 7);
        pdf_dict_put(_ctx, image_dict, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(_ctx, image_dict, PDF_NAME(Subtype), PDF_NAME(Image));
        pdf_dict_put_int(_ctx, image_dict, PDF_NAME(Width), width);
        pdf_dict_put_int(_ctx, image_dict, PDF_NAME(Height), height);
        pdf_dict_put(_ctx, image_dict, PDF_NAME(ColorSpace), PDF_NAME(DeviceRGB));
        pdf_dict_put_int(_ctx, image_dict, PDF_NAME(BitsPerComponent), 8);
        pdf_dict_put(_ctx, image_dict, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        // The final 1 marks the data as already deflated, matching the Filter entry above.
        image = pdf_add_stream(_ctx, _output, pixels, image_dict, 1);

        resources = pdf_new_dict(_ctx, _output, 1);
        pdf_obj *xobjects = pdf_dict_put_dict(_ctx, resources, PDF_NAME(XObject), 1);
        pdf_dict_puts(_ctx, xobjects, "I", image);
        // The image's unit square onto the page's place on the sheet.
        const fz_rect place = fz_transform_rect(fz_transform_rect(bounds, fit), sheetToPdf());
        content = fz_new_buffer(_ctx, 128);
        // PDF puts an image's top row at y = 1 of the unit square, so positive scales show it
        // upright. place is normalised, and x0, y0 is its lower left corner.
        appendDraw(_ctx, content, fz_make_matrix(place.x1 - place.x0, 0, 0, place.y1 - place.y0, place.x0, place.y0),
                   "I");
        sheet = pdf_add_page(_ctx, _output, _paper, 0, resources, content);
        pdf_insert_page(_ctx, _output, -1, sheet);
    }
    fz_always(_ctx)
    {
        pdf_drop_obj(_ctx, sheet);
        pdf_drop_obj(_ctx, resources);
        pdf_drop_obj(_ctx, image);
        pdf_drop_obj(_ctx, image_dict);
        fz_drop_buffer(_ctx, content);
        fz_drop_buffer(_ctx, pixels);
        fz_drop_pixmap(_ctx, pixmap);
        fz_drop_page(_ctx, page);
    }
    fz_catch(_ctx)
        drawn = failWithCaught(error, _ctx);
    return drawn;
}

// Writes the finished output in one go, after write() has added the last sheet.
bool MupdfPageGrafter::save(const QString &path, QString *error)
{
    // A named variable keeps the bytes alive while MuPDF reads the path, and it stays outside the
    // fz_try.
    const QByteArray encoded_path = QFile::encodeName(path);
    pdf_write_options options = pdf_default_write_options;
    // Also shrinks the streams added plain, such as page contents joined from several parts.
    options.do_compress = 1;
    options.do_compress_images = 1;
    options.do_compress_fonts = 1;
    // Objects of a copy that failed are left out.
    options.do_garbage = 1;
    fz_try(_ctx)
        pdf_save_document(_ctx, _output, encoded_path.constData(), &options);
    fz_catch(_ctx)
        return failWithCaught(error, _ctx);
    return true;
}
