/*
 * Cleans paths as text through Qt, leaving symbolic links unresolved; relative ones start at the
 * working directory.
 */
#include "DocumentPath.h"

#include <QDir>
#include <QFileInfo>

QString DocumentPath::normalised(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QString DocumentPath::fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}
