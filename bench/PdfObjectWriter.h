#pragma once

#include <QByteArray>
#include <QList>

// Assembles a PDF file from numbered objects and writes a cross-reference
// table with exact offsets. Object numbers are handed out first, so objects
// can refer to each other before their bodies exist.
class PdfObjectWriter
{
public:
    int reserve();
    void set(int number, const QByteArray &body);
    void setStream(int number, const QByteArray &dictionaryEntries, const QByteArray &data);
    int add(const QByteArray &body);
    int addStream(const QByteArray &dictionaryEntries, const QByteArray &data);

    // The whole file, with `rootNumber` as /Root and `infoNumber` (0: none) as /Info.
    QByteArray finish(int rootNumber, int infoNumber = 0) const;

private:
    QList<QByteArray> _bodies; // index = object number - 1
};
