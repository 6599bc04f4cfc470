/*
 * Finds an engine module by trying its base name in one folder after another, in list order, and
 * returns the first engine a factory makes. A folder that fails at any step only moves the search
 * on to the next.
 */
#include "EngineModuleLoader.h"

#include "document/PdfEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <utility>

EngineModuleLoader::EngineModuleLoader(QStringList searchFolders)
    : _search_folders(std::move(searchFolders))
{
}

QStringList EngineModuleLoader::defaultSearchFolders()
{
    // applicationDirPath() needs an application object; without one, only the configured folder is
    // searched.
    return defaultSearchFolders(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}

QStringList EngineModuleLoader::defaultSearchFolders(const QString &executableFolder)
{
    QStringList folders;
    if (!executableFolder.isEmpty()) {
        folders << executableFolder;
        // Folds "..": "/opt/x/bin" with "../lib/m" becomes "/opt/x/lib/m", a form the textual
        // comparison below can match.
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
        // Kept loaded for the whole run: the engine it creates lives that long.
        auto *library = new QLibrary(QDir(folder).filePath(moduleBaseName));
        if (!library->load()) {
            delete library;
            continue;
        }
        auto factory = reinterpret_cast<MerolinEngineFactory>(
            library->resolve(MEROLIN_ENGINE_FACTORY_SYMBOL));
        if (!factory) {
            // Deleting a QLibrary does not unload it, so this is done explicitly.
            library->unload();
            delete library;
            continue;
        }
        if (PdfEngine *engine = factory())
            return engine;
    }
    return nullptr;
}
