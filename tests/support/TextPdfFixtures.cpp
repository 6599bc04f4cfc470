/*
 * Builds a complete PDF in memory from lines of text, so that tests know where each character
 * stands. makeTextPdf first gives every distinct character a glyph code, then emits the catalog,
 * page tree, font objects and ToUnicode map, and last a page object and its content stream for
 * each page. Writer collects the objects and their byte offsets, which finish turns into the
 * cross-reference table, so finish has to come after the last object. The object numbers written
 * as literals inside the dictionaries must agree with the enum in makeTextPdf.
 */
#include "TextPdfFixtures.h"

#include <QMap>

#include <vector>

namespace {

QByteArray hex16(uint value)
{
    // Pads to four digits but does not cut: 10 gives "000A", while a value above 0xFFFF would come
    // out longer and upset the two-byte codes.
    return QByteArray::number(value, 16).rightJustified(4, '0').toUpper();
}

QByteArray utf16Hex(const QString &text)
{
    // A character beyond U+FFFF is two QChars, so its surrogate pair gives eight digits (U+1F600
    // becomes D83DDE00), the UTF-16BE form a ToUnicode map expects.
    QByteArray out;
    for (QChar unit : text)
        out += hex16(unit.unicode());
    return out;
}

QString mappedText(char32_t code)
{
    if (code == 0xfb01)
        return QStringLiteral("fi");
    if (code == 0xfb02)
        return QStringLiteral("fl");
    return QString::fromUcs4(&code, 1);
}

class Writer
{
public:
    Writer() { _data = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"; }

    void object(int number, const QByteArray &body)
    {
        // Objects may come in any order, but the numbers must leave no gap, because finish lists
        // every number from 1 up as in use.
        if (int(_offsets.size()) <= number)
            _offsets.resize(number + 1, 0);
        // Taken before the append, since the table entry must point at the first digit of the
        // object number.
        _offsets[number] = _data.size();
        _data += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    }

    void stream(int number, const QByteArray &content)
    {
        object(number, "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n"
                           + content + "\nendstream");
    }

    QByteArray finish(int root)
    {
        const qint64 xref = _data.size();
        const int size = int(_offsets.size());
        _data += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
        // Each entry is exactly 20 bytes, the space before the line feed included; readers find an
        // entry by multiplying.
        for (int i = 1; i < size; ++i)
            _data += QByteArray::number(_offsets[i]).rightJustified(10, '0') + " 00000 n \n";
        _data += "trailer\n<< /Size " + QByteArray::number(size) + " /Root "
                 + QByteArray::number(root) + " 0 R >>\nstartxref\n" + QByteArray::number(xref)
                 + "\n%%EOF\n";
        return _data;
    }

private:
    QByteArray _data;
    std::vector<qint64> _offsets;
};

} // namespace

QByteArray makeTextPdf(const TextFixture &fixture)
{
    // One glyph code per distinct character, from 1 up.
    QMap<char32_t, uint> codes;
    for (const QStringList &lines : fixture.pages + fixture.right_columns) {
        for (const QString &line : lines) {
            for (char32_t code : line.toUcs4())
                codes.insert(code, 0);
        }
    }
    // QMap iterates in code point order, so the numbering does not depend on the text's order: for
    // "ba", a gets 1 and b gets 2.
    uint next = 1;
    for (auto it = codes.begin(); it != codes.end(); ++it)
        it.value() = next++;

    // Pages take two numbers each from FirstPage = 7: page 0 is object 7 with its content in 8,
    // page 1 is object 9 with its content in 10.
    enum { Catalog = 1, Pages, Font, Descendant, Descriptor, ToUnicode, FirstPage };
    Writer writer;
    writer.object(Catalog, "<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    const int page_count = int(fixture.pages.size());
    for (int i = 0; i < page_count; ++i)
        kids += QByteArray::number(FirstPage + 2 * i) + " 0 R ";
    writer.object(Pages, "<< /Type /Pages /Kids [" + kids + "] /Count "
                             + QByteArray::number(page_count) + " >>");
    writer.object(Font, "<< /Type /Font /Subtype /Type0 /BaseFont /MerolinTest /Encoding /Identity-H "
                        "/DescendantFonts [4 0 R] /ToUnicode 6 0 R >>");
    // Glyph widths are in thousandths of the font size: 12 / 20 x 1000 = 600. As there is no /W
    // array, /DW holds for every glyph.
    writer.object(Descendant, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /MerolinTest "
                              "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                              "/FontDescriptor 5 0 R /DW "
                              + QByteArray::number(int(TEXT_ADVANCE / TEXT_SIZE * 1000))
                              + " /CIDToGIDMap /Identity >>");
    writer.object(Descriptor, "<< /Type /FontDescriptor /FontName /MerolinTest /Flags 4 "
                              "/FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 800 /Descent -200 "
                              "/CapHeight 700 /StemV 80 >>");
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /MerolinTest-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const QList<char32_t> keys = codes.keys();
    // A bfchar block may hold at most 100 entries, so 250 characters are written as blocks of 100,
    // 100 and 50.
    for (qsizetype start = 0; start < keys.size(); start += 100) {
        const qsizetype count = qMin<qsizetype>(100, keys.size() - start);
        cmap += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype i = start; i < start + count; ++i)
            cmap += "<" + hex16(codes.value(keys[i])) + "> <" + utf16Hex(mappedText(keys[i])) + ">\n";
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writer.stream(ToUnicode, cmap);

    const QByteArray box = "[0 0 " + QByteArray::number(fixture.width) + " "
                           + QByteArray::number(fixture.height) + "]";
    for (int i = 0; i < page_count; ++i) {
        const int page = FirstPage + 2 * i;
        QByteArray content;
        const auto drawColumn = [&](const QStringList &lines, double left) {
            for (int l = 0; l < lines.size(); ++l) {
                QByteArray glyphs;
                for (char32_t code : lines[l].toUcs4())
                    glyphs += hex16(codes.value(code));
                const double baseline = fixture.height - TEXT_TOP - TEXT_LINE_STEP * l;
                content += "BT /F1 " + QByteArray::number(TEXT_SIZE) + " Tf "
                           + QByteArray::number(left) + " " + QByteArray::number(baseline)
                           + " Td <" + glyphs + "> Tj ET\n";
            }
        };
        drawColumn(fixture.pages[i], TEXT_LEFT);
        if (i < fixture.right_columns.size())
            drawColumn(fixture.right_columns[i], TEXT_RIGHT_COLUMN);
        QByteArray page_dict = "<< /Type /Page /Parent 2 0 R /MediaBox " + box
                               + " /Resources << /Font << /F1 3 0 R >> >> /Contents "
                               + QByteArray::number(page + 1) + " 0 R";
        if (fixture.rotate)
            page_dict += " /Rotate " + QByteArray::number(fixture.rotate);
        writer.object(page, page_dict + " >>");
        writer.stream(page + 1, content);
    }
    return writer.finish(Catalog);
}
