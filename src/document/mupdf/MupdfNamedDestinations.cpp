// Named destinations: /Dests of the catalogue (PDF 1.1) and the /Dests name
// tree of /Names, walked here rather than by MuPDF so that a tree that
// loops or runs deep ends the walk instead of the program.
#include "MupdfDocument.h"

#include "MupdfEngine.h"
#include "MupdfFailure.h"

#include <QSet>
#include <QStringDecoder>

using MupdfFailure::fail;

namespace {

constexpr int MAX_NAME_TREE_ENTRIES = 1000000;

// A name tree key as text: UTF-16 with its mark, UTF-8, or else Latin-1
// (close enough to PDFDocEncoding for the names people type).
QString keyText(fz_context *ctx, pdf_obj *key)
{
    if (pdf_is_name(ctx, key))
        return QString::fromUtf8(pdf_to_name(ctx, key));
    size_t length = 0;
    const char *bytes = pdf_to_string(ctx, key, &length);
    const QByteArray raw = QByteArray::fromRawData(bytes, qsizetype(length));
    if (raw.startsWith("\xfe\xff")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder(raw.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(raw.startsWith("\xef\xbb\xbf") ? raw.mid(3) : raw);
    return utf8.hasError() ? QString::fromLatin1(raw) : text;
}

// Only accessors that read a broken object as null are used (none throws).
struct TreeWalk
{
    const QString &needle;
    QSet<int> seen;
    int budget = MAX_NAME_TREE_ENTRIES;
    bool looped = false;
};

pdf_obj *lookupInTree(fz_context *ctx, pdf_obj *node, int depth, TreeWalk *walk)
{
    if (!pdf_is_dict(ctx, node) || depth > PdfDetailLimits::MAX_NAME_TREE_DEPTH || walk->budget <= 0)
        return nullptr;
    const int number = pdf_to_num(ctx, node);
    if (number > 0) {
        if (walk->seen.contains(number)) {
            walk->looped = true;
            return nullptr;
        }
        walk->seen.insert(number);
    }
    pdf_obj *names = pdf_dict_get(ctx, node, PDF_NAME(Names));
    const int name_count = pdf_array_len(ctx, names);
    for (int i = 0; i + 1 < name_count && walk->budget > 0; i += 2, --walk->budget) {
        if (keyText(ctx, pdf_array_get(ctx, names, i)) == walk->needle)
            return pdf_array_get(ctx, names, i + 1);
    }
    pdf_obj *kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    const int kid_count = pdf_array_len(ctx, kids);
    for (int i = 0; i < kid_count && walk->budget > 0; ++i, --walk->budget) {
        if (pdf_obj *found = lookupInTree(ctx, pdf_array_get(ctx, kids, i), depth + 1, walk))
            return found;
    }
    return nullptr;
}

pdf_obj *lookupInDictionary(fz_context *ctx, pdf_obj *dests, const QString &needle)
{
    const int count = pdf_dict_len(ctx, dests);
    for (int i = 0; i < count; ++i) {
        if (keyText(ctx, pdf_dict_get_key(ctx, dests, i)) == needle)
            return pdf_dict_get_val(ctx, dests, i);
    }
    return nullptr;
}

} // namespace

bool MupdfDocument::namedDestination(const QString &name, int *page, QPointF *position, bool *has_position,
                                     QString *error)
{
    *page = 0;
    *has_position = false;
    if (name.isEmpty() || name.size() > PdfDetailLimits::MAX_DESTINATION_NAME)
        return fail(error, QStringLiteral("No such destination"));
    fz_context *ctx = nullptr;
    pdf_document *pdf = nullptr;
    if (!beginPdfCall(&ctx, &pdf, QStringLiteral("Not a PDF document"), error))
        return false;

    pdf_obj *root = pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root));
    pdf_obj *target = lookupInDictionary(ctx, pdf_dict_get(ctx, root, PDF_NAME(Dests)), name);
    TreeWalk walk{name, {}};
    if (!target)
        target = lookupInTree(ctx, pdf_dict_getp(ctx, root, "Names/Dests"), 0, &walk);
    // A destination may be given as a dictionary holding it under /D.
    if (pdf_is_dict(ctx, target))
        target = pdf_dict_get(ctx, target, PDF_NAME(D));
    if (!pdf_is_array(ctx, target))
        return fail(error, walk.looped ? QStringLiteral("No such destination (the destination tree loops)")
                                       : QStringLiteral("No such destination"));

    int count = 0;
    if (!pageCount(&count, error))
        return false;
    char *uri = nullptr;
    fz_var(uri);
    fz_try(ctx)
    {
        // MuPDF reads a page object outside the page tree as the first page.
        pdf_obj *target_page = pdf_array_get(ctx, target, 0);
        if (!pdf_is_indirect(ctx, target_page) || pdf_lookup_page_number(ctx, pdf, target_page) >= 0)
            uri = pdf_parse_link_dest(ctx, pdf, target);
    }
    fz_catch(ctx)
        return fail(error, QString::fromUtf8(fz_caught_message(ctx)));
    *page = uri ? resolveTarget(ctx, uri, count, nullptr, position, has_position) : 0;
    fz_free(ctx, uri);
    return true;
}
