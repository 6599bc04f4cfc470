/*
 * Gives a print job a temporary file in the target's folder and renames it over the target on
 * commit. The constructor reserves the file, the job writes to it, and commit must follow once
 * writing is done; without a successful commit the destructor deletes the temporary file. If none
 * can be created, both paths are the same and the job writes the target directly.
 */
#include "PrintFileTarget.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {
std::filesystem::path fileSystemPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}
} // namespace

PrintFileTarget::PrintFileTarget(const QString &target)
    : _target(target)
    , _temporary(target)
{
    const QFileInfo info(target);
    // For out.pdf the template is .out.pdf.XXXXXX, whose last part Qt replaces to get an unused
    // name. Staying in the same folder lets commit rename the file rather than copy it.
    QTemporaryFile reserved(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    // The file must outlive this local object; from here on the destructor below is what removes
    // it.
    reserved.setAutoRemove(false);
    if (reserved.open()) {
        _temporary = reserved.fileName();
        // The printed file gets the permissions of the one it replaces, or
        // those of a new file.
        reserved.setPermissions(info.exists() ? info.permissions()
                                              : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                    | QFile::ReadOther);
    }
}

PrintFileTarget::~PrintFileTarget()
{
    // When both paths are equal there is no temporary file, and removing it would delete the
    // target.
    if (!_committed && _temporary != _target)
        QFile::remove(_temporary);
}

bool PrintFileTarget::commit(QString *error)
{
    if (_temporary == _target) {
        _committed = true;
        return true;
    }
    // Replaces the target in one step where the system can.
    std::error_code failure;
    std::filesystem::rename(fileSystemPath(_temporary), fileSystemPath(_target), failure);
    if (failure) {
        *error = QStringLiteral("Cannot write %1: %2").arg(_target, QString::fromLocal8Bit(failure.message()));
        // _committed stays false, so the destructor still removes the temporary file.
        return false;
    }
    _committed = true;
    return true;
}
