#pragma once

#include <QString>

// Whether a file ends as a whole PDF does: a "startxref" near its end that
// points at a cross-reference table or stream, followed by "%%EOF". A file
// cut short (still being written) does not, and opens only by repair,
// which makes a readable-looking document of its first part.
class PdfFileEnd
{
public:
    // Reads the last TAIL_SIZE bytes and a few at the offset named there.
    static bool isWhole(const QString &path);

    static constexpr qint64 TAIL_SIZE = 2048;
};
