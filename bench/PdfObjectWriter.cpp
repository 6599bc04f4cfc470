/*
 * Collects object bodies in memory and joins them into a complete PDF file. A number comes from
 * reserve(), directly or through the add functions, its body may follow later, and finish() lays
 * everything out in number order.
 */
#include "PdfObjectWriter.h"

int PdfObjectWriter::reserve()
{
    // The placeholder keeps an object that is never filled in valid. The new list size is the
    // number, so the first is 1.
    _bodies.append(QByteArray("null"));
    return static_cast<int>(_bodies.size());
}

void PdfObjectWriter::set(int number, const QByteArray &body)
{
    _bodies[number - 1] = body;
}

void PdfObjectWriter::setStream(int number, const QByteArray &dictionaryEntries, const QByteArray &data)
{
    set(number, "<< " + dictionaryEntries + " /Length " + QByteArray::number(data.size())
                    + " >>\nstream\n" + data + "\nendstream");
}

int PdfObjectWriter::add(const QByteArray &body)
{
    const int number = reserve();
    set(number, body);
    return number;
}

int PdfObjectWriter::addStream(const QByteArray &dictionaryEntries, const QByteArray &data)
{
    const int number = reserve();
    setStream(number, dictionaryEntries, data);
    return number;
}

QByteArray PdfObjectWriter::finish(int rootNumber, int infoNumber) const
{
    QByteArray file("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n");
    QList<qsizetype> offsets;
    for (int i = 0; i < _bodies.size(); ++i) {
        // Taken before the object is appended, so it points at its number. The header is 15 bytes
        // long, which puts object 1 at offset 15.
        offsets.append(file.size());
        file += QByteArray::number(i + 1) + " 0 obj\n" + _bodies[i] + "\nendobj\n";
    }
    const qsizetype xrefOffset = file.size();
    // One more than the objects, for the free entry 0 that heads the table.
    file += "xref\n0 " + QByteArray::number(_bodies.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, hence the padding and the space before the newline: 15
    // becomes 0000000015.
    for (qsizetype offset : offsets)
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file += "trailer\n<< /Size " + QByteArray::number(_bodies.size() + 1) + " /Root "
            + QByteArray::number(rootNumber) + " 0 R";
    if (infoNumber > 0)
        file += " /Info " + QByteArray::number(infoNumber) + " 0 R";
    file += " >>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return file;
}
