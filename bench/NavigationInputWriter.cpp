/*
 * Generates the benchmark's PDFs as bytes by composing object bodies as text and handing them to
 * PdfObjectWriter. Both documents follow the same path: the page tree's number is reserved, font
 * and pages are added, the tree is filled in once the page numbers are known, and the catalog
 * comes last as the root. The outlined document also reserves a number for each outline entry,
 * because parents, siblings and children refer to each other. Nothing random goes in, so equal
 * arguments give equal content.
 */
#include "NavigationInputWriter.h"

#include "PdfObjectWriter.h"

namespace {
QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

// A flat tree: every page hangs directly below this one node, and the order of `pages` is the
// reading order.
QByteArray pagesTree(const QList<int> &pages)
{
    QByteArray kids;
    for (int page : pages)
        kids += number(page) + " 0 R ";
    return "<< /Type /Pages /Kids [" + kids + "] /Count " + number(pages.size()) + " >>";
}

QByteArray page(int pagesNumber, int fontNumber, int contents)
{
    return "<< /Type /Page /Parent " + number(pagesNumber) + " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 "
           + number(fontNumber) + " 0 R >> >> /Contents " + number(contents) + " 0 R >>";
}

QByteArray textPage(int pageNumber)
{
    // The ' operator moves down by the 12 point leading before it shows its text, so the 40 lines
    // run from y = 678 to y = 690 - 480 = 210 and stay on the page.
    QByteArray content = "BT /F1 18 Tf 72 720 Td (Page " + number(pageNumber) + ") Tj ET\nBT /F1 10 Tf 12 TL 72 690 Td\n";
    for (int line = 0; line < 40; ++line)
        content += "(Line " + number(line + 1) + " of page " + number(pageNumber)
                   + ": the quick brown fox jumps over the lazy dog) '\n";
    return content + "ET\n";
}

QByteArray numberPage(int pageNumber)
{
    // Ten shades repeat: page 7 gets 0.7 and page 10 gets 0.0.
    const double shade = (pageNumber % 10) / 10.0;
    return "q " + QByteArray::number(shade) + " 0.5 0.8 rg 72 500 468 200 re f Q\n"
           + "BT /F1 96 Tf 120 300 Td (" + number(pageNumber) + ") Tj ET\n";
}

// Writes `entries` as siblings under `parent`: entry i titled titles[i],
// pointing at page object targets[i], with children[i] below it (closed).
void linkSiblings(PdfObjectWriter &writer, const QList<int> &entries, int parent, const QList<QByteArray> &titles,
                  const QList<int> &targets, const QList<QList<int>> &children)
{
    // The three lists run parallel to `entries`. For entries 5, 6, 7 the middle one gets /Prev 5
    // and /Next 7, while the ends lack one link each. Titles go into a PDF literal string
    // unescaped, so they must not contain backslashes or unbalanced parentheses.
    for (int i = 0; i < entries.size(); ++i) {
        QByteArray body = "<< /Title (" + titles[i] + ") /Parent " + number(parent) + " 0 R /Dest ["
                          + number(targets[i]) + " 0 R /XYZ 0 792 null]";
        if (i > 0)
            body += " /Prev " + number(entries[i - 1]) + " 0 R";
        if (i + 1 < entries.size())
            body += " /Next " + number(entries[i + 1]) + " 0 R";
        // value() returns an empty list past the end, which lets the sections be linked with no
        // children list at all.
        const QList<int> &kids = children.value(i);
        // A negative /Count marks the entry as closed: 19 sections give -19.
        if (!kids.isEmpty())
            body += " /First " + number(kids.first()) + " 0 R /Last " + number(kids.last()) + " 0 R /Count -"
                    + number(kids.size());
        writer.set(entries[i], body + " >>");
    }
}
} // namespace

QByteArray NavigationInputWriter::outlinedDocument(int pages, int chapters, int sections_per_chapter)
{
    PdfObjectWriter writer;
    const int pagesNumber = writer.reserve();
    const int font = writer.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    QList<int> pageNumbers;
    // The content stream is added before its page, so page 1 is objects 3 and 4, page 2 is objects
    // 5 and 6.
    for (int n = 1; n <= pages; ++n)
        pageNumbers.append(writer.add(page(pagesNumber, font, writer.addStream({}, textPage(n)))));
    writer.set(pagesNumber, pagesTree(pageNumbers));

    const int outlines = writer.reserve();
    const int entries_per_chapter = sections_per_chapter + 1;
    QList<int> chapterEntries;
    QList<QByteArray> chapterTitles;
    QList<int> chapterTargets;
    QList<QList<int>> chapterChildren;
    for (int c = 0; c < chapters; ++c) {
        const int chapter = writer.reserve();
        // Spreads the chapters evenly: with 900 pages and 100 chapters, the second one (c = 1)
        // starts at index 9, which is page 10.
        const int firstPage = c * pages / chapters;
        QList<int> sections;
        QList<QByteArray> sectionTitles;
        QList<int> sectionTargets;
        for (int s = 0; s < sections_per_chapter; ++s) {
            sections.append(writer.reserve());
            sectionTitles.append("Section " + number(c + 1) + "." + number(s + 1));
            // At least 1 even with more chapters than pages. With a span of 9 and 20 entries per
            // chapter, section s = 3 lands 27 / 20 = 1 page in and s = 18 lands 8 pages in, so
            // sections stay inside their chapter.
            const int span = qMax(1, pages / chapters);
            sectionTargets.append(pageNumbers[qMin(pages - 1, firstPage + s * span / entries_per_chapter)]);
        }
        linkSiblings(writer, sections, chapter, sectionTitles, sectionTargets, {});
        chapterEntries.append(chapter);
        chapterTitles.append("Chapter " + number(c + 1));
        chapterTargets.append(pageNumbers[firstPage]);
        chapterChildren.append(sections);
    }
    linkSiblings(writer, chapterEntries, outlines, chapterTitles, chapterTargets, chapterChildren);
    // The chapters are closed, so only they count as visible entries here. first() and last() need
    // at least one chapter.
    writer.set(outlines, "<< /Type /Outlines /First " + number(chapterEntries.first()) + " 0 R /Last "
                             + number(chapterEntries.last()) + " 0 R /Count " + number(chapters) + " >>");
    const int catalog = writer.add("<< /Type /Catalog /Pages " + number(pagesNumber) + " 0 R /Outlines "
                                   + number(outlines) + " 0 R /PageMode /UseOutlines >>");
    return writer.finish(catalog);
}

QByteArray NavigationInputWriter::longDocument(int pages)
{
    PdfObjectWriter writer;
    const int pagesNumber = writer.reserve();
    const int font = writer.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>");
    QList<int> pageNumbers;
    for (int n = 1; n <= pages; ++n)
        pageNumbers.append(writer.add(page(pagesNumber, font, writer.addStream({}, numberPage(n)))));
    writer.set(pagesNumber, pagesTree(pageNumbers));
    const int catalog = writer.add("<< /Type /Catalog /Pages " + number(pagesNumber) + " 0 R >>");
    return writer.finish(catalog);
}
