#pragma once

#include "MupdfLock.h"
#include "core/PdfEngine.h"
#include "document/DocumentMemoryBudget.h"

#include <mupdf/fitz.h>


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
    bool storeCensus(PdfEngineStoreCensus *census) override;

    // Bytes MuPDF's resource store (fonts, colour spaces, images) may hold
    // while a page is read, shared by every thread's context; between pages
    // it keeps less (MupdfDocument::keepWithinBudget). MuPDF's default is
    // 256 MB.
    static constexpr size_t RESOURCE_STORE_BYTES = size_t(DocumentMemoryBudget::ENGINE_STORE);

    // This thread's context, cloned from the base one on first use and
    // dropped when the thread ends. Null if MuPDF is out of memory.
    static fz_context *threadContext();

    // Bytes MuPDF holds now, in every context and document.
    static qint64 heapBytes();
    // Gives the room MuPDF freed back to the system once it is a few
    // megabytes; called between pages, off the GUI thread.
    static void returnFreedMemory();
    static constexpr qint64 FREED_BEFORE_RETURN = 4 * 1024 * 1024;
    // Keeps the most the store held after a page, for the census.
    static void noteStoreSize(qint64 bytes);

private:
    MupdfEngine();
    bool createBaseContext();

    static void lockMutex(void *user, int lock);
    static void unlockMutex(void *user, int lock);
    static void discardMessage(void *user, const char *message);
    static void silence(fz_context *ctx);

    fz_context *_base_context = nullptr; // kept until the process ends
    MupdfLock _mutexes[FZ_LOCK_MAX];
};
