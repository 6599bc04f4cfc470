#include "MupdfEngine.h"

#include "MupdfDocument.h"
#include "MupdfRenderCookie.h"
#include "MupdfStore.h"

#include <QFile>

#include <atomic>
#include <cstdlib>

#if defined(Q_OS_WIN)
#include <malloc.h>
#define MEROLIN_BLOCK_SIZE(p) _msize(p)
#elif defined(Q_OS_MACOS)
#include <malloc/malloc.h>
#define MEROLIN_BLOCK_SIZE(p) malloc_size(p)
#else
#include <malloc.h>
#define MEROLIN_BLOCK_SIZE(p) malloc_usable_size(p)
#endif

namespace {

// Every byte MuPDF allocates, counted as the C library hands it out: the
// store, parsed objects, glyphs, display lists and pages being drawn.
std::atomic<qint64> g_heap_bytes{0};
std::atomic<qint64> g_heap_peak{0};
std::atomic<qint64> g_store_peak{0};
// The most MuPDF held since freed room was last given back to the system.
std::atomic<qint64> g_heap_high_since_return{0};

void raisePeak(std::atomic<qint64> &peak, qint64 value)
{
    qint64 known = peak.load(std::memory_order_relaxed);
    while (value > known && !peak.compare_exchange_weak(known, value, std::memory_order_relaxed)) {
    }
}

void countBlock(void *block, qint64 sign)
{
    if (!block)
        return;
    const qint64 now = g_heap_bytes.fetch_add(sign * qint64(MEROLIN_BLOCK_SIZE(block)),
                                              std::memory_order_relaxed)
                       + sign * qint64(MEROLIN_BLOCK_SIZE(block));
    if (sign > 0) {
        raisePeak(g_heap_peak, now);
        raisePeak(g_heap_high_since_return, now);
    }
}

void *countedMalloc(void *, size_t size)
{
    void *block = std::malloc(size);
    countBlock(block, 1);
    return block;
}

void *countedRealloc(void *, void *old, size_t size)
{
    const qint64 old_size = old ? qint64(MEROLIN_BLOCK_SIZE(old)) : 0;
    void *block = std::realloc(old, size);
    if (!block && size)
        return nullptr; // the old block is untouched
    g_heap_bytes.fetch_sub(old_size, std::memory_order_relaxed);
    countBlock(block, 1);
    return block;
}

void countedFree(void *, void *block)
{
    countBlock(block, -1);
    std::free(block);
}

// Drops this thread's cloned context when the thread ends.
struct ThreadContext
{
    fz_context *context = nullptr;
    ~ThreadContext()
    {
        if (context)
            fz_drop_context(context);
    }
};

thread_local ThreadContext t_thread_context;

} // namespace

MupdfEngine::MupdfEngine() = default;

MupdfEngine *MupdfEngine::instance()
{
    // Never destroyed: thread contexts cloned from the base one may still be
    // dropped during process exit.
    static MupdfEngine *engine = [] {
        auto *created = new MupdfEngine;
        if (created->createBaseContext())
            return created;
        // The static keeps this null, so a failed start is not tried again in this process.
        delete created;
        return static_cast<MupdfEngine *>(nullptr);
    }();
    return engine;
}

bool MupdfEngine::createBaseContext()
{
    fz_locks_context locks;
    locks.user = this;
    locks.lock = &MupdfEngine::lockMutex;
    locks.unlock = &MupdfEngine::unlockMutex;
    fz_alloc_context alloc;
    alloc.user = nullptr;
    alloc.malloc = &countedMalloc;
    alloc.realloc = &countedRealloc;
    alloc.free = &countedFree;
    _base_context = fz_new_context(&alloc, &locks, RESOURCE_STORE_BYTES);
    if (!_base_context)
        return false;
    silence(_base_context);
    bool registered = true;
    fz_try(_base_context)
        fz_register_document_handlers(_base_context);
    fz_catch(_base_context)
        registered = false;
    return registered;
}

void MupdfEngine::lockMutex(void *user, int lock)
{
    static_cast<MupdfEngine *>(user)->_mutexes[lock].lock();
}

void MupdfEngine::unlockMutex(void *user, int lock)
{
    static_cast<MupdfEngine *>(user)->_mutexes[lock].unlock();
}

void MupdfEngine::discardMessage(void *, const char *)
{
    // Failures reach the program through fz_caught_message; MuPDF's own
    // console chatter about repaired files would only clutter the log.
}

void MupdfEngine::silence(fz_context *ctx)
{
    fz_set_warning_callback(ctx, &MupdfEngine::discardMessage, nullptr);
    fz_set_error_callback(ctx, &MupdfEngine::discardMessage, nullptr);
}

fz_context *MupdfEngine::threadContext()
{
    if (!t_thread_context.context) {
        MupdfEngine *engine = instance();
        if (!engine)
            return nullptr;
        // A failed clone is not remembered: the holder stays null and the thread's next call tries
        // again.
        t_thread_context.context = fz_clone_context(engine->_base_context);
        if (t_thread_context.context)
            silence(t_thread_context.context);
    }
    return t_thread_context.context;
}

QString MupdfEngine::name() const
{
    return QStringLiteral("MuPDF %1").arg(QStringLiteral(FZ_VERSION));
}

std::unique_ptr<PdfEngineDocument> MupdfEngine::open(const QString &path, QString *error)
{
    return MupdfDocument::open(QFile::encodeName(path), error);
}

std::unique_ptr<PdfEngineDocument> MupdfEngine::openData(const QByteArray &contents, QString *error)
{
    return MupdfDocument::openData(contents, error);
}

qint64 MupdfEngine::heapBytes()
{
    return g_heap_bytes.load(std::memory_order_relaxed);
}

void MupdfEngine::returnFreedMemory()
{
#if defined(__GLIBC__)
    // A page read fills the store and its buffers on a render thread; the
    // room they leave when the store is brought down stays in that thread's
    // malloc arena (the start-up heap raises the trim threshold), and a
    // book read page after page grows by it. Once MuPDF holds much less
    // than it did, the free pages go back to the system.
    const qint64 now = heapBytes();
    if (g_heap_high_since_return.load(std::memory_order_relaxed) - now < FREED_BEFORE_RETURN)
        return;
    g_heap_high_since_return.store(now, std::memory_order_relaxed);
    malloc_trim(0);
#endif
}

void MupdfEngine::noteStoreSize(qint64 bytes)
{
    raisePeak(g_store_peak, bytes);
}

bool MupdfEngine::storeCensus(PdfEngineStoreCensus *census)
{
    fz_context *ctx = threadContext();
    if (!ctx || !MupdfStore::census(ctx, census))
        return false;
    noteStoreSize(census->bytes);
    census->peak_bytes = g_store_peak.load(std::memory_order_relaxed);
    census->heap_bytes = heapBytes();
    census->heap_peak = g_heap_peak.load(std::memory_order_relaxed);
    return true;
}

std::unique_ptr<PdfRenderCookie> MupdfEngine::createCookie()
{
    return std::make_unique<MupdfRenderCookie>();
}

// Hands out the shared engine, not a new one, so the caller must not delete it.
extern "C" Q_DECL_EXPORT PdfEngine *merolin_create_pdf_engine()
{
    return MupdfEngine::instance();
}
