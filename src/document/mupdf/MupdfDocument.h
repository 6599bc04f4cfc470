#pragma once

#include "document/PdfEngine.h"

#include <mupdf/fitz.h>

#include <QByteArray>

// A PDF opened with MuPDF. Calls may come from any thread, one at a time
// (the caller serialises them); each call works on the calling thread's
// own MuPDF context.
class MupdfDocument : public PdfEngineDocument
{
public:
    // Null with *error set when MuPDF cannot open the file.
    static std::unique_ptr<MupdfDocument> open(const QByteArray &encoded_path, QString *error);
    ~MupdfDocument() override;

    MupdfDocument(const MupdfDocument &) = delete;
    MupdfDocument &operator=(const MupdfDocument &) = delete;

    bool pageCount(int *count, QString *error) override;
    bool metadata(QVariantMap *map, QString *error) override;
    bool pageText(int pageIndex, QString *text, QString *error) override;
    bool pageTextLayout(int pageIndex, PdfPageText *layout, QString *error) override;
    bool renderPage(int pageIndex, double scale, PdfRenderCookie *cookie, QImage *image,
                    QString *error) override;
    bool pageSize(int pageIndex, QSizeF *points, QString *error) override;
    bool writePdfPages(const QString &path, const QList<int> &pageIndexes, const QSizeF &paper, const QRectF &area,
                       const std::function<bool(int written)> &pageDone, QString *error) override;

    // Rasters larger than this are refused before anything is allocated.
    static constexpr int MAX_RASTER_SIDE = 30000;
    static constexpr qint64 MAX_RASTER_BYTES = 512ll * 1024 * 1024;

private:
    MupdfDocument(fz_document *document, bool locked);

    bool checkUsable(fz_context *ctx, int pageIndex, QString *error);
    bool lookupMetadata(fz_context *ctx, const char *key, QString *value, bool *found,
                        QString *error);

    fz_document *_document;
    bool _locked; // needs a password we do not have
};
