/*
 * Starts MuPDF once for the process and gives each calling thread a context of its own. instance()
 * builds the engine and its base context on first use; threadContext() clones that context when a
 * thread first asks and keeps the clone in a thread-local holder. The clones share the base
 * context's store, so MuPDF takes the engine's mutexes through the lock callbacks around shared
 * data. Opening a document is passed on to MupdfDocument.
 */
#include "MupdfEngine.h"

#include "MupdfDocument.h"
#include "MupdfRenderCookie.h"

#include <QFile>

namespace {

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
    // fz_new_context copies this struct, so it can live on the stack. The engine behind `user`
    // must outlive the contexts, since the callbacks find the mutexes through it.
    fz_locks_context locks;
    locks.user = this;
    locks.lock = &MupdfEngine::lockMutex;
    locks.unlock = &MupdfEngine::unlockMutex;
    _base_context = fz_new_context(nullptr, &locks, RESOURCE_STORE_BYTES);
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

std::unique_ptr<PdfRenderCookie> MupdfEngine::createCookie()
{
    return std::make_unique<MupdfRenderCookie>();
}

// Hands out the shared engine, not a new one, so the caller must not delete it.
extern "C" Q_DECL_EXPORT PdfEngine *merolin_create_pdf_engine()
{
    return MupdfEngine::instance();
}
