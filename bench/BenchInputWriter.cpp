/*
 * Builds PDF files in memory from generated page content and writes them to a folder. Each
 * document function reserves the number of the page tree object, adds fonts, content streams and
 * pages that refer to it, and lets finishWithPages() fill the reserved object once the page
 * numbers are known. The text and mixed documents draw their content from a random generator with
 * a fixed seed. writeAll() builds the whole set before it opens the first output file.
 */
#include "BenchInputWriter.h"

#include "PdfObjectWriter.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {
const QByteArray PAGE_SIZE = "/MediaBox [0 0 612 792]";

QByteArray wordSoup(QRandomGenerator &random, int words)
{
    // The words hold no parentheses or backslashes, so textBlock() can put them inside a PDF (...)
    // string without escaping.
    static const char *const vocabulary[] = {
        "reader", "page", "engine", "render", "document", "stream", "object", "font",
        "glyph", "image", "vector", "scale", "thread", "lock", "cancel", "signal",
        "viewer", "catalog", "content", "resource", "matrix", "colour", "path", "text"};
    QByteArray line;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            line += ' ';
        line += vocabulary[random.bounded(int(std::size(vocabulary)))];
    }
    return line;
}

// The heading sits 20 units above `top`. The ' operator moves down by the 12-unit leading before
// it shows a line, so the first line lands at top - 12. With 55 lines from 700 the last baseline
// is 700 - 55 * 12 = 40, still on the 792-unit page; more lines or a lower top would soon run off
// it.
QByteArray textBlock(QRandomGenerator &random, int pageNumber, int lines, double top)
{
    QByteArray content = "BT /F2 16 Tf 72 " + QByteArray::number(top + 20) + " Td (Section "
                         + QByteArray::number(pageNumber) + ") Tj ET\n";
    content += "BT /F1 10 Tf 12 TL 72 " + QByteArray::number(top) + " Td\n";
    for (int line = 0; line < lines; ++line)
        content += "(" + wordSoup(random, 9 + random.bounded(4)) + ") '\n";
    content += "ET\n";
    return content;
}

QByteArray shapes(QRandomGenerator &random)
{
    // The q here and the Q at the end keep the line width and colours from leaking into the image
    // and text that follow in the same stream.
    QByteArray content = "q 1 w\n";
    for (int i = 0; i < 12; ++i) {
        const double r = random.bounded(100) / 100.0, g = random.bounded(100) / 100.0;
        // The ranges keep each rectangle on the 612-unit wide page: x is at most 471 and the width
        // at most 99, so the right edge stays at or below 570. The top edge stays at or below 259
        // + 49 = 308.
        content += QByteArray::number(r) + " " + QByteArray::number(g) + " 0.6 rg "
                   + QByteArray::number(72 + random.bounded(400)) + " "
                   + QByteArray::number(60 + random.bounded(200)) + " "
                   + QByteArray::number(20 + random.bounded(80)) + " "
                   + QByteArray::number(10 + random.bounded(40)) + " re f\n";
    }
    content += "0 0 0 RG 72 300 m 200 420 350 180 540 300 c S Q\n";
    return content;
}

// 96 x 96 RGB samples, different on every page, Flate-compressed.
QByteArray pageImageSamples(int pageNumber)
{
    QByteArray samples;
    samples.reserve(96 * 96 * 3);
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            // The page number shifts each channel, and the mask wraps the sum into one byte. At x
            // = 0, y = 0, page 1 gives 7, 13, 1, while page 40 gives 280 & 255 = 24, 520 & 255 = 8
            // and 40.
            samples += char((x * 2 + pageNumber * 7) & 0xff);
            samples += char((y * 2 + pageNumber * 13) & 0xff);
            samples += char(((x ^ y) + pageNumber) & 0xff);
        }
    }
    // qCompress puts a four-byte length before the zlib stream.
    return qCompress(samples, 6).mid(4);
}

// Adds the two font objects once per document, so its pages share them. The return value is a bare
// dictionary entry without << >>, which lets mixedDocument() append its /XObject entry before
// pageObject() adds the brackets.
QByteArray fontResources(PdfObjectWriter &writer)
{
    const int regular = writer.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int bold = writer.add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold >>");
    return "/Font << /F1 " + QByteArray::number(regular) + " 0 R /F2 " + QByteArray::number(bold)
           + " 0 R >>";
}

QByteArray finishWithPages(PdfObjectWriter &writer, int pagesNumber, const QList<int> &pageNumbers)
{
    QByteArray kids;
    for (int page : pageNumbers)
        kids += QByteArray::number(page) + " 0 R ";
    // The page tree can only be filled now, because /Kids needs the numbers of the finished pages,
    // while each page already had to name this object as its parent. That is why callers reserve
    // the number first.
    writer.set(pagesNumber, "<< /Type /Pages /Kids [" + kids + "] /Count "
                                + QByteArray::number(pageNumbers.size()) + " >>");
    const int catalog = writer.add("<< /Type /Catalog /Pages " + QByteArray::number(pagesNumber) + " 0 R >>");
    const int info = writer.add("<< /Title (Merolin benchmark input) /Producer (merolin-bench) >>");
    return writer.finish(catalog, info);
}

QByteArray pageObject(int pagesNumber, const QByteArray &resources, int contents)
{
    return "<< /Type /Page /Parent " + QByteArray::number(pagesNumber) + " 0 R " + PAGE_SIZE
           + " /Resources << " + resources + " >> /Contents " + QByteArray::number(contents) + " 0 R >>";
}
} // namespace

QByteArray BenchInputWriter::textDocument(int pages)
{
    QRandomGenerator random(100);
    PdfObjectWriter writer;
    const int pagesNumber = writer.reserve();
    const QByteArray fonts = fontResources(writer);
    QList<int> pageNumbers;
    for (int page = 1; page <= pages; ++page) {
        const int contents = writer.addStream({}, textBlock(random, page, 55, 700));
        pageNumbers.append(writer.add(pageObject(pagesNumber, fonts, contents)));
    }
    return finishWithPages(writer, pagesNumber, pageNumbers);
}

QByteArray BenchInputWriter::mixedDocument(int pages)
{
    QRandomGenerator random(500);
    PdfObjectWriter writer;
    const int pagesNumber = writer.reserve();
    const QByteArray fonts = fontResources(writer);
    QList<int> pageNumbers;
    for (int page = 1; page <= pages; ++page) {
        // The declared width, height and colour space must agree with the 96 * 96 * 3 = 27648
        // bytes that pageImageSamples() compresses. A change on one side needs the same change on
        // the other.
        const int image = writer.addStream(
            "/Type /XObject /Subtype /Image /Width 96 /Height 96 /ColorSpace /DeviceRGB "
            "/BitsPerComponent 8 /Filter /FlateDecode",
            pageImageSamples(page));
        // The image covers 160 x 160 units with its lower left corner at (380, 560), so it stays
        // above the section heading, whose baseline is at 520 + 20 = 540.
        const QByteArray content = shapes(random) + "q 160 0 0 160 380 560 cm /Im1 Do Q\n"
                                   + textBlock(random, page, 30, 520);
        const int contents = writer.addStream({}, content);
        const QByteArray resources = fonts + " /XObject << /Im1 " + QByteArray::number(image) + " 0 R >>";
        pageNumbers.append(writer.add(pageObject(pagesNumber, resources, contents)));
    }
    return finishWithPages(writer, pagesNumber, pageNumbers);
}

QByteArray BenchInputWriter::nestedFormsDocument(int depth)
{
    PdfObjectWriter writer;
    const int pagesNumber = writer.reserve();
    // The innermost form fills only the lower left unit square of its 2 x 2 box, so a quarter of
    // the area is painted and the copies stay apart.
    int below = writer.addStream("/Type /XObject /Subtype /Form /BBox [0 0 2 2]",
                                 "0.2 0.4 0.8 rg 0 0 1 1 re f");
    // Each pass adds a single form object, yet quadruples the drawing work. A depth of 9 needs 10
    // forms and makes the engine fill 4^9 = 262144 rectangles. With depth 0 the page draws the
    // innermost form directly.
    for (int level = 1; level <= depth; ++level) {
        // Four half-size copies of the level below, in a 2 x 2 grid.
        const QByteArray content = "q 0.5 0 0 0.5 0 0 cm /X Do Q q 0.5 0 0 0.5 1 0 cm /X Do Q "
                                   "q 0.5 0 0 0.5 0 1 cm /X Do Q q 0.5 0 0 0.5 1 1 cm /X Do Q";
        // Each form carries its own resources, since the name /X means a different object at each
        // level: the form built in the pass before.
        below = writer.addStream("/Type /XObject /Subtype /Form /BBox [0 0 2 2] /Resources << /XObject << /X "
                                     + QByteArray::number(below) + " 0 R >> >>",
                                 content);
    }
    // Scaling by 250 turns the 2 x 2 box into 500 x 500 units. The offset 56 centres it on the
    // 612-unit width, and the top edge is at 271 + 500 = 771, below the page's 792.
    const int contents = writer.addStream({}, "q 250 0 0 250 56 271 cm /X Do Q");
    const QByteArray resources = "/XObject << /X " + QByteArray::number(below) + " 0 R >>";
    const int page = writer.add(pageObject(pagesNumber, resources, contents));
    return finishWithPages(writer, pagesNumber, {page});
}

QStringList BenchInputWriter::writeAll(const QString &folder, QString *error)
{
    // mkpath() also succeeds when the folder already exists, so a second run into the same folder
    // overwrites the documents there.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create %1").arg(folder);
        return {};
    }
    const QList<QPair<QString, QByteArray>> documents = {
        {textDocumentName(), textDocument(100)},
        {mixedDocumentName(), mixedDocument(500)},
        {nestedFormsDocumentName(), nestedFormsDocument(9)},
        {searchDocumentName(), textDocument(900)},
    };
    QStringList written;
    for (const auto &[name, bytes] : documents) {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        // A short write counts as a failure too. Documents written before the failing one stay on
        // disk, although the returned list is empty.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
            return {};
        }
        written << path;
    }
    return written;
}
