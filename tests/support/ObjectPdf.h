#pragma once

#include <QByteArray>
#include <QList>

// A PDF put together from the bodies of its objects, numbered from 1 in
// the order given, with an exact cross-reference table: for fixtures whose
// structure is the point (destination trees, fonts, forms, annotations).
// Streams are written as they are given ("<< /Length n >>\nstream\n...").
struct ObjectPdf
{
    QList<QByteArray> objects;
    int root = 1;      // object number of the catalogue
    int info = 0;      // object number of the Info dictionary; 0: none
    QByteArray version = "1.7";

    // Adds an object and returns its number.
    int add(const QByteArray &body)
    {
        objects.append(body);
        return int(objects.size());
    }
    // A stream object's body around `data`.
    static QByteArray stream(const QByteArray &dictionary_entries, const QByteArray &data);
    QByteArray bytes() const;
};
