#pragma once

#include <QString>
#include <QStringList>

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

private:
    QStringList _search_folders;
};

inline const QString FULL_ENGINE_MODULE = QStringLiteral("merolin-engine-mupdf");
inline const QString BASIC_ENGINE_MODULE = QStringLiteral("merolin-engine-poppler");
