#pragma once

#include "document/PdfEngine.h"

#include <mupdf/fitz.h>

#include <mutex>

// The full engine. One base context with lock callbacks serves the whole
// process; every thread that calls into MuPDF works on its own clone of it.
class MupdfEngine : public PdfEngine
{
public:
    // The process-wide engine, or null when MuPDF cannot start.
    static MupdfEngine *instance();

    QString name() const override;
    bool canRender() const override { return true; }
    std::unique_ptr<PdfEngineDocument> open(const QString &path, QString *error) override;
    std::unique_ptr<PdfRenderCookie> createCookie() override;
    std::unique_ptr<PdfEngineDocument> openData(const QByteArray &contents, QString *error) override;

    // Bytes MuPDF may keep in its resource store (decoded fonts and images,
    // display data), shared by every thread's context. MuPDF's default is
    // 256 MB, far more than a reader showing one page and its neighbours
    // needs. Measured with the page view on a 311-page text manual (fonts
    // shared by every page): no difference in render time or memory between
    // 8 and 256 MB; on a generated 500-page file with fonts shared and an
    // image per page, rasterising a page not on hand took about 13 ms at
    // 256 MB, 16 ms at 32 MB and 20 ms at 8 MB. 32 MB keeps the shared fonts
    // and the images of the pages around the reader at hand.
    static constexpr size_t RESOURCE_STORE_BYTES = 32u << 20;

    // This thread's context, cloned from the base one on first use and
    // dropped when the thread ends. Null if MuPDF is out of memory.
    static fz_context *threadContext();

private:
    MupdfEngine();
    bool createBaseContext();

    static void lockMutex(void *user, int lock);
    static void unlockMutex(void *user, int lock);
    static void discardMessage(void *user, const char *message);
    static void silence(fz_context *ctx);

    fz_context *_base_context = nullptr; // kept until the process ends
    std::mutex _mutexes[FZ_LOCK_MAX];
};
