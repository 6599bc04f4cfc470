/*
 * Builds a two-page PDF form in memory, with text, check box, radio, choice and push button
 * fields, and can write it to a file. PDF objects name each other by number, so everyKind()
 * reserves numbers for objects whose bodies must list later ones and sets those bodies once the
 * lists are complete. The caller's options are spliced into the dictionaries as raw PDF text.
 */
#include "FormPdfFixtures.h"

#include "ObjectPdf.h"

#include <QFile>

namespace FormPdfFixtures {

namespace {

// An indirect reference with generation 0: ref(5) gives "5 0 R".
QByteArray ref(int number)
{
    return QByteArray::number(number) + " 0 R";
}

// Lower left corner first, then upper right. PDF measures y from the bottom of the page, so on
// these pages, 792 high, y = 700 lies near the top.
QByteArray rect(int x0, int y0, int x1, int y1)
{
    return "/Rect [" + QByteArray::number(x0) + ' ' + QByteArray::number(y0) + ' ' + QByteArray::number(x1) + ' '
           + QByteArray::number(y1) + "]";
}

// Builds the document with numbers known before the objects are written.
class Builder
{
public:
    // Takes a number with an empty body; set() must fill it before bytes() is called.
    int reserve()
    {
        return _pdf.add(QByteArray());
    }
    // Object numbers start at 1 and the list at 0, so object 3 is objects[2].
    void set(int number, const QByteArray &body) { _pdf.objects[number - 1] = body; }
    int add(const QByteArray &body) { return _pdf.add(body); }
    QByteArray bytes() const { return _pdf.bytes(); }

private:
    ObjectPdf _pdf;
};

} // namespace

QByteArray everyKind(const Options &options)
{
    Builder b;
    const int catalog = b.reserve();
    const int pages = b.reserve();
    const int page1 = b.reserve();
    const int page2 = b.reserve();
    const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const int on = b.add(ObjectPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 14 14]", "0 0 m 14 14 l 0 14 m 14 0 l S"));
    const int off = b.add(ObjectPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 14 14]", "0 0 14 14 re S"));
    // The state name must match the one /AS or /V uses to pick an appearance: states("Yes") offers
    // /Yes and /Off.
    auto states = [&](const QByteArray &state) {
        return "/AP << /N << /" + state + ' ' + ref(on) + " /Off " + ref(off) + " >> >>";
    };
    const QByteArray widget = "/Type /Annot /Subtype /Widget /F 4 ";
    QList<int> fields;
    QList<int> annots1, annots2;
    // Field and widget share one dictionary here, so its number goes both into the form's fields
    // and into the page's annotations.
    auto field = [&](const QByteArray &body, int page) {
        const int number = b.add("<< " + widget + "/P " + ref(page) + ' ' + body + " >>");
        fields << number;
        (page == page1 ? annots1 : annots2) << number;
        return number;
    };
    field("/FT /Tx /T (name) /TU (Your name) /Ff 2 /MaxLen 20 /DA (/Helv 10 Tf 0 g) " + rect(72, 700, 272, 720)
              + ' ' + options.name_field_entries,
          page1);
    field("/FT /Tx /T (pin) /Ff " + QByteArray::number((1 << 13) | (1 << 24)) + " /MaxLen 4 " + rect(300, 700, 380, 720),
          page1);
    field("/FT /Tx /T (notes) /Ff 4096 " + rect(72, 620, 272, 690), page1);
    field("/FT /Btn /T (agree) /V /Off /AS /Off " + states("Yes") + ' ' + rect(72, 590, 86, 604), page1);
    // The radio group: a parent field with a widget for each choice.
    const int colour = b.reserve();
    // The choices carry neither /FT nor /T: they inherit from the parent. They bypass field()
    // because only the parent belongs in the form's field list.
    const int red = b.add("<< " + widget + "/P " + ref(page1) + " /Parent " + ref(colour) + " /AS /Off " + states("Red")
                          + ' ' + rect(72, 560, 86, 574) + " >>");
    const int blue = b.add("<< " + widget + "/P " + ref(page1) + " /Parent " + ref(colour) + " /AS /Off "
                           + states("Blue") + ' ' + rect(100, 560, 114, 574) + " >>");
    // PDF counts flag bits from 1: 1 << 15 is bit 16, radio, and 1 << 14 is bit 15, no toggling to
    // off, together 49152.
    b.set(colour, "<< /FT /Btn /T (colour) /Ff " + QByteArray::number((1 << 15) | (1 << 14)) + " /V /Off /Kids ["
                      + ref(red) + ' ' + ref(blue) + "] >>");
    fields << colour;
    annots1 << red << blue;
    // Bits 18 and 19: a combo box whose text can also be typed in.
    field("/FT /Ch /T (country) /Ff " + QByteArray::number((1 << 17) | (1 << 18))
              + " /Opt [(France) (Germany)] /V (France) /DV (France) " + rect(72, 520, 222, 540),
          page1);
    // Bit 22 allows several choices. Apple and Banana have export values of their own, a and b;
    // Cherry exports its shown text.
    field("/FT /Ch /T (fruits) /Ff " + QByteArray::number(1 << 21) + " /Opt [[(a) (Apple)] [(b) (Banana)] (Cherry)] "
              + rect(300, 500, 420, 560),
          page1);
    field("/FT /Tx /T (locked) /Ff 1 /V (fixed) " + rect(72, 480, 222, 500), page1);
    // One field, two widgets on two pages.
    const int city = b.reserve();
    const int city1 = b.add("<< " + widget + "/P " + ref(page1) + " /Parent " + ref(city) + ' '
                            + rect(72, 440, 222, 460) + " >>");
    const int city2 = b.add("<< " + widget + "/P " + ref(page2) + " /Parent " + ref(city) + ' '
                            + rect(72, 700, 222, 720) + " >>");
    b.set(city, "<< /FT /Tx /T (city) /Kids [" + ref(city1) + ' ' + ref(city2) + "] >>");
    fields << city;
    annots1 << city1;
    annots2 << city2;
    field("/FT /Tx /T (email) " + rect(300, 440, 450, 460), page1);
    // 65536 is 1 << 16, bit 17: a push button, which keeps no value.
    field("/FT /Btn /T (reset) /Ff 65536 /A << /S /ResetForm >> /MK << /CA (Reset) >> " + rect(72, 400, 140, 420), page1);
    field("/FT /Btn /T (submit) /Ff 65536 /A << /S /SubmitForm /F (https://example.invalid/) >> "
              + rect(160, 400, 230, 420),
          page1);
    // A separate field object with a name already used on page 1, unlike city, which is one field
    // with two widgets.
    field("/FT /Tx /T (email) " + rect(72, 660, 222, 680), page2);
    field("/FT /Tx /T (last) " + rect(72, 620, 222, 640), page2);

    auto list = [](const QList<int> &numbers) {
        QByteArray out = "[";
        for (int number : numbers)
            out += ref(number) + ' ';
        return out + "]";
    };
    const QByteArray page_entries = "/Type /Page /Parent " + ref(pages) + " /MediaBox [0 0 612 792] /Rotate "
                                    + options.page_rotation + " /Resources << >> ";
    // The pages come last because their annotation lists are complete only now.
    b.set(page1, "<< " + page_entries + "/Annots " + list(annots1) + " >>");
    b.set(page2, "<< " + page_entries + "/Annots " + list(annots2) + " >>");
    b.set(pages, "<< /Type /Pages /Kids [" + ref(page1) + ' ' + ref(page2) + "] /Count 2 >>");
    // The name Helv in /DA is looked up in /DR, so the two must agree; size 0 lets the viewer fit
    // the text to the field.
    const int form = b.add("<< /Fields " + list(fields) + " /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv " + ref(font)
                           + " >> >> " + options.form_entries + " >>");
    b.set(catalog, "<< /Type /Catalog /Pages " + ref(pages) + " /AcroForm " + ref(form) + ' '
                       + options.catalog_entries + " >>");
    return b.bytes();
}

// Replaces an existing file. Returns the path, or a null string when opening or writing fails.
QString writeEveryKind(const QString &path, const Options &options)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(everyKind(options)) < 0)
        return QString();
    return path;
}

} // namespace FormPdfFixtures
