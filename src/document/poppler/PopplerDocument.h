#pragma once

#include "core/PdfEngine.h"

#include <QByteArray>

#include <memory>

namespace poppler {
class document;
class page;
}

// A PDF read with poppler. While it is locked (a user password is needed)
// it answers nothing but its lock state: poppler keeps no catalog for a file
// it could not decrypt. Not thread-safe; the caller serialises calls.
class PopplerDocument : public PdfEngineDocument
{
public:
    // `contents` are the bytes a document read from memory points into.
    explicit PopplerDocument(std::unique_ptr<poppler::document> document,
                             const QByteArray &contents = QByteArray());
    ~PopplerDocument() override;

    bool pageCount(int *count, QString *error) override;
    // Every entry of the document-information dictionary, keys as poppler
    // names them.
    bool metadata(QVariantMap *map, QString *error) override;
    bool pageText(int pageIndex, QString *text, QString *error) override;
    // Built from poppler's words: a space after each word poppler marks so,
    // a line break where the next word no longer shares the line.
    bool pageTextLayout(int pageIndex, PdfPageText *layout, QString *error) override;
    bool pageSize(int pageIndex, QSizeF *points, QString *error) override;
    bool renderPage(int pageIndex, double scale, PdfRenderCookie *cookie, QImage *image,
                    QString *error) override;
    // Titles, nesting and open state only: poppler-cpp gives no targets, so
    // every entry comes without a page.
    bool outline(QList<PdfOutlineEntry> *entries, QString *error) override;
    bool isLocked() const override;
    bool unlock(const QString &password) override;
    bool isEncrypted() const override;

private:
    // The page, or null with `error` set when it is out of range or unreadable.
    std::unique_ptr<poppler::page> openPage(int pageIndex, QString *error);

    bool refuseLocked(QString *error) const;

    QByteArray _contents; // declared first: outlives the document reading it
    std::unique_ptr<poppler::document> _document;
};
