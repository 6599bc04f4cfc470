/*
 * Puts off loading an engine module until the engine is first needed. Calls that need it go
 * through engine(), which loads the library, resolves the factory and stores the outcome once;
 * while that is null, they answer with an empty name, false or a null pointer.
 */
#include "DeferredEngine.h"

#include <QLibrary>

#include <utility>

DeferredEngine::DeferredEngine(QString libraryPath)
    : _library_path(std::move(libraryPath))
{
}

// The module stays loaded: QLibrary's destructor leaves it in the process.
DeferredEngine::~DeferredEngine() = default;

PdfEngine *DeferredEngine::engine() const
{
    // Search and text extraction may ask from their own threads.
    std::call_once(_load_once, [this] {
        auto library = std::make_unique<QLibrary>(_library_path);
        PdfEngine *made = nullptr;
        if (library->load()) {
            if (auto factory = reinterpret_cast<MerolinEngineFactory>(library->resolve(MEROLIN_ENGINE_FACTORY_SYMBOL)))
                made = factory();
        }
        if (made)
            _library = std::move(library);
        // Null is stored as well: the call_once has then completed, so a failed load is not tried
        // again.
        _engine = made;
    });
    return _engine;
}

bool DeferredEngine::isLoaded() const
{
    // Reads the stored pointer without going through engine(), so asking does not trigger the
    // load.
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

std::unique_ptr<PdfRenderCookie> DeferredEngine::createCookie()
{
    PdfEngine *loaded = engine();
    return loaded ? loaded->createCookie() : nullptr;
}
