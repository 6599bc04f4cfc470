#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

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
    // Rasterises page `pageIndex` (zero-based) at `scale` pixels per point,
    // RGB without alpha, into an image that owns its pixels. Engines that
    // cannot rasterise report an error. `cookie` may be null.
    virtual bool renderPage(int pageIndex, double scale, PdfRenderCookie *cookie,
                            QImage *image, QString *error) = 0;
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
