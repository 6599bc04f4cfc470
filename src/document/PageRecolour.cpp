/*
 * Recolours a page image in place by inverting its lightness, by mapping each channel between ink
 * and paper, or by both. apply() turns the colours into one Mapping, picks the span function built
 * for that mapping and pixel size, and runs it over the parts of each row outside the kept
 * rectangles. recolour() sends a single pixel down the same path, so one colour comes out just as
 * it does on a page. The span functions know only RGB888 and the 32-bit formats without
 * premultiplied alpha; other images are converted first, so the caller's image can change format.
 */
#include "PageRecolour.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The inversion comes before the lookup, and mappingFor() fills the table for that order. `lut` is
// indexed by channel (red, green, blue) and value, and stays all zero unless `table` is set.
struct Mapping
{
    bool invert = false; // lightness inverted first
    bool table = false;  // then each channel looked up
    uchar lut[3][256] = {};
};

int luminance(QRgb colour)
{
    // The weights add up to 1000 and the sum is not scaled back, as it is only compared with
    // another luminance.
    return qRed(colour) * 299 + qGreen(colour) * 587 + qBlue(colour) * 114;
}

Mapping mappingFor(const PageColours &colours)
{
    Mapping mapping;
    if (colours.mode == PageColours::Mode::Dark) {
        mapping.invert = true;
        return mapping;
    }
    if (colours.mode == PageColours::Mode::Normal)
        return mapping;
    mapping.table = true;
    // Paper darker than ink means light and dark change places. Inverting the lightness does that
    // with the hue kept; a falling table alone would flip each channel by itself and push red
    // towards cyan.
    mapping.invert = luminance(colours.paper) < luminance(colours.ink);
    // What 0 and 255 become once inverted or not: 255 is white before and
    // black after an inversion, and white goes to the paper either way.
    const QRgb at_zero = mapping.invert ? colours.paper : colours.ink;
    const QRgb at_full = mapping.invert ? colours.ink : colours.paper;
    const int from[3] = {qRed(at_zero), qGreen(at_zero), qBlue(at_zero)};
    const int to[3] = {qRed(at_full), qGreen(at_full), qBlue(at_full)};
    for (int channel = 0; channel < 3; ++channel) {
        // A straight line from the colour at 0 to the colour at 255. Sepia red runs from 91 (ink)
        // to 244 (paper), so 128 becomes 91 + 153 * 128 / 255, rounded to 168.
        for (int value = 0; value < 256; ++value)
            mapping.lut[channel][value] =
                uchar(std::lround(from[channel] + (to[channel] - from[channel]) * value / 255.0));
    }
    return mapping;
}

// Both choices are template parameters, so they are settled at compile time and cost nothing per
// pixel.
template<bool Invert, bool Table>
inline void mapChannels(const Mapping &mapping, int &r, int &g, int &b)
{
    if constexpr (Invert) {
        // c + 255 - (max + min) stays within 0..255 for every channel.
        const int shift = 255 - std::max({r, g, b}) - std::min({r, g, b});
        r += shift;
        g += shift;
        b += shift;
    }
    if constexpr (Table) {
        r = mapping.lut[0][r];
        g = mapping.lut[1][g];
        b = mapping.lut[2][b];
    }
}

template<bool Invert, bool Table>
inline void mapPixel888(const Mapping &mapping, uchar *pixel)
{
    int r = pixel[0], g = pixel[1], b = pixel[2];
    if constexpr (Invert && !Table) {
        // Grey (the edges of black text): lightness inverted is 255 - c.
        if (r == g && g == b) {
            pixel[0] = pixel[1] = pixel[2] = uchar(255 - r);
            return;
        }
    }
    mapChannels<Invert, Table>(mapping, r, g, b);
    pixel[0] = uchar(r);
    pixel[1] = uchar(g);
    pixel[2] = uchar(b);
}

// Eight pixels of one colour, as three 64-bit words.
struct Run
{
    // 24 bytes is the shortest length that holds both whole 3-byte pixels and whole 64-bit words.
    quint64 words[3];
};

template<bool Invert, bool Table>
Run runOf(const Mapping &mapping, uchar value)
{
    uchar pixels[24];
    std::memset(pixels, value, sizeof pixels);
    // Built by the same function that maps single pixels, so a run written at once cannot differ
    // from pixels mapped one by one.
    for (int i = 0; i < 8; ++i)
        mapPixel888<Invert, Table>(mapping, pixels + 3 * i);
    Run run;
    std::memcpy(run.words, pixels, sizeof pixels);
    return run;
}

// Most of a page is paper and most of the rest ink: eight white or eight
// black pixels in a row are written at once, the rest one by one.
template<bool Invert, bool Table>
void mapRgb888(const Mapping &mapping, uchar *pixel, int count)
{
    const Run white = runOf<Invert, Table>(mapping, 0xff);
    const Run black = runOf<Invert, Table>(mapping, 0x00);
    uchar *const end = pixel + 3 * count;
    for (; end - pixel >= 24; pixel += 24) {
        quint64 words[3];
        // Copied rather than read through a quint64 pointer, because a span can start at any
        // multiple of three bytes and need not be aligned for one.
        std::memcpy(words, pixel, sizeof words);
        // The AND is all ones only when all 24 bytes are 0xff, and the OR below is zero only when
        // all are 0.
        if ((words[0] & words[1] & words[2]) == ~quint64(0)) {
            std::memcpy(pixel, white.words, sizeof words);
        } else if ((words[0] | words[1] | words[2]) == 0) {
            std::memcpy(pixel, black.words, sizeof words);
        } else {
            for (int i = 0; i < 24; i += 3)
                mapPixel888<Invert, Table>(mapping, pixel + i);
        }
    }
    // At most seven pixels are left over; an empty span passes through both loops untouched.
    for (; pixel < end; pixel += 3)
        mapPixel888<Invert, Table>(mapping, pixel);
}

template<bool Invert, bool Table>
void mapRgb32(const Mapping &mapping, uchar *bytes, int count)
{
    // Scan lines are 32-bit aligned and spans start at whole pixels, so the cast is aligned.
    auto *pixel = reinterpret_cast<QRgb *>(bytes);
    for (QRgb *end = pixel + count; pixel < end; ++pixel) {
        int r = qRed(*pixel), g = qGreen(*pixel), b = qBlue(*pixel);
        mapChannels<Invert, Table>(mapping, r, g, b);
        *pixel = qRgba(r, g, b, qAlpha(*pixel));
    }
}

using SpanMapper = void (*)(const Mapping &, uchar *, int);

template<bool Invert, bool Table>
SpanMapper mapperOf(bool three_bytes)
{
    return three_bytes ? &mapRgb888<Invert, Table> : &mapRgb32<Invert, Table>;
}

SpanMapper mapperFor(const Mapping &mapping, bool three_bytes)
{
    // The version that neither inverts nor looks up is not reached from apply(), which returns
    // early for Normal.
    if (mapping.invert)
        return mapping.table ? mapperOf<true, true>(three_bytes) : mapperOf<true, false>(three_bytes);
    return mapping.table ? mapperOf<false, true>(three_bytes) : mapperOf<false, false>(three_bytes);
}

// The kept rectangles inside the image; too many become their union.
std::vector<QRect> keptInside(const QList<QRect> &kept, const QRect &bounds)
{
    std::vector<QRect> inside;
    for (const QRect &rect : kept) {
        // Clipping keeps the spans in apply() within the row; a rectangle reaching outside the
        // image would otherwise make it write past the pixels.
        const QRect clipped = rect.intersected(bounds);
        if (!clipped.isEmpty())
            inside.push_back(clipped);
    }
    // The union bounds the work per row, at the price of leaving whatever lies between the
    // pictures in its original colours.
    if (inside.size() > size_t(PageRecolour::MAX_KEPT_AREAS)) {
        QRect all;
        for (const QRect &rect : inside)
            all |= rect;
        inside = {all};
    }
    return inside;
}

// The columns of the kept rectangles that cover row band [top, bottom],
// sorted and merged, as [left, right) pairs.
std::vector<std::pair<int, int>> keptColumns(const std::vector<QRect> &kept, int top)
{
    std::vector<std::pair<int, int>> columns;
    for (const QRect &rect : kept) {
        // Checking the band's top row is enough, since apply() starts a new band wherever a
        // rectangle begins or ends. QRect's right and bottom are inclusive, hence the + 1 for the
        // open end.
        if (rect.top() <= top && rect.bottom() >= top)
            columns.emplace_back(rect.left(), rect.right() + 1);
    }
    std::sort(columns.begin(), columns.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto &column : columns) {
        // Overlapping or touching columns become one: [10, 40) and [30, 60) give [10, 60). apply()
        // needs them apart and in ascending order, or the length left - x could turn negative.
        if (!merged.empty() && column.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, column.second);
        else
            merged.push_back(column);
    }
    return merged;
}

} // namespace

QRgb PageRecolour::recolour(QRgb pixel, const PageColours &colours)
{
    QImage one(1, 1, QImage::Format_ARGB32);
    one.setPixel(0, 0, pixel);
    apply(one, colours);
    return one.pixel(0, 0);
}

void PageRecolour::apply(QImage &image, const PageColours &colours, const QList<QRect> &kept)
{
    if (!colours.changesPixels() || image.isNull())
        return;
    const QImage::Format format = image.format();
    const bool three_bytes = format == QImage::Format_RGB888;
    // Premultiplied formats must be converted, as their channels are already scaled by alpha and
    // would be mapped wrongly. `three_bytes` stays correct, because a conversion always ends in
    // four bytes per pixel.
    if (!three_bytes && format != QImage::Format_RGB32 && format != QImage::Format_ARGB32)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const Mapping mapping = mappingFor(colours);
    const SpanMapper map = mapperFor(mapping, three_bytes);
    const int pixel_bytes = three_bytes ? 3 : 4;
    const int width = image.width();
    const int height = image.height();
    // Areas passed in count only when the colours keep images; otherwise the whole page is mapped.
    const std::vector<QRect> inside = keptInside(colours.keep_images ? kept : QList<QRect>(), image.rect());

    // Rows between two kept edges share the same kept columns.
    std::vector<int> edges{0, height};
    // A picture on rows 200 to 499 of a 1000-row image gives the edges 0, 200, 500 and 1000, so
    // the kept columns are worked out three times instead of once per row.
    for (const QRect &rect : inside) {
        edges.push_back(rect.top());
        edges.push_back(rect.bottom() + 1);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (size_t band = 0; band + 1 < edges.size(); ++band) {
        const auto columns = keptColumns(inside, edges[band]);
        for (int y = edges[band]; y < edges[band + 1]; ++y) {
            // scanLine() detaches the image from copies that share its pixels, so those keep their
            // old colours.
            uchar *row = image.scanLine(y);
            int x = 0;
            for (const auto &[left, right] : columns) {
                // Maps the gap before each kept column, then jumps over the column. In a row of
                // 800 with [100, 300) kept, this maps 100 pixels and the call after the loop the
                // last 500.
                map(mapping, row + x * pixel_bytes, left - x);
                x = right;
            }
            map(mapping, row + x * pixel_bytes, width - x);
        }
    }
}
