/*
 * Forwards engine calls to a real engine that engine() loads on the first request and then hands
 * out for the rest of the run. A failed load is final too, because the once flag is spent either
 * way: name() is then empty, canRender() is false, and the open calls return null with a message
 * naming the path.
 */
#include "DeferredEngine.h"

#include "EngineModuleLoader.h"

#include <utility>

DeferredEngine::DeferredEngine(QString libraryPath)
    : _library_path(std::move(libraryPath))
{
}

PdfEngine *DeferredEngine::engine() const
{
    // Search and text extraction may ask from their own threads.
    std::call_once(_load_once, [this] { _engine = EngineModuleLoader::loadLibrary(_library_path); });
    return _engine;
}

bool DeferredEngine::isLoaded() const
{
    // Reads the pointer without going through engine(), so asking never triggers the load; the
    // atomic lets this run beside a load on another thread.
    return _engine != nullptr;
}

QString DeferredEngine::name() const
{
    const PdfEngine *loaded = engine();
    return loaded ? loaded->name() : QString();
}

bool DeferredEngine::canRender() const
{
    const PdfEngine *loaded = engine();
    return loaded && loaded->canRender();
}

std::unique_ptr<PdfEngineDocument> DeferredEngine::open(const QString &path, QString *error)
{
    if (PdfEngine *loaded = engine())
        return loaded->open(path, error);
    if (error)
        *error = QStringLiteral("The engine module %1 could not be loaded").arg(_library_path);
    return nullptr;
}

std::unique_ptr<PdfEngineDocument> DeferredEngine::openData(const QByteArray &contents, QString *error)
{
    if (PdfEngine *loaded = engine())
        return loaded->openData(contents, error);
    if (error)
        *error = QStringLiteral("The engine module %1 could not be loaded").arg(_library_path);
    return nullptr;
}

std::unique_ptr<PdfRenderCookie> DeferredEngine::createCookie()
{
    PdfEngine *loaded = engine();
    return loaded ? loaded->createCookie() : nullptr;
}
