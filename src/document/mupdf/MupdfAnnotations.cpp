// Annotations: reading a page's, creating and deleting them, and writing the
// document with its changes back into a file.
#include "MupdfDocument.h"

#include "MupdfEngine.h"
#include "MupdfFailure.h"
#include "MupdfStrings.h"

#include <QFile>

#include <ctime>
#include <vector>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

// Inside fz_try bodies only plain C values live (see MupdfDocument.cpp);
// what is read there is turned into Qt values afterwards.

using MupdfFailure::fail;
using MupdfFailure::failWithCaught;
using MupdfStrings::textOf;

namespace {

enum pdf_annot_type annotationType(const QString &type)
{
    static const struct
    {
        const char *name;
        enum pdf_annot_type type;
    } known[] = {
        {"Highlight", PDF_ANNOT_HIGHLIGHT}, {"Underline", PDF_ANNOT_UNDERLINE},
        {"StrikeOut", PDF_ANNOT_STRIKE_OUT}, {"Text", PDF_ANNOT_TEXT},
        {"FreeText", PDF_ANNOT_FREE_TEXT}, {"Square", PDF_ANNOT_SQUARE},
        {"Circle", PDF_ANNOT_CIRCLE}, {"Ink", PDF_ANNOT_INK},
    };
    for (const auto &entry : known) {
        if (type == QLatin1String(entry.name))
            return entry.type;
    }
    return PDF_ANNOT_UNKNOWN;
}

bool isTextMarkup(enum pdf_annot_type type)
{
    return type == PDF_ANNOT_HIGHLIGHT || type == PDF_ANNOT_UNDERLINE || type == PDF_ANNOT_STRIKE_OUT;
}

QColor colorOf(fz_context *ctx, pdf_obj *array, pdf_obj *opacity)
{
    const int n = pdf_array_len(ctx, array);
    auto component = [&](int i) { return qBound(0.0, double(pdf_to_real(ctx, pdf_array_get(ctx, array, i))), 1.0); };
    QColor color;
    if (n == 1)
        color = QColor::fromRgbF(component(0), component(0), component(0));
    else if (n == 3)
        color = QColor::fromRgbF(component(0), component(1), component(2));
    else if (n == 4)
        color = QColor::fromCmykF(component(0), component(1), component(2), component(3)).toRgb();
    if (color.isValid() && pdf_is_number(ctx, opacity))
        color.setAlphaF(qBound(0.0, double(pdf_to_real(ctx, opacity)), 1.0));
    return color;
}

// The fill colour a FreeText's default appearance string sets for its
// text ("0 0 1 rg", "0.5 g", "0 0 0 1 k"); invalid when it sets none.
QColor defaultAppearanceColor(const QByteArray &appearance)
{
    const QList<QByteArray> tokens = appearance.simplified().split(' ');
    QColor color;
    auto number = [&](qsizetype i) { return qBound(0.0, tokens.at(i).toDouble(), 1.0); };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i) == "rg" && i >= 3)
            color = QColor::fromRgbF(number(i - 3), number(i - 2), number(i - 1));
        else if (tokens.at(i) == "g" && i >= 1)
            color = QColor::fromRgbF(number(i - 1), number(i - 1), number(i - 1));
        else if (tokens.at(i) == "k" && i >= 4)
            color = QColor::fromCmykF(number(i - 4), number(i - 3), number(i - 2), number(i - 1)).toRgb();
    }
    return color;
}

QList<QList<QPointF>> inkListOf(fz_context *ctx, pdf_obj *list, fz_matrix page_ctm)
{
    QList<QList<QPointF>> strokes;
    int budget = PdfAnnotationLimits::MAX_INK_POINTS;
    for (int s = 0; s < pdf_array_len(ctx, list) && budget > 0; ++s) {
        pdf_obj *stroke = pdf_array_get(ctx, list, s);
        const int points = qMin(pdf_array_len(ctx, stroke) / 2, budget);
        budget -= points;
        QList<QPointF> read;
        read.reserve(points);
        for (int i = 0; i < points; ++i) {
            const fz_point point = fz_transform_point(
                fz_make_point(pdf_to_real(ctx, pdf_array_get(ctx, stroke, 2 * i)),
                              pdf_to_real(ctx, pdf_array_get(ctx, stroke, 2 * i + 1))),
                page_ctm);
            read.append(QPointF(point.x, point.y));
        }
        if (!read.isEmpty())
            strokes.append(std::move(read));
    }
    return strokes;
}

// One annotation from its dictionary, with nothing followed but its own
// entries (no /Popup, no /IRT), so loops through them cannot catch it.
PdfAnnotation describe(fz_context *ctx, pdf_obj *dict, fz_matrix page_ctm)
{
    PdfAnnotation annotation;
    annotation.id = pdf_is_indirect(ctx, dict) ? pdf_to_num(ctx, dict) : 0;
    pdf_obj *subtype = pdf_dict_get(ctx, dict, PDF_NAME(Subtype));
    if (pdf_is_name(ctx, subtype))
        annotation.type = QString::fromLatin1(pdf_to_name(ctx, subtype));
    pdf_obj *rect = pdf_dict_get(ctx, dict, PDF_NAME(Rect));
    if (pdf_array_len(ctx, rect) == 4) {
        const fz_rect shown = fz_transform_rect(pdf_to_rect(ctx, rect), page_ctm);
        annotation.rect = QRectF(QPointF(shown.x0, shown.y0), QPointF(shown.x1, shown.y1)).normalized();
    }
    pdf_obj *opacity = pdf_dict_get(ctx, dict, PDF_NAME(CA));
    annotation.color = colorOf(ctx, pdf_dict_get(ctx, dict, PDF_NAME(C)), opacity);
    if (annotation.type == QLatin1String("FreeText")) {
        // Its colour is the text's, in the default appearance.
        pdf_obj *appearance = pdf_dict_get(ctx, dict, PDF_NAME(DA));
        if (pdf_is_string(ctx, appearance)) {
            size_t length = 0;
            const char *bytes = pdf_to_string(ctx, appearance, &length);
            const QColor text = defaultAppearanceColor(QByteArray(bytes, qsizetype(qMin<size_t>(length, 4096))));
            if (text.isValid()) {
                annotation.color = text;
                if (pdf_is_number(ctx, opacity))
                    annotation.color.setAlphaF(qBound(0.0, double(pdf_to_real(ctx, opacity)), 1.0));
            }
        }
    }
    if (pdf_is_number(ctx, opacity))
        annotation.opacity = qBound(0.0, double(pdf_to_real(ctx, opacity)), 1.0);
    annotation.author = textOf(ctx, pdf_dict_get(ctx, dict, PDF_NAME(T)), PdfNavigationLimits::MAX_TITLE_LENGTH);
    annotation.contents = textOf(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Contents)), PdfAnnotationLimits::MAX_CONTENTS);
    annotation.printable = (pdf_to_int(ctx, pdf_dict_get(ctx, dict, PDF_NAME(F))) & PDF_ANNOT_IS_PRINT) != 0;
    pdf_obj *quads = pdf_dict_get(ctx, dict, PDF_NAME(QuadPoints));
    // Whole quadrilaterals only: an odd count leaves its rest unread.
    const int corners = qMin(pdf_array_len(ctx, quads) / 8 * 4, PdfAnnotationLimits::MAX_QUAD_POINTS);
    annotation.quad_points.reserve(corners);
    for (int i = 0; i < corners; ++i) {
        const fz_point point = fz_transform_point(fz_make_point(pdf_to_real(ctx, pdf_array_get(ctx, quads, 2 * i)),
                                                                pdf_to_real(ctx, pdf_array_get(ctx, quads, 2 * i + 1))),
                                                  page_ctm);
        annotation.quad_points.append(QPointF(point.x, point.y));
    }
    annotation.ink_list = inkListOf(ctx, pdf_dict_get(ctx, dict, PDF_NAME(InkList)), page_ctm);
    return annotation;
}

bool isListed(const PdfAnnotation &annotation)
{
    return annotation.type != QLatin1String("Link") && annotation.type != QLatin1String("Widget")
           && annotation.type != QLatin1String("Popup");
}

QByteArray systemUserName()
{
    for (const char *variable : {"USER", "LOGNAME", "USERNAME"}) {
        const QByteArray name = qgetenv(variable);
        if (!name.isEmpty())
            return name;
    }
#ifdef Q_OS_UNIX
    // A session started without a login (a service, a container).
    if (const passwd *entry = getpwuid(getuid()))
        return QByteArray(entry->pw_name);
#endif
    return QByteArray();
}

// The annotation numbered `id` on `page`, or null. Call inside fz_try.
pdf_annot *findAnnotation(fz_context *ctx, pdf_page *page, int id)
{
    for (pdf_annot *annot = pdf_first_annot(ctx, page); annot; annot = pdf_next_annot(ctx, annot)) {
        if (pdf_to_num(ctx, pdf_annot_obj(ctx, annot)) == id)
            return annot;
    }
    return nullptr;
}

} // namespace

bool MupdfDocument::pageAnnotations(int pageIndex, QList<PdfAnnotation> *annotations, QString *error)
{
    annotations->clear();
    fz_context *ctx = nullptr;
    pdf_document *pdf = nullptr;
    if (!beginPdfCall(&ctx, &pdf, QString(), error) || !checkUsable(ctx, pageIndex, error))
        return false;
    if (!pdf)
        return true;
    pdf_obj *page_obj = nullptr;
    fz_matrix ctm = fz_identity;
    fz_var(page_obj);
    fz_try(ctx)
    {
        page_obj = pdf_lookup_page_obj(ctx, pdf, pageIndex);
        pdf_page_obj_transform(ctx, page_obj, nullptr, &ctm);
    }
    fz_catch(ctx)
        return failWithCaught(error, ctx);
    // The array as the file has it: MuPDF's page loading would build every
    // annotation's appearance first, too slow for ten thousand of them.
    pdf_obj *list = pdf_dict_get(ctx, page_obj, PDF_NAME(Annots));
    const int count = qMin(pdf_array_len(ctx, list), PdfAnnotationLimits::MAX_PAGE_ANNOTATIONS);
    for (int i = 0; i < count; ++i) {
        pdf_obj *dict = pdf_array_get(ctx, list, i);
        if (!pdf_is_dict(ctx, dict))
            continue;
        PdfAnnotation annotation = describe(ctx, dict, ctm);
        if (isListed(annotation))
            annotations->append(std::move(annotation));
    }
    return true;
}

bool MupdfDocument::addAnnotation(int pageIndex, const PdfNewAnnotation &annotation, int *id, QString *error)
{
    fz_context *ctx = nullptr;
    pdf_document *pdf = nullptr;
    if (!beginPdfCall(&ctx, &pdf, QString(), error) || !checkUsable(ctx, pageIndex, error))
        return false;
    if (!pdf)
        return fail(error, QStringLiteral("Only PDF files take annotations"));
    const enum pdf_annot_type type = annotationType(annotation.type);
    if (type == PDF_ANNOT_UNKNOWN)
        return fail(error, QStringLiteral("Unknown kind of annotation: %1").arg(annotation.type));
    if (isTextMarkup(type) && annotation.quads.isEmpty())
        return fail(error, QStringLiteral("No text to mark"));

    // Everything MuPDF is handed is prepared here, outside fz_try.
    // Each kind takes only its own geometry.
    std::vector<fz_quad> quads;
    for (const QRectF &rect : isTextMarkup(type) ? annotation.quads : QList<QRectF>())
        quads.push_back(fz_make_quad(rect.left(), rect.top(), rect.right(), rect.top(), rect.left(), rect.bottom(),
                                     rect.right(), rect.bottom()));
    std::vector<std::vector<fz_point>> strokes;
    for (const QList<QPointF> &stroke : type == PDF_ANNOT_INK ? annotation.strokes : QList<QList<QPointF>>()) {
        std::vector<fz_point> points;
        for (const QPointF &point : stroke)
            points.push_back(fz_make_point(point.x(), point.y()));
        if (!points.empty())
            strokes.push_back(std::move(points));
    }
    const QRectF box = type == PDF_ANNOT_TEXT ? QRectF(annotation.rect.topLeft(), QSizeF(20, 20)) : annotation.rect;
    const fz_rect rect = fz_make_rect(box.left(), box.top(), box.right(), box.bottom());
    const QColor rgb = annotation.color.isValid() ? annotation.color.toRgb() : QColor(255, 255, 0);
    const float color[3] = {float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF())};
    const float opacity = float(qBound(0.0, annotation.opacity, 1.0));
    const QByteArray contents = annotation.contents.left(PdfAnnotationLimits::MAX_CONTENTS).toUtf8();
    const QByteArray author = annotation.author.isEmpty() ? systemUserName() : annotation.author.toUtf8();
    const bool has_box = !isTextMarkup(type) && type != PDF_ANNOT_INK;

    pdf_page *page = nullptr;
    pdf_annot *created = nullptr;
    int number = 0;
    fz_var(page);
    fz_var(created);
    fz_var(number);
    fz_try(ctx)
    {
        settleBeforeChange(ctx, pdf);
        page = pdf_load_page(ctx, pdf, pageIndex);
        // When MuPDF 1.21 fails to create an annotation it drops one it never
        // made, writing through a stray pointer: what it fails on (a page
        // with no object, or an /Annots that is no array) is refused first.
        pdf_obj *listed = pdf_dict_get(ctx, page->obj, PDF_NAME(Annots));
        if (!pdf_is_dict(ctx, page->obj) || (listed && !pdf_is_array(ctx, listed)))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the page's list of annotations is damaged");
        created = pdf_create_annot(ctx, page, type);
        if (has_box)
            pdf_set_annot_rect(ctx, created, rect);
        for (const fz_quad &quad : quads)
            pdf_add_annot_quad_point(ctx, created, quad);
        for (auto &stroke : strokes)
            pdf_add_annot_ink_list(ctx, created, int(stroke.size()), stroke.data());
        if (type == PDF_ANNOT_FREE_TEXT)
            pdf_set_annot_default_appearance(ctx, created, "Helv", 12, 3, color);
        else
            pdf_set_annot_color(ctx, created, 3, color);
        pdf_set_annot_opacity(ctx, created, opacity);
        if (!contents.isEmpty())
            pdf_set_annot_contents(ctx, created, contents.constData());
        if (!author.isEmpty())
            pdf_set_annot_author(ctx, created, author.constData());
        pdf_set_annot_modification_date(ctx, created, int64_t(time(nullptr)));
        pdf_set_annot_flags(ctx, created, PDF_ANNOT_IS_PRINT);
        pdf_update_annot(ctx, created);
        number = pdf_to_num(ctx, pdf_annot_obj(ctx, created));
    }
    fz_always(ctx)
    {
        pdf_drop_annot(ctx, created);
        fz_drop_page(ctx, reinterpret_cast<fz_page *>(page));
    }
    fz_catch(ctx)
        return failWithCaught(error, ctx);
    if (id)
        *id = number;
    noteAnnotationsChanged(ctx);
    return true;
}

bool MupdfDocument::deleteAnnotation(int pageIndex, int id, QString *error)
{
    fz_context *ctx = nullptr;
    pdf_document *pdf = nullptr;
    if (!beginPdfCall(&ctx, &pdf, QString(), error) || !checkUsable(ctx, pageIndex, error))
        return false;
    if (!pdf || id <= 0)
        return fail(error, QStringLiteral("No such annotation on the page"));
    pdf_page *page = nullptr;
    int found = 0;
    fz_var(page);
    fz_var(found);
    fz_try(ctx)
    {
        settleBeforeChange(ctx, pdf);
        page = pdf_load_page(ctx, pdf, pageIndex);
        if (pdf_annot *annot = findAnnotation(ctx, page, id)) {
            pdf_delete_annot(ctx, page, annot);
            found = 1;
        }
    }
    fz_always(ctx)
        fz_drop_page(ctx, reinterpret_cast<fz_page *>(page));
    fz_catch(ctx)
        return failWithCaught(error, ctx);
    if (!found)
        return fail(error, QStringLiteral("No such annotation on the page"));
    noteAnnotationsChanged(ctx);
    return true;
}

// MuPDF rebuilds the cross-reference table of a damaged file the first
// time it meets an object it cannot find, and a rebuild forgets what was
// changed in memory: met only while saving, it would drop the changes from
// the saved file. So before the first change every object is read once,
// and a rebuild, if the file needs one, happens while nothing is changed
// yet. Call inside fz_try.
void MupdfDocument::settleBeforeChange(fz_context *ctx, pdf_document *pdf)
{
    if (pdf_was_repaired(ctx, pdf) || pdf_has_unsaved_changes(ctx, pdf))
        return;
    const int count = pdf_count_objects(ctx, pdf);
    for (int number = 1; number < count && !pdf_was_repaired(ctx, pdf); ++number) {
        fz_try(ctx)
            pdf_drop_obj(ctx, pdf_load_object(ctx, pdf, number));
        fz_catch(ctx)
        {
            // Free or broken: read as null, as every reader here does.
        }
    }
}

bool MupdfDocument::changeAnnotation(int pageIndex, int id, const PdfAnnotation &changed, QString *error)
{
    fz_context *ctx = nullptr;
    pdf_document *pdf = nullptr;
    if (!beginPdfCall(&ctx, &pdf, QString(), error) || !checkUsable(ctx, pageIndex, error))
        return false;
    if (!pdf || id <= 0)
        return fail(error, QStringLiteral("No such annotation on the page"));

    // Prepared outside fz_try, as for a new one.
    const QRectF box = changed.rect.normalized();
    const fz_rect rect = fz_make_rect(box.left(), box.top(), box.right(), box.bottom());
    std::vector<fz_quad> quads;
    for (qsizetype i = 0; i + 3 < changed.quad_points.size(); i += 4) {
        auto corner = [&](qsizetype k) {
            return fz_make_point(changed.quad_points.at(i + k).x(), changed.quad_points.at(i + k).y());
        };
        quads.push_back(fz_quad{corner(0), corner(1), corner(2), corner(3)});
    }
    std::vector<int> stroke_sizes;
    std::vector<fz_point> stroke_points;
    for (const QList<QPointF> &stroke : changed.ink_list) {
        if (stroke.isEmpty())
            continue;
        stroke_sizes.push_back(int(stroke.size()));
        for (const QPointF &point : stroke)
            stroke_points.push_back(fz_make_point(point.x(), point.y()));
    }
    const bool has_color = changed.color.isValid();
    const QColor rgb = has_color ? changed.color.toRgb() : QColor();
    const float color[3] = {float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF())};
    const float opacity = float(qBound(0.0, changed.opacity, 1.0));
    const QByteArray contents = changed.contents.left(PdfAnnotationLimits::MAX_CONTENTS).toUtf8();

    pdf_page *page = nullptr;
    int found = 0;
    fz_var(page);
    fz_var(found);
    fz_try(ctx)
    {
        settleBeforeChange(ctx, pdf);
        page = pdf_load_page(ctx, pdf, pageIndex);
        pdf_annot *annot = findAnnotation(ctx, page, id);
        if (annot) {
            found = 1;
            const enum pdf_annot_type type = pdf_annot_type(ctx, annot);
            if (isTextMarkup(type)) {
                if (!quads.empty())
                    pdf_set_annot_quad_points(ctx, annot, int(quads.size()), quads.data());
            } else if (type == PDF_ANNOT_INK) {
                if (!stroke_sizes.empty())
                    pdf_set_annot_ink_list(ctx, annot, int(stroke_sizes.size()), stroke_sizes.data(),
                                           stroke_points.data());
            } else if (!fz_is_empty_rect(rect)) {
                pdf_set_annot_rect(ctx, annot, rect);
            }
            if (has_color && type == PDF_ANNOT_FREE_TEXT) {
                const char *font = nullptr;
                float size = 12;
                int n = 0;
                float old_color[4];
                pdf_annot_default_appearance(ctx, annot, &font, &size, &n, old_color);
                pdf_set_annot_default_appearance(ctx, annot, font ? font : "Helv", size > 0 ? size : 12, 3, color);
            } else if (has_color) {
                pdf_set_annot_color(ctx, annot, 3, color);
            }
            pdf_set_annot_opacity(ctx, annot, opacity);
            pdf_set_annot_contents(ctx, annot, contents.constData());
            pdf_set_annot_modification_date(ctx, annot, int64_t(time(nullptr)));
            pdf_update_annot(ctx, annot);
        }
    }
    fz_always(ctx)
        fz_drop_page(ctx, reinterpret_cast<fz_page *>(page));
    fz_catch(ctx)
        return failWithCaught(error, ctx);
    if (!found)
        return fail(error, QStringLiteral("No such annotation on the page"));
    noteAnnotationsChanged(ctx);
    return true;
}

// A page interpreted ahead holds the old annotations. (The objects the
// change made stay: keepWithinBudget lets nothing go while the document
// has unsaved changes.)
void MupdfDocument::noteAnnotationsChanged(fz_context *ctx)
{
    dropPageReadAhead(ctx);
}

namespace {

pdf_write_options writeOptions(fz_context *ctx, pdf_document *pdf, const PdfSaveOptions &options)
{
    pdf_write_options write = pdf_default_write_options;
    // A file MuPDF had to repair has no table to add to: written anew.
    if (options.incremental && !options.decrypt && pdf_can_be_saved_incrementally(ctx, pdf)) {
        write.do_incremental = 1;
    } else {
        write.do_garbage = 3;
        write.do_compress = 1;
        // Written without blanks, an empty name followed by another name
        // runs into it ("//null") and the object no longer reads back.
        write.do_pretty = 1;
    }
    // Otherwise the encryption stays as the file had it (PDF_ENCRYPT_KEEP).
    if (options.decrypt)
        write.do_encrypt = PDF_ENCRYPT_NONE;
    return write;
}

// A damaged file can name an /Encrypt that MuPDF did not read (nothing is
// decrypted): kept, it would point at some other object of the written
// file, which MuPDF then refuses to open. Call inside fz_try.
void dropUnreadEncryption(fz_context *ctx, pdf_document *pdf)
{
    pdf_obj *trailer = pdf_trailer(ctx, pdf);
    if (!pdf->crypt && pdf_dict_get(ctx, trailer, PDF_NAME(Encrypt)))
        pdf_dict_del(ctx, trailer, PDF_NAME(Encrypt));
}

} // namespace

bool MupdfDocument::saveToMemory(const PdfSaveOptions &options, QByteArray *contents, QString *error)
{
    fz_context *ctx = nullptr;
    pdf_document *pdf = nullptr;
    if (!beginPdfCall(&ctx, &pdf, QStringLiteral("Only PDF files can be saved"), error))
        return false;
    fz_buffer *buffer = nullptr;
    fz_output *out = nullptr;
    fz_var(buffer);
    fz_var(out);
    // MuPDF adds to a file it can read back only: in memory it writes whole.
    PdfSaveOptions whole = options;
    whole.incremental = false;
    fz_try(ctx)
    {
        dropUnreadEncryption(ctx, pdf);
        const pdf_write_options write = writeOptions(ctx, pdf, whole);
        buffer = fz_new_buffer(ctx, 64 * 1024);
        out = fz_new_output_with_buffer(ctx, buffer);
        pdf_write_document(ctx, pdf, out, &write);
        fz_close_output(ctx, out);
    }
    fz_always(ctx)
        fz_drop_output(ctx, out);
    fz_catch(ctx)
    {
        fz_drop_buffer(ctx, buffer);
        return failWithCaught(error, ctx);
    }
    unsigned char *data = nullptr;
    const size_t length = fz_buffer_storage(ctx, buffer, &data);
    *contents = QByteArray(reinterpret_cast<const char *>(data), qsizetype(length));
    fz_drop_buffer(ctx, buffer);
    return true;
}

bool MupdfDocument::saveTo(const QString &path, const PdfSaveOptions &options, QString *error)
{
    fz_context *ctx = nullptr;
    pdf_document *pdf = nullptr;
    if (!beginPdfCall(&ctx, &pdf, QStringLiteral("Only PDF files can be saved"), error))
        return false;
    const QByteArray encoded = QFile::encodeName(path);
    fz_output *out = nullptr;
    fz_var(out);
    fz_try(ctx)
    {
        dropUnreadEncryption(ctx, pdf);
        const pdf_write_options write = writeOptions(ctx, pdf, options);
        out = fz_new_output_with_path(ctx, encoded.constData(), 0);
        pdf_write_document(ctx, pdf, out, &write);
        fz_close_output(ctx, out);
    }
    fz_always(ctx)
        fz_drop_output(ctx, out);
    fz_catch(ctx)
        return failWithCaught(error, ctx);
    return true;
}
