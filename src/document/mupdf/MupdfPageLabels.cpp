// Page labels: the /PageLabels number tree of the catalogue, walked here
// (MuPDF 1.21 has no call for it) with a bound on its depth and size and a
// guard against loops, so that a hostile tree ends the walk, not the program.
#include "MupdfDocument.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <string_view>

namespace {

// A text string: UTF-16 with its mark, else PDFDocEncoding read as Latin-1.
QString textOf(fz_context *ctx, pdf_obj *string)
{
    size_t length = 0;
    const char *bytes = pdf_to_string(ctx, string, &length);
    const size_t kept = std::min<size_t>(length, 4 * PdfPageLabelLimits::MAX_PREFIX);
    const QByteArray raw = QByteArray::fromRawData(bytes, qsizetype(kept));
    QString text;
    if (raw.startsWith("\xfe\xff")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        text = decoder(raw.mid(2));
    } else {
        text = QString::fromLatin1(raw);
    }
    text.truncate(PdfPageLabelLimits::MAX_PREFIX);
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

PdfPageLabelRange rangeFrom(fz_context *ctx, int first_page_index, pdf_obj *label)
{
    PdfPageLabelRange range;
    range.first_page_index = first_page_index;
    const char *style = pdf_to_name(ctx, pdf_dict_get(ctx, label, PDF_NAME(S)));
    const std::string_view name = style ? style : "";
    if (name.size() == 1 && std::string_view("DRrAa").find(name[0]) != std::string_view::npos)
        range.style = name[0];
    range.prefix = textOf(ctx, pdf_dict_get(ctx, label, PDF_NAME(P)));
    pdf_obj *start = pdf_dict_gets(ctx, label, "St");
    // Only a positive whole start counts; anything else starts at 1.
    if (pdf_is_int(ctx, start)) {
        const int value = pdf_to_int(ctx, start);
        range.start = value >= 1 && value <= PdfPageLabelLimits::MAX_START ? value : 1;
    }
    return range;
}

// Only accessors that read a broken object as null are used (none throws).
struct LabelWalk
{
    QSet<int> seen;
    QList<PdfPageLabelRange> ranges;
    int page_count = 0;
    int budget = 4 * PdfPageLabelLimits::MAX_RANGES;
};

void walk(fz_context *ctx, pdf_obj *node, int depth, LabelWalk *state)
{
    if (!pdf_is_dict(ctx, node) || depth > PdfPageLabelLimits::MAX_TREE_DEPTH || state->budget <= 0)
        return;
    const int number = pdf_to_num(ctx, node);
    if (number > 0) {
        if (state->seen.contains(number))
            return;
        state->seen.insert(number);
    }
    pdf_obj *nums = pdf_dict_get(ctx, node, PDF_NAME(Nums));
    const int count = pdf_array_len(ctx, nums);
    for (int i = 0; i + 1 < count && state->budget > 0; i += 2, --state->budget) {
        pdf_obj *key = pdf_array_get(ctx, nums, i);
        pdf_obj *label = pdf_array_get(ctx, nums, i + 1);
        if (!pdf_is_int(ctx, key) || !pdf_is_dict(ctx, label))
            continue;
        const int index = pdf_to_int(ctx, key);
        if (index < 0 || index >= state->page_count || state->ranges.size() >= PdfPageLabelLimits::MAX_RANGES)
            continue;
        state->ranges.append(rangeFrom(ctx, index, label));
    }
    pdf_obj *kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    const int kid_count = pdf_array_len(ctx, kids);
    for (int i = 0; i < kid_count && state->budget > 0; ++i, --state->budget)
        walk(ctx, pdf_array_get(ctx, kids, i), depth + 1, state);
}

} // namespace

bool MupdfDocument::pageLabels(QList<PdfPageLabelRange> *ranges, QString *error)
{
    ranges->clear();
    fz_context *ctx = nullptr;
    pdf_document *pdf = nullptr;
    if (!beginPdfCall(&ctx, &pdf, QString(), error))
        return false;
    if (!pdf)
        return true; // not a PDF: no labels
    LabelWalk state;
    if (!pageCount(&state.page_count, error))
        return false;
    pdf_obj *root = pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root));
    walk(ctx, pdf_dict_gets(ctx, root, "PageLabels"), 0, &state);
    // In page order; of two ranges starting on the same page the first read counts.
    std::stable_sort(state.ranges.begin(), state.ranges.end(),
                     [](const PdfPageLabelRange &a, const PdfPageLabelRange &b) {
                         return a.first_page_index < b.first_page_index;
                     });
    state.ranges.erase(std::unique(state.ranges.begin(), state.ranges.end(),
                                   [](const PdfPageLabelRange &a, const PdfPageLabelRange &b) {
                                       return a.first_page_index == b.first_page_index;
                                   }),
                       state.ranges.end());
    *ranges = state.ranges;
    return true;
}
