#pragma once

#include <QString>
#include <QStringList>

// Writes the benchmark's input documents: a 100-page text document, a
// 500-page document with text, vector shapes and one image per page, and a
// one-page document whose page nests form XObjects so deeply that drawing
// it keeps the engine busy for seconds, and the text document at 900 pages
// for the search benchmark.
class BenchInputWriter
{
public:
    static QString textDocumentName() { return QStringLiteral("text-100.pdf"); }
    static QString mixedDocumentName() { return QStringLiteral("mixed-500.pdf"); }
    static QString nestedFormsDocumentName() { return QStringLiteral("nested-forms.pdf"); }
    // The text document at 900 pages, for the search benchmark.
    static QString searchDocumentName() { return QStringLiteral("text-900.pdf"); }

    // Writes all of them into `folder`; returns the paths written, or an empty
    // list with `error` set.
    static QStringList writeAll(const QString &folder, QString *error);

    static QByteArray textDocument(int pages);
    static QByteArray mixedDocument(int pages);
    // `depth` levels of forms, each drawing the one below four times, so
    // the page holds 4^depth filled rectangles.
    static QByteArray nestedFormsDocument(int depth);
};
