#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

// The one interface through which the program talks to a PDF engine.
// Engines live in loadable modules; nothing here may throw across the
// module boundary, so every failure comes back as `false` plus a message.

// Lets another thread stop a rasterisation that is in progress.
class PdfRenderCookie
{
public:
    virtual ~PdfRenderCookie() = default;
    // Safe to call from any thread, any number of times.
    virtual void abort() = 0;
};

// Where one character of a page's text sits, in points from the top-left
// corner of the page as it is shown (its own rotation applied), the same
// orientation as a rasterised page. Floats keep cached pages small.
struct PdfTextBox
{
    float left = 0, top = 0, right = 0, bottom = 0;

    bool isEmpty() const { return !(right > left) || !(bottom > top); }
    QRectF rect() const { return QRectF(QPointF(left, top), QPointF(right, bottom)); }
};

// A page's text in the engine's reading order with a box for every UTF-16
// unit of `text` (both units of a surrogate pair carry the character's box).
// Lines end with '\n', whose box is empty, as are the boxes of spaces the
// engine inserts between words.
struct PdfPageText
{
    QSizeF page_size; // points, as shown
    QString text;
    QList<PdfTextBox> boxes;

    qint64 byteSize() const
    {
        return qint64(sizeof(PdfPageText)) + text.size() * qint64(sizeof(QChar))
               + boxes.size() * qint64(sizeof(PdfTextBox));
    }
};

// An open document. Not thread-safe: the caller serialises every call
// (the document model's engine lock). Destroying it closes the document.
class PdfEngineDocument
{
public:
    virtual ~PdfEngineDocument() = default;

    virtual bool pageCount(int *count, QString *error) = 0;
    // The document-information map as the engine reports it.
    virtual bool metadata(QVariantMap *map, QString *error) = 0;
    virtual bool pageText(int pageIndex, QString *text, QString *error) = 0;
    // The text of page `pageIndex` (zero-based) with the position of each
    // character, for search and selection. Engines without positions say so.
    virtual bool pageTextLayout(int pageIndex, PdfPageText *layout, QString *error)
    {
        Q_UNUSED(pageIndex);
        Q_UNUSED(layout);
        if (error)
            *error = QStringLiteral("This engine cannot locate text on the page");
        return false;
    }
    // Rasterises page `pageIndex` (zero-based) at `scale` pixels per point,
    // RGB without alpha, into an image that owns its pixels. Engines that
    // cannot rasterise report an error. `cookie` may be null.
    virtual bool renderPage(int pageIndex, double scale, PdfRenderCookie *cookie,
                            QImage *image, QString *error) = 0;
    // Writes the pages `pageIndexes` (zero-based, in this order) into a new
    // PDF file at `path` as vector pages of `paper` points, each scaled to
    // fit `area` (points from the paper's top-left) and centred in it.
    // `pageDone` hears the number of pages written so far; false from it
    // stops the writing (the file is then incomplete). Engines that cannot
    // write PDF report an error.
    virtual bool writePdfPages(const QString &path, const QList<int> &pageIndexes, const QSizeF &paper,
                               const QRectF &area, const std::function<bool(int written)> &pageDone, QString *error)
    {
        Q_UNUSED(path);
        Q_UNUSED(pageIndexes);
        Q_UNUSED(paper);
        Q_UNUSED(area);
        Q_UNUSED(pageDone);
        if (error)
            *error = QStringLiteral("This engine cannot write PDF pages");
        return false;
    }
    // The size of page `pageIndex` in points, as it would be rasterised.
    // Engines that cannot tell report an error.
    virtual bool pageSize(int pageIndex, QSizeF *points, QString *error)
    {
        Q_UNUSED(pageIndex);
        Q_UNUSED(points);
        if (error)
            *error = QStringLiteral("Page sizes are not available");
        return false;
    }
};

class PdfEngine
{
public:
    virtual ~PdfEngine() = default;

    virtual QString name() const = 0;
    virtual bool canRender() const = 0;
    virtual std::unique_ptr<PdfEngineDocument> open(const QString &path, QString *error) = 0;
    virtual std::unique_ptr<PdfRenderCookie> createCookie() = 0;
};

// Every engine module exports this factory with C linkage. It returns null
// when the engine cannot work on this machine. The engine lives until the
// process ends.
#define MEROLIN_ENGINE_FACTORY_SYMBOL "merolin_create_pdf_engine"
using MerolinEngineFactory = PdfEngine *(*)();
