/*
 * Joins the object bodies into a file, noting where each one starts, and closes it with a
 * cross-reference table and trailer built from those offsets.
 */
#include "ObjectPdf.h"

// Adds /Length itself, from the size of the data, so the entries passed in should not contain one.
QByteArray ObjectPdf::stream(const QByteArray &dictionary_entries, const QByteArray &data)
{
    return "<< " + dictionary_entries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
           + "\nendstream";
}

QByteArray ObjectPdf::bytes() const
{
    QByteArray pdf = "%PDF-" + version + "\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Must come before the append; entry i belongs to object i + 1, which keeps the table free
        // of gaps.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root " + QByteArray::number(root)
           + " 0 R";
    if (info > 0)
        pdf += " /Info " + QByteArray::number(info) + " 0 R";
    pdf += " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
