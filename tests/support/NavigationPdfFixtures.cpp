/*
 * Writes a complete PDF into memory from a NavigationFixture. Object numbers are settled before
 * any body is written: 1 to 4 for the catalogue, page tree, outline root and font, then two per
 * page from 10, then the extra objects, then the outline entries. That is what lets a link or
 * destination refer to an object that comes later in the file. OutlineWriter first numbers the
 * whole entry tree and then writes it, while ObjectWriter collects the bodies and notes their
 * offsets for the cross-reference table.
 */
#include "NavigationPdfFixtures.h"

#include <QRegularExpression>

#include <vector>

namespace {

// Objects may arrive in any order, since each offset is filed under the object's number rather
// than its turn. Numbers start at 1, and each should be used once: a second body under the same
// number takes over its offset and leaves the first unreachable.
class ObjectWriter
{
public:
    ObjectWriter() { _data = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"; }

    void object(int number, const QByteArray &body)
    {
        // Numbers skipped so far hold -1, which finish() turns into free entries.
        if (int(_offsets.size()) <= number)
            _offsets.resize(number + 1, -1);
        // Taken before the body is appended, so it points at the "n 0 obj" line. The header is 15
        // bytes long, so the first object written gets offset 15.
        _offsets[number] = _data.size();
        _data += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    }

    void stream(int number, const QByteArray &content)
    {
        object(number, "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n"
                           + content + "\nendstream");
    }

    // Call it once, after the last object: it appends the table and trailer to the same buffer.
    QByteArray finish(int root)
    {
        const qint64 xref = _data.size();
        // Highest object number plus one, because the table also has an entry for object 0.
        const int size = int(_offsets.size());
        _data += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
        for (int i = 1; i < size; ++i) {
            // Gaps such as 5 to 9 still need an entry, as a reader finds object n by its position
            // in the table. Both forms are exactly 20 bytes long; offset 15 becomes "0000000015
            // 00000 n " and a line feed.
            if (_offsets[i] < 0)
                _data += "0000000000 65535 f \n";
            else
                _data += QByteArray::number(_offsets[i]).rightJustified(10, '0') + " 00000 n \n";
        }
        _data += "trailer\n<< /Size " + QByteArray::number(size) + " /Root "
                 + QByteArray::number(root) + " 0 R >>\nstartxref\n" + QByteArray::number(xref)
                 + "\n%%EOF\n";
        return _data;
    }

private:
    QByteArray _data;
    std::vector<qint64> _offsets;
};

constexpr int CATALOG = 1;
constexpr int PAGES = 2;
constexpr int OUTLINES = 3;
constexpr int FONT = 4;
constexpr int FIRST_PAGE = 10;

// Page 1 is object 10 with its content stream in 11, page 3 is 14 with 15.
int pageObject(int page) { return FIRST_PAGE + 2 * (page - 1); }

QByteArray ref(int number) { return QByteArray::number(number) + " 0 R"; }

// Replaces each mark by a reference: "@P3" becomes "14 0 R", and with first_extra 20 "@X1" becomes
// "21 0 R". Syntax with "@X" marks needs first_extra passed in. The search restarts from the
// beginning after each replacement, which ends because a reference contains no "@".
QByteArray withPageRefs(const QByteArray &syntax, int first_extra = 0)
{
    static const QRegularExpression mark(QStringLiteral("@([PX])(\\d+)"));
    QString text = QString::fromLatin1(syntax);
    QRegularExpressionMatch match;
    while ((match = mark.match(text)).hasMatch()) {
        const int n = match.captured(2).toInt();
        const int object = match.captured(1) == QLatin1String("P") ? pageObject(n) : first_extra + n;
        text.replace(match.capturedStart(), match.capturedLength(), QString::fromLatin1(ref(object)));
    }
    return text.toLatin1();
}

// Printable ASCII becomes a literal string, anything else UTF-16BE in hexadecimal after a byte
// order mark: "é" gives <FEFF00E9>. A character outside the basic plane comes out as its two
// surrogates, four digits each.
QByteArray pdfString(const QString &text)
{
    bool plain = true;
    for (QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (plain) {
        QByteArray escaped = text.toLatin1();
        // The backslash goes first; otherwise the ones added before the parentheses would be
        // doubled as well.
        escaped.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
        return "(" + escaped + ")";
    }
    QByteArray hex = "<FEFF";
    for (QChar unit : text)
        hex += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + ">";
}

struct OutlineItem
{
    // Borrowed from the fixture, whose entry lists must stay alive and unchanged until write() is
    // done.
    const OutlineFixtureEntry *entry;
    int number;
    int parent;
    QList<int> children; // indexes into the flat list
    int visible = 0;     // open descendants, for /Count
};

// Works in two passes: add() gives every entry its number, then write() emits the bodies. An entry
// names its next sibling and its children, whose numbers must be known by then.
class OutlineWriter
{
public:
    explicit OutlineWriter(int first_number) : _first(first_number), _next(first_number) {}

    // Numbers depth first, an entry before its children: A with child B, followed by C, get n, n +
    // 1 and n + 2. Returns the indexes of this level's entries only.
    QList<int> add(const QList<OutlineFixtureEntry> &entries, int parent)
    {
        QList<int> indexes;
        for (const OutlineFixtureEntry &entry : entries) {
            const int index = int(_items.size());
            _items.push_back(OutlineItem{&entry, _next++, parent, {}});
            indexes.append(index);
            // The recursion appends to _items and may move its storage, so the entry is looked up
            // again by index afterwards instead of being held by reference.
            const QList<int> children = add(entry.children, _items[index].number);
            _items[index].children = children;
        }
        return indexes;
    }

    void write(ObjectWriter *out, const QList<int> &top)
    {
        for (int i = 0; i < top.size(); ++i)
            writeItem(out, top, i);
        QByteArray root = "<< /Type /Outlines";
        if (!top.isEmpty())
            root += " /First " + ref(_items[top.first()].number) + " /Last "
                    + ref(_items[top.last()].number) + " /Count "
                    + QByteArray::number(top.size());
        out->object(OUTLINES, root + " >>");
    }

private:
    void writeItem(ObjectWriter *out, const QList<int> &siblings, int position)
    {
        const OutlineItem &item = _items[siblings[position]];
        const OutlineFixtureEntry &entry = *item.entry;
        QByteArray body = "<< /Title " + pdfString(entry.title) + " /Parent " + ref(item.parent);
        if (position > 0)
            body += " /Prev " + ref(_items[siblings[position - 1]].number);
        if (position + 1 < siblings.size())
            body += " /Next " + ref(_items[siblings[position + 1]].number);
        // Makes a cycle in the tree, for readers that must not follow it forever. The entry's own
        // children are still written below, but it does not link to them.
        if (entry.loops_to_start) {
            body += " /First " + ref(_first) + " /Last " + ref(_first) + " /Count 1";
        } else if (!item.children.isEmpty()) {
            // The sign carries the open state: three childless children give /Count 3 when open
            // and -3 when closed.
            body += " /First " + ref(_items[item.children.first()].number) + " /Last "
                    + ref(_items[item.children.last()].number) + " /Count "
                    + QByteArray::number(entry.open ? item.children.size() : -item.children.size());
        }
        if (!entry.dest.isEmpty())
            body += " /Dest " + withPageRefs(entry.dest);
        if (!entry.action.isEmpty())
            body += " /A " + withPageRefs(entry.action);
        out->object(item.number, body + " >>");
        for (int i = 0; i < item.children.size(); ++i)
            writeItem(out, item.children, i);
    }

    int _first; // the first entry is written first
    int _next;
    std::vector<OutlineItem> _items;
};

} // namespace

QByteArray makeNavigationPdf(const NavigationFixture &fixture)
{
    ObjectWriter out;
    const QByteArray box = "[0 0 " + QByteArray::number(fixture.width) + " "
                           + QByteArray::number(fixture.height) + "]";
    QByteArray kids;
    for (int page = 1; page <= fixture.pages; ++page) {
        QByteArray annots;
        // The per-page lists may be shorter than the page count; pages past their end simply have
        // no annotations.
        const bool has_links = page - 1 < fixture.page_links.size() && !fixture.page_links[page - 1].isEmpty();
        const bool has_others = page - 1 < fixture.page_annotations.size()
                                && !fixture.page_annotations[page - 1].isEmpty();
        if (has_links || has_others) {
            annots = " /Annots [";
            // The condition also guards the index, so a page without an entry loops over an empty
            // list.
            for (const LinkFixture &link : has_links ? fixture.page_links[page - 1] : QList<LinkFixture>())
                annots += "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect " + link.rect
                          + " " + withPageRefs(link.action) + " >>\n";
            // Extra objects are numbered straight after the last page's pair, so their first
            // number can be worked out here before they are written.
            for (const QByteArray &other : has_others ? fixture.page_annotations[page - 1] : QList<QByteArray>())
                annots += withPageRefs(other, FIRST_PAGE + 2 * fixture.pages) + "\n";
            annots += "]";
        }
        QByteArray page_body = "<< /Type /Page /Parent " + ref(PAGES) + " /MediaBox " + box
                               + " /Resources << /Font << /F1 " + ref(FONT) + " >> >> /Contents "
                               + ref(pageObject(page) + 1) + annots;
        if (fixture.rotate)
            page_body += " /Rotate " + QByteArray::number(fixture.rotate);
        out.object(pageObject(page), page_body + " >>");
        // The label is drawn after the fixture's own content and so lies on top of it. Its
        // baseline is 120 units below the top edge, at 672 on a page 792 high.
        out.stream(pageObject(page) + 1,
                   fixture.page_contents.value(page - 1) + "\nBT /F1 36 Tf 72 " + QByteArray::number(fixture.height - 120) + " Td (Page "
                       + QByteArray::number(page) + ") Tj ET");
        kids += ref(pageObject(page)) + " ";
    }
    // Only the claimed number changes; /Kids still lists the real pages, so the two can be made to
    // disagree.
    const qint64 count = fixture.claimed_pages > 0 ? fixture.claimed_pages : fixture.pages;
    out.object(PAGES, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>");
    out.object(FONT, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");

    const int first_extra = FIRST_PAGE + 2 * fixture.pages;
    for (int i = 0; i < fixture.extra_objects.size(); ++i)
        out.object(first_extra + i, withPageRefs(fixture.extra_objects.at(i), first_extra));
    QByteArray catalog = "<< /Type /Catalog /Pages " + ref(PAGES);
    if (!fixture.catalog_extra.isEmpty())
        catalog += " " + withPageRefs(fixture.catalog_extra, first_extra);
    if (!fixture.outline.isEmpty()) {
        // Starts after the extra objects so that no number is used twice: with 5 pages and 2
        // extras, the first entry is object 22.
        OutlineWriter outline(first_extra + int(fixture.extra_objects.size()));
        const QList<int> top = outline.add(fixture.outline, OUTLINES);
        outline.write(&out, top);
        catalog += " /Outlines " + ref(OUTLINES) + " /PageMode /UseOutlines";
    }
    // Written last because its entries are gathered along the way; its number was fixed from the
    // start.
    out.object(CATALOG, catalog + " >>");
    return out.finish(CATALOG);
}

// Lays out boxes of 4 by 4 units, 5 apart, in rows of 100 from the bottom left. Link 250 has its
// corner at x = 10 + 50 * 5 = 260 and y = 10 + 2 * 5 = 20. After 150 rows, at link 15000, the
// positions repeat and links overlap. The fixture needs at least two pages for the target to
// exist.
QList<LinkFixture> manyLinks(int count)
{
    QList<LinkFixture> links;
    links.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int x = 10 + (i % 100) * 5, y = 10 + (i / 100) % 150 * 5;
        links.append(LinkFixture{"[" + QByteArray::number(x) + " " + QByteArray::number(y) + " "
                                     + QByteArray::number(x + 4) + " " + QByteArray::number(y + 4)
                                     + "]",
                                 "/Dest [@P2 /Fit]"});
    }
    return links;
}
