#pragma once

#include <QString>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace MupdfStrings {

// A text string of the file, cut to `limit` UTF-16 units. Reads the bytes
// itself: a string that is no valid text never throws.
inline QString textOf(fz_context *ctx, pdf_obj *obj, int limit)
{
    if (!pdf_is_string(ctx, obj))
        return QString();
    size_t length = 0;
    const char *bytes = pdf_to_string(ctx, obj, &length);
    QString text;
    if (length >= 2 && uchar(bytes[0]) == 0xfe && uchar(bytes[1]) == 0xff) {
        const size_t units = qMin<size_t>((length - 2) / 2, size_t(limit));
        text.reserve(qsizetype(units));
        for (size_t i = 0; i < units; ++i)
            text.append(QChar(ushort(uchar(bytes[2 + 2 * i]) << 8 | uchar(bytes[3 + 2 * i]))));
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    } else if (length >= 3 && uchar(bytes[0]) == 0xef && uchar(bytes[1]) == 0xbb && uchar(bytes[2]) == 0xbf) {
        text = QString::fromUtf8(bytes + 3, qsizetype(qMin<size_t>(length - 3, size_t(limit) * 3))).left(limit);
    } else {
        // PDFDocEncoding is Latin-1 for everything an author writes.
        text = QString::fromLatin1(bytes, qsizetype(qMin<size_t>(length, size_t(limit))));
    }
    return text;
}

} // namespace MupdfStrings
