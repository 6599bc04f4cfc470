#include "SyncTexFixtures.h"

#include <QFile>

namespace {
constexpr double SP_PER_BP = 65781.76;
QByteArray sp(double points) { return QByteArray::number(qRound64(points * SP_PER_BP)); }

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendLittleEndian(QByteArray &bytes, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xff));
}

// An hbox record: tag, line, its left edge and baseline, width, height and
// depth, in PDF points from the page's top-left corner.
QByteArray hbox(int tag, int line, double h, double v, double width, double height, double depth)
{
    return "(" + QByteArray::number(tag) + "," + QByteArray::number(line) + ":" + sp(h) + "," + sp(v) + ":"
        + sp(width) + "," + sp(height) + "," + sp(depth) + "\n" + "x" + QByteArray::number(tag) + ","
        + QByteArray::number(line) + ":" + sp(h) + "," + sp(v) + "\n)\n";
}

} // namespace

// gzip around zlib's deflate data (qCompress: 4 bytes of length, the zlib
// header, the data, Adler-32).
QByteArray gzip(const QByteArray &text)
{
    const QByteArray zlib = qCompress(text, 9);
    QByteArray bytes("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    bytes += zlib.mid(6, zlib.size() - 10);
    appendLittleEndian(bytes, crc32(text));
    appendLittleEndian(bytes, quint32(text.size()));
    return bytes;
}

// The index a pdfLaTeX run writes, in SyncTeX's documented text form: the
// main source ("./main.tex", as a run in the folder names it) and a chapter
// with spaces, quotes and shell syntax in its name. Line 5 is on page 1,
// its box 72..372 x 390..402; line 3 of the chapter on page `chapter_page`.
QByteArray synctexText(const QString &chapter, int chapter_page)
{
    QByteArray text = "SyncTeX Version:1\nInput:1:./main.tex\nInput:2:" + QFile::encodeName(chapter)
        + "\nOutput:pdf\nMagnification:1000\nUnit:1\nX Offset:0\nY Offset:0\nContent:\n";
    for (int page = 1; page <= 2; ++page) {
        text += "!100\n{" + QByteArray::number(page) + "\n[1,1:" + sp(72) + "," + sp(720) + ":" + sp(468) + ","
            + sp(648) + ",0\n";
        if (page == 1) {
            text += hbox(1, 5, 72, 400, 300, 10, 2);
            text += hbox(1, 6, 72, 500, 300, 10, 2);
        }
        if (page == chapter_page)
            text += hbox(2, 3, 90, 300, 200, 10, 2);
        text += "]\n}" + QByteArray::number(page) + "\n";
    }
    return text + "Postamble:\nCount:12\n!300\nPost scriptum:\n";
}
