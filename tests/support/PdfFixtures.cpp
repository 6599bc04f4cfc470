/*
 * Writes small PDFs for tests, plain or password-protected, and some deliberately damaged.
 * `makePdf` fixes the object numbers, builds each body from the options and passes it to
 * PdfWriter, which records its offset; `finish` then adds the table and trailer. An Encryption
 * made from the password supplies the keys: strings and page contents go through it under the
 * number of the object that holds them. The remaining functions cut the result short or save it.
 */
#include "PdfFixtures.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

#include <array>
#include <utility>
#include <vector>

namespace {

const QByteArray PASSWORD_PADDING = QByteArray::fromHex(
    "28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");
// Enters the key computation and is also written as the trailer's /ID; both have to match, or a
// reader derives a different key.
const QByteArray DOCUMENT_ID = QByteArray::fromHex("6d65726f6c696e2d666978747572652d");
// Used twice as well: as /P in the encryption dictionary and, as four bytes FC FF FF FF, in the
// key.
const qint32 PERMISSIONS = -4;

// The key stream starts afresh on each call and is XORed onto the data, so the same call also
// decrypts and the length stays the same. The key must not be empty, as its size is a divisor.
QByteArray rc4(const QByteArray &key, const QByteArray &data)
{
    std::array<unsigned char, 256> state{};
    for (int i = 0; i < 256; ++i)
        state[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xff;
        std::swap(state[i], state[j]);
    }
    QByteArray out(data.size(), '\0');
    for (int n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xff;
        j = (j + state[i]) & 0xff;
        std::swap(state[i], state[j]);
        out[n] = static_cast<char>(data[n] ^ state[(state[i] + state[j]) & 0xff]);
    }
    return out;
}

QByteArray md5(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

QByteArray padPassword(const QString &password)
{
    // Always gives 32 bytes: a password of 3 is followed by the first 29 padding bytes, and a
    // longer one is cut at 32.
    return (password.toLatin1() + PASSWORD_PADDING).left(32);
}

QByteArray littleEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
    return out;
}

// Standard security handler, revision 2 (RC4, 40-bit key); the owner
// password equals the user password.
struct Encryption
{
    bool enabled = false;
    QByteArray key;
    QByteArray owner_entry;
    QByteArray user_entry;

    explicit Encryption(const QString &password)
    {
        // Without a password the object stays disabled, and `apply` returns its data unchanged.
        if (password.isEmpty())
            return;
        enabled = true;
        // The order matters: the key hashes the owner entry, and the user entry is encrypted with
        // the key. Five bytes are the 40 bits declared as /Length.
        owner_entry = rc4(md5(padPassword(password)).left(5), padPassword(password));
        key = md5(padPassword(password) + owner_entry + littleEndian(quint32(PERMISSIONS), 4)
                  + DOCUMENT_ID)
                  .left(5);
        user_entry = rc4(key, PASSWORD_PADDING);
    }

    QByteArray apply(int object_number, const QByteArray &data) const
    {
        if (!enabled)
            return data;
        // Each object has a key of its own, hashed from the 5-byte key, three bytes of object
        // number and two of generation, here 0. Data encrypted under one number is therefore
        // unreadable inside another object. Ten bytes are kept: the key's five plus those five.
        const QByteArray object_key = md5(key + littleEndian(quint32(object_number), 3)
                                          + littleEndian(0, 2))
                                          .left(10);
        return rc4(object_key, data);
    }
};

bool isPlainAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Parentheses and backslashes would end or alter a PDF string, so they are escaped: a(b) becomes
// (a\(b\)).
QByteArray literalString(const QByteArray &bytes)
{
    QByteArray escaped;
    for (char c : bytes) {
        if (c == '(' || c == ')' || c == '\\')
            escaped.append('\\');
        escaped.append(c);
    }
    return '(' + escaped + ')';
}

QByteArray textBytes(const QString &text)
{
    if (isPlainAscii(text))
        return text.toLatin1();
    QByteArray utf16 = QByteArray::fromHex("FEFF");
    // High byte first, as the mark FE FF announces: "é" becomes FE FF 00 E9.
    for (QChar c : text) {
        utf16.append(static_cast<char>(c.unicode() >> 8));
        utf16.append(static_cast<char>(c.unicode() & 0xff));
    }
    return utf16;
}

// A string object inside object `object_number`, encrypted when needed.
QByteArray pdfString(const QString &text, int object_number, const Encryption &encryption)
{
    // Encrypted bytes can have any value, so they are written in hex, which needs no escaping.
    if (encryption.enabled)
        return '<' + encryption.apply(object_number, textBytes(text)).toHex() + '>';
    if (isPlainAscii(text))
        return literalString(text.toLatin1());
    return '<' + textBytes(text).toHex() + '>';
}

QByteArray number(double value)
{
    // Fixed notation, because PDF numbers have no exponent form: 612 gives 612.00.
    return QByteArray::number(value, 'f', 2);
}

class PdfWriter
{
public:
    // Has to run before the first `object`, since offsets count from the start of the header and
    // this replaces whatever was collected.
    void begin()
    {
        _data = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    }

    void object(int object_number, const QByteArray &body)
    {
        // `finish` lists every number from 1 up as in use, so the numbers handed in must leave no
        // gaps.
        if (_offsets.size() <= object_number)
            _offsets.resize(object_number + 1, 0);
        _offsets[object_number] = _data.size();
        _data += QByteArray::number(object_number) + " 0 obj\n" + body + "\nendobj\n";
    }

    QByteArray finish(const QByteArray &trailer_entries)
    {
        const qint64 xref_offset = _data.size();
        const int size = static_cast<int>(_offsets.size());
        _data += "xref\n0 " + QByteArray::number(size) + "\n";
        _data += "0000000000 65535 f \n";
        for (int i = 1; i < size; ++i)
            _data += QByteArray::number(_offsets[i]).rightJustified(10, '0') + " 00000 n \n";
        _data += "trailer\n<< /Size " + QByteArray::number(size) + trailer_entries + " >>\n";
        _data += "startxref\n" + QByteArray::number(xref_offset) + "\n%%EOF\n";
        return _data;
    }

private:
    QByteArray _data;
    std::vector<qint64> _offsets;
};

QByteArray infoDictionary(const FixtureOptions &options, int object_number,
                          const Encryption &encryption)
{
    const std::pair<const char *, QString> entries[] = {
        {"/Title", options.title},     {"/Author", options.author},
        {"/Subject", options.subject}, {"/Creator", options.creator},
        {"/Producer", options.producer},
    };
    // The separator decides only the layout: all entries on one line, or each on a line of its
    // own. Empty values are left out altogether.
    const QByteArray separator = options.info_on_own_lines ? "\n" : " ";
    QByteArray body = "<<" + separator;
    for (const auto &[key, value] : entries) {
        if (!value.isEmpty())
            body += key + QByteArray(" ") + pdfString(value, object_number, encryption) + separator;
    }
    return body + ">>";
}

QByteArray pageContent(const FixtureOptions &options, int page_index)
{
    const QString text = page_index < options.page_texts.size()
                             ? options.page_texts.at(page_index)
                             : QStringLiteral("Page %1").arg(page_index + 1);
    QByteArray latin;
    // Characters outside printable ASCII are drawn as question marks, one for each UTF-16 unit, so
    // a surrogate pair gives two.
    for (QChar c : text)
        latin.append(c.unicode() >= 0x20 && c.unicode() < 0x7f ? char(c.unicode()) : '?');
    QByteArray content = "BT /F1 24 Tf 72 " + number(options.height - 100) + " Td "
                         + literalString(latin) + " Tj ET\n";
    for (int i = 0; i < options.busy_operations; ++i) {
        // Many large filled curves make rasterising slow.
        const int x = (i * 37) % 500, y = (i * 53) % 700;
        const auto n = [](int v) { return QByteArray::number(v); };
        content += "0." + n(i % 10) + " g " + n(x) + " " + n(y) + " m " + n(x + 100) + " "
                   + n(y + 80) + " " + n(x + 40) + " " + n(y + 160) + " " + n(x + 200) + " "
                   + n(y) + " c f\n";
    }
    return content;
}

} // namespace

QByteArray makePdf(const FixtureOptions &options)
{
    const Encryption encryption(options.user_password);
    const int pages = qMax(0, options.pages);
    // The bodies below spell out references such as "3 0 R" and "4 0 R" as text, so this order
    // cannot change without them. Pages start at 5 and take two numbers each: three pages use 5 to
    // 10, and the encryption dictionary gets 11.
    enum { InfoObject = 1, CatalogObject, PagesObject, FontObject, FirstPageObject };
    const int encrypt_object = FirstPageObject + 2 * pages;

    PdfWriter writer;
    writer.begin();
    writer.object(InfoObject, infoDictionary(options, InfoObject, encryption));
    writer.object(CatalogObject, "<< /Type /Catalog /Pages 3 0 R >>");

    // With `kids_loop` the page tree names itself as its first child, before any real pages.
    QByteArray kids = options.kids_loop ? "3 0 R" : "";
    for (int i = 0; i < pages; ++i)
        kids += (kids.isEmpty() ? "" : " ") + QByteArray::number(FirstPageObject + 2 * i) + " 0 R";
    // `count_text` is written as it stands, so /Count may disagree with the pages or not be a
    // number.
    const QByteArray count =
        options.count_text.isEmpty() ? QByteArray::number(pages) : options.count_text;
    writer.object(PagesObject, "<< /Type /Pages\n/Kids [" + kids + "]\n/Count " + count + "\n>>");
    writer.object(FontObject, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");

    const QByteArray media_box = "[0 0 " + number(options.width) + " " + number(options.height) + "]";
    for (int i = 0; i < pages; ++i) {
        const int page_object = FirstPageObject + 2 * i;
        const int content_object = page_object + 1;
        writer.object(page_object, "<< /Type /Page /Parent 3 0 R /MediaBox " + media_box
                                       + " /Resources << /Font << /F1 4 0 R >> >> /Contents "
                                       + QByteArray::number(content_object) + " 0 R >>");
        // Encrypted under the content object's number, not the page's, and before the length is
        // taken from the result.
        const QByteArray content = encryption.apply(content_object, pageContent(options, i));
        writer.object(content_object, "<< /Length " + QByteArray::number(content.size())
                                          + " >>\nstream\n" + content + "\nendstream");
    }

    QByteArray trailer = " /Root 2 0 R /Info 1 0 R";
    // This dictionary holds what a reader needs to work out the key, so its own strings are not
    // encrypted. Being the last number, it leaves no gap when absent.
    if (encryption.enabled) {
        writer.object(encrypt_object, "<< /Filter /Standard /V 1 /R 2 /Length 40 /P "
                                          + QByteArray::number(PERMISSIONS) + " /O <"
                                          + encryption.owner_entry.toHex() + "> /U <"
                                          + encryption.user_entry.toHex() + "> >>");
        trailer += " /Encrypt " + QByteArray::number(encrypt_object) + " 0 R";
    }
    const QByteArray id = "<" + DOCUMENT_ID.toHex() + ">";
    trailer += " /ID [" + id + " " + id + "]";
    return writer.finish(trailer);
}

QByteArray truncatedPdf(const FixtureOptions &options, int bytes_cut)
{
    // Cuts from the end, where the trailer is: 6 bytes remove just the end marker and its line
    // break. A cut larger than the file gives empty data.
    const QByteArray whole = makePdf(options);
    return whole.left(qMax(0, int(whole.size()) - bytes_cut));
}

QString writeBytes(const QString &path, const QByteArray &bytes)
{
    // Truncating keeps no tail of a longer earlier file. The path is returned even if the file
    // cannot be opened.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

QString writePdf(const QString &path, const FixtureOptions &options)
{
    return writeBytes(path, makePdf(options));
}
