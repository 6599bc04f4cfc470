/*
 * Walks the search folders in order and takes the first module that yields an engine, moving on
 * when one does not load or makes none. load() brings a module into this process at once, while
 * startProbe() and loadDeferred() work as a pair: the first starts a child check on the first file
 * found, the second collects the answer and returns a DeferredEngine that has loaded nothing yet.
 * Outside Linux loadDeferred() is simply load().
 */
#include "EngineModuleLoader.h"

#include "DeferredEngine.h"
#include "PdfEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <utility>

EngineModuleLoader::EngineModuleLoader(QStringList searchFolders)
    : _search_folders(std::move(searchFolders))
{
}

QStringList EngineModuleLoader::defaultSearchFolders()
{
    // applicationDirPath() needs the application object; without one, the empty folder leaves only
    // the configured install folder in the list.
    return defaultSearchFolders(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}

QStringList EngineModuleLoader::defaultSearchFolders(const QString &executableFolder)
{
    QStringList folders;
    if (!executableFolder.isEmpty()) {
        folders << executableFolder;
        const QString installed = QDir::cleanPath(
            QDir(executableFolder).filePath(QStringLiteral(MEROLIN_MODULE_DIR_FROM_EXECUTABLE)));
        folders << installed;
    }
    const QString configured = QStringLiteral(MEROLIN_INSTALLED_MODULE_DIR);
    if (!folders.contains(configured))
        folders << configured;
    return folders;
}

PdfEngine *EngineModuleLoader::load(const QString &moduleBaseName) const
{
    for (const QString &folder : _search_folders) {
        // QLibrary adds the platform's prefix and suffix to the base name.
        if (PdfEngine *engine = loadLibrary(QDir(folder).filePath(moduleBaseName)))
            return engine;
    }
    return nullptr;
}

PdfEngine *EngineModuleLoader::loadLibrary(const QString &libraryPath)
{
    // Kept loaded for the whole run: the engine it creates lives that long.
    auto *library = new QLibrary(libraryPath);
    if (!library->load()) {
        delete library;
        return nullptr;
    }
    auto factory = reinterpret_cast<MerolinEngineFactory>(library->resolve(MEROLIN_ENGINE_FACTORY_SYMBOL));
    if (!factory) {
        // Deleting a QLibrary does not unload it, so the unload has to come first.
        library->unload();
        delete library;
        return nullptr;
    }
    return factory();
}

// The file name QLibrary would try first on this platform.
QString EngineModuleLoader::modulePath(const QString &folder, const QString &moduleBaseName)
{
    // The file check and the probe's dlopen add no prefix or suffix themselves: base name x in /a
    // must become /a/libx.so.
    return QDir(folder).filePath(QStringLiteral("lib%1.so").arg(moduleBaseName));
}

std::unique_ptr<ModuleProbe> EngineModuleLoader::startProbe(const QString &moduleBaseName) const
{
#ifdef Q_OS_LINUX
    for (const QString &folder : _search_folders) {
        const QString path = modulePath(folder, moduleBaseName);
        if (QFileInfo(path).isFile())
            return std::make_unique<ModuleProbe>(path);
    }
#else
    Q_UNUSED(moduleBaseName);
#endif
    return nullptr;
}

PdfEngine *EngineModuleLoader::loadDeferred(const QString &moduleBaseName, std::unique_ptr<ModuleProbe> started) const
{
#ifdef Q_OS_LINUX
    for (const QString &folder : _search_folders) {
        const QString path = modulePath(folder, moduleBaseName);
        if (!QFileInfo(path).isFile())
            continue;
        // The early probe is used only for its own path; the move leaves started null, so later
        // folders get a fresh probe.
        std::unique_ptr<ModuleProbe> probe = started && started->libraryPath() == path
                                                 ? std::move(started)
                                                 : std::make_unique<ModuleProbe>(path);
        switch (probe->result()) {
        case ModuleProbe::Result::MakesEngine:
            return new DeferredEngine(path);
        case ModuleProbe::Result::Fails:
            continue;
        case ModuleProbe::Result::NotRun:
            // No child gave an answer, so the module is tested by really loading it here.
            if (PdfEngine *engine = loadLibrary(path))
                return engine;
            continue;
        }
    }
    return nullptr;
#else
    Q_UNUSED(started);
    return load(moduleBaseName);
#endif
}
