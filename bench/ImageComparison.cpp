/*
 * Compares two sets of page images pixel by pixel and sums up how far they differ. Files are
 * paired by name and page number. Pages whose images cannot be paired in size are counted but
 * leave the pixel figures untouched.
 */
#include "ImageComparison.h"

#include <QDir>
#include <QImage>

#include <cstdlib>

namespace {
QString pageFile(const QString &dir, const QString &base, const QString &who, int page)
{
    // Page 7 of "text-100" from mutool is "text-100-mutool-0007.png". Whoever writes the images
    // must use the same pattern.
    return QDir(dir).filePath(QStringLiteral("%1-%2-%3.png").arg(base, who).arg(page, 4, 10, QLatin1Char('0')));
}
} // namespace

ImageDifference ImageComparison::compareFolder(const QString &dir, const QString &base, int pages)
{
    ImageDifference result;
    qint64 differing = 0, total = 0;
    for (int page = 1; page <= pages; ++page) {
        // Converting both sides to RGB888 gives three bytes per pixel whatever format the PNG had,
        // which the indexing below relies on.
        const QImage reader = QImage(pageFile(dir, base, QStringLiteral("reader"), page)).convertToFormat(QImage::Format_RGB888);
        const QImage mutool = QImage(pageFile(dir, base, QStringLiteral("mutool"), page)).convertToFormat(QImage::Format_RGB888);
        ++result.pages_compared;
        // A file that cannot be read gives a null image, so a page missing on either side also
        // lands here.
        if (reader.isNull() || reader.size() != mutool.size()) {
            ++result.size_mismatches;
            continue;
        }
        for (int y = 0; y < reader.height(); ++y) {
            // Pointers are fetched for each row because QImage pads its rows, so they do not
            // simply follow each other at width * 3 bytes.
            const uchar *a = reader.constScanLine(y), *b = mutool.constScanLine(y);
            for (int x = 0; x < reader.width(); ++x) {
                int worst = 0;
                for (int channel = 0; channel < 3; ++channel)
                    worst = std::max(worst, std::abs(int(a[x * 3 + channel]) - int(b[x * 3 + channel])));
                result.max_channel_diff = std::max(result.max_channel_diff, worst);
                // A pixel counts once, by its worst channel: (10, 20, 30) against (12, 20, 33)
                // differs by 3 and counts, while a difference of 2 does not.
                differing += worst > 2;
            }
        }
        total += qint64(reader.width()) * reader.height();
    }
    // This is a fraction from 0 to 1 of the compared pixels, and 0 when no page could be compared.
    result.differing_pixels = total > 0 ? double(differing) / total : 0;
    return result;
}
