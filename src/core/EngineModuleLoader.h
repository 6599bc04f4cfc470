#pragma once

#include "ModuleProbe.h"

#include <QString>
#include <QStringList>

#include <memory>

class PdfEngine;

// Loads an engine module (a shared library exporting the engine factory)
// from the first folder that holds it. A module that is absent, cannot be
// loaded or cannot create a working engine yields null: the program then
// runs in a lower engine mode.
class EngineModuleLoader
{
public:
    explicit EngineModuleLoader(QStringList searchFolders);

    // The folders the shipped program searches: beside the executable,
    // then the module folder of the tree it is installed in (found from the
    // executable, whatever the prefix), then the configured install folder.
    static QStringList defaultSearchFolders();
    // The same for a given executable folder; usable before the
    // application object exists.
    static QStringList defaultSearchFolders(const QString &executableFolder);

    PdfEngine *load(const QString &moduleBaseName) const;
    // As load(), for a module that is only a fallback: it is checked in a
    // child process (ModuleProbe) and wrapped in a DeferredEngine, so that
    // its libraries come into this process only when it is first used. Where
    // no child can run, the module is loaded at once. `started` is a check
    // begun earlier with startProbe(), used when it is for the same file.
    PdfEngine *loadDeferred(const QString &moduleBaseName, std::unique_ptr<ModuleProbe> started = nullptr) const;
    // Begins the check of loadDeferred() for the module's first file found
    // and returns at once (null when no folder holds the module).
    std::unique_ptr<ModuleProbe> startProbe(const QString &moduleBaseName) const;
    // Loads one library (a path QLibrary accepts) and asks it for its engine;
    // null when it does not load or makes none. The library stays loaded.
    static PdfEngine *loadLibrary(const QString &libraryPath);

private:
    static QString modulePath(const QString &folder, const QString &moduleBaseName);

    QStringList _search_folders;
};

inline const QString FULL_ENGINE_MODULE = QStringLiteral("merolin-engine-mupdf");
inline const QString BASIC_ENGINE_MODULE = QStringLiteral("merolin-engine-poppler");
