#pragma once

#include "core/PdfEngine.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <QByteArray>
#include <QHash>
#include <QSet>

// A PDF opened with MuPDF. Calls may come from any thread, one at a time
// (the caller serialises them); each call works on the calling thread's
// own MuPDF context.
class MupdfDocument : public PdfEngineDocument
{
public:
    // Null with *error set when MuPDF cannot open the file.
    static std::unique_ptr<MupdfDocument> open(const QByteArray &encoded_path, QString *error);
    // The same from the file's bytes, which the document keeps while it lives.
    static std::unique_ptr<MupdfDocument> openData(const QByteArray &contents, QString *error);
    ~MupdfDocument() override;

    MupdfDocument(const MupdfDocument &) = delete;
    MupdfDocument &operator=(const MupdfDocument &) = delete;

    bool pageCount(int *count, QString *error) override;
    bool metadata(QVariantMap *map, QString *error) override;
    bool pageText(int pageIndex, QString *text, QString *error) override;
    bool pageTextLayout(int pageIndex, PdfPageText *layout, QString *error) override;
    bool renderPage(int pageIndex, double scale, PdfRenderCookie *cookie, QImage *image,
                    QString *error) override;
    bool renderPageFindingImages(int pageIndex, double scale, PdfRenderCookie *cookie, QImage *image,
                                 QList<QRect> *image_areas, QString *error) override;
    void readPageAhead(int pageIndex) override;
    bool pageSize(int pageIndex, QSizeF *points, QString *error) override;
    bool outline(QList<PdfOutlineEntry> *entries, QString *error) override;
    bool pageLinks(int pageIndex, PdfPageLinks *links, QString *error) override;
    bool isLocked() const override { return _locked; }
    bool unlock(const QString &password) override;
    bool isEncrypted() const override { return _encrypted; }
    bool writePdfPages(const QString &path, const QList<int> &pageIndexes, const QSizeF &paper, const QRectF &area,
                       const std::function<bool(int written)> &pageDone, QString *error) override;
    bool writePrintFile(const PdfPrintFileJob &job, PdfPrintFileResult *result, QString *error) override;
    // MupdfMetadata.cpp and MupdfNamedDestinations.cpp.
    bool documentDetails(PdfDocumentDetails *details, QString *error) override;
    bool pageResources(PdfPageResources *resources, const std::function<bool(int done)> &pageDone,
                       QString *error) override;
    bool pageLabels(QList<PdfPageLabelRange> *ranges, QString *error) override;
    PdfPageLayout pageLayout() override;
    bool namedDestination(const QString &name, int *page, QPointF *position, bool *has_position,
                          QString *error) override;
    // MupdfAnnotations.cpp.
    bool pageAnnotations(int pageIndex, QList<PdfAnnotation> *annotations, QString *error) override;
    bool addAnnotation(int pageIndex, const PdfNewAnnotation &annotation, int *id, QString *error) override;
    bool changeAnnotation(int pageIndex, int id, const PdfAnnotation &changed, QString *error) override;
    bool deleteAnnotation(int pageIndex, int id, QString *error) override;
    void setDrawsAnnotations(bool draws) override { _draws_annotations = draws; }
    bool saveTo(const QString &path, const PdfSaveOptions &options, QString *error) override;
    bool saveToMemory(const PdfSaveOptions &options, QByteArray *contents, QString *error) override;
    // MupdfForms.cpp.
    bool formSummary(PdfFormSummary *summary, QString *error) override;
    bool pageFormFields(int pageIndex, QList<PdfFormField> *fields, QString *error) override;
    bool setFormFieldValue(int pageIndex, int id, const PdfFormValue &value, const QList<int> &sharing_pages,
                           QList<int> *changed_pages, QString *error) override;

    // Rasters larger than this are refused before anything is allocated.
    static constexpr int MAX_RASTER_SIDE = 30000;
    static constexpr qint64 MAX_RASTER_BYTES = 512ll * 1024 * 1024;

private:
    MupdfDocument(fz_document *document, const QByteArray &contents);
    static std::unique_ptr<MupdfDocument> adopt(fz_context *ctx, fz_document *document,
                                                const QByteArray &contents, QString *error);

    bool checkUsable(fz_context *ctx, int pageIndex, QString *error);
    // renderPage, noting where pictures land when `image_areas` is given.
    bool renderInto(int pageIndex, double scale, PdfRenderCookie *cookie, QImage *image, QList<QRect> *image_areas,
                    QString *error);
    // The thread's context and the PDF behind the document, for a call that
    // reads the file's own objects: false, with why, when the thread has no
    // context or the document is still locked. A document that is no PDF
    // fails with `not_pdf`, or passes with a null *pdf where it is empty.
    bool beginPdfCall(fz_context **ctx, pdf_document **pdf, const QString &not_pdf, QString *error);
    // Marks what the open has read, which stays parsed as long as the
    // document is open.
    void markOpenStructure(fz_context *ctx);
    // After a page: MuPDF's store is brought down to what the budget keeps,
    // decoded images first, leaving what the page used since `recent`
    // (MupdfStore::recentMark before it); parsed objects nothing holds are
    // let go once they have grown by the budget's allowance.
    void keepWithinBudget(fz_context *ctx, const void *recent);
    void letParsedObjectsGo(fz_context *ctx);
    // The page read ahead if it is `pageIndex` (the caller drops it), or
    // null; a page read ahead that is not wanted now is dropped.
    fz_display_list *takePageReadAhead(fz_context *ctx, int pageIndex);
    void dropPageReadAhead(fz_context *ctx);
    void noteAnnotationsChanged(fz_context *ctx);
    // Reads every object once before the first change, so that a damaged
    // file is rebuilt while nothing is changed yet. Call inside fz_try.
    static void settleBeforeChange(fz_context *ctx, pdf_document *pdf);
    struct OutlineWalk
    {
        int budget = 0;    // entries still to read
        QSet<int> seen;    // object numbers of the entries read
        const int *page_objects = nullptr; // the page tree's map, when loaded
    };
    QList<PdfOutlineEntry> convertOutline(fz_context *ctx, pdf_document *pdf, pdf_obj *first,
                                          int depth, int page_count, OutlineWalk *walk);
    // 1-based page of `uri` inside this document, 0 when it has none;
    // `position` is set when the target names a point on the page.
    // `page_objects` is the page tree's map while it is loaded, or null.
    int resolveTarget(fz_context *ctx, const char *uri, int page_count, const int *page_objects,
                      QPointF *position, bool *has_position);
    bool lookupMetadata(fz_context *ctx, const char *key, QString *value, bool *found,
                        QString *error);

    fz_document *_document;
    bool _locked = false; // needs a password we do not have
    bool _encrypted = false;
    bool _structure_marked = false; // objects parsed by the open are kept
    // MuPDF's memory outside its store after the last letting go, -1: none yet.
    qint64 _parsed_baseline = -1;
    QByteArray _contents; // the bytes a document opened from memory reads
    // Page bounds of link targets already looked up; pages never change.
    QHash<int, fz_rect> _page_bounds;
    // One page interpreted ahead of its first render.
    fz_display_list *_read_ahead = nullptr;
    int _read_ahead_page = -1;
    bool _draws_annotations = true;
};
