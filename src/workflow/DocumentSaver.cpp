/*
 * Saves the open document by writing it to a hidden temporary file beside the target and renaming
 * that over the target. save() and saveCopyTo() decide whether a write may go ahead and whether it
 * adds to the original bytes or writes the file whole; both then go through writeTo(), which runs
 * _write_step on a background thread. _saving is set during that step and blocks save(), saveAs(),
 * canSave() and canSaveAs(). noteSaved() is called only after writeTo() succeeds, and before saved
 * or savedCopy is emitted, so a failure keeps the changes marked as unsaved.
 */
#include "DocumentSaver.h"

#include "core/PdfEngine.h"
#include "document/DocumentSource.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "tools/BackgroundTask.h"
#include "ui/UiPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryFile>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString SAVE_TITLE = QStringLiteral("Save");

// Pushes a written file's bytes to the disk before it takes the original's
// place, so a crash cannot leave an empty file under the original's name.
bool syncToDisk(const QString &path, QString *error)
{
#ifndef Q_OS_WIN
    // A fresh descriptor is enough, since fsync() flushes the file's data whichever descriptor
    // wrote it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0)
            ::close(fd);
        *error = QStringLiteral("The file could not be written to the disk");
        return false;
    }
    ::close(fd);
#else
    Q_UNUSED(path);
    Q_UNUSED(error);
#endif
    return true;
}

// Puts the written file in the original's place in one step. Windows'
// rename refuses an existing target; MoveFileEx replaces it.
bool replaceFile(const QString &written, const QString &target)
{
#ifdef Q_OS_WIN
    // The strings behind utf16() live until the whole expression ends, so both pointers stay valid
    // during the call. MOVEFILE_WRITE_THROUGH makes it return only once the move has reached the
    // disk; syncFolder() does nothing on this platform.
    return MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(written).utf16()),
                       reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(target).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != 0;
#else
    return std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) == 0;
#endif
}

// Flushes the folder's own entry, so that the rename itself survives a crash. The result is
// ignored because the new file is already in place by then.
void syncFolder(const QString &folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// The engine reads a file not held in memory from disk as it goes: one
// rewritten in place (same file, other bytes) no longer holds what it read.
bool rewrittenInPlace(const DocumentSource &source)
{
    if (source.heldInMemory() || source.fileUnchanged())
        return false;
    const FileIdentity now = FileIdentity::of(source.path());
    // Inode numbers are unique only within a device, so both must match. A file replaced by a
    // rename has another inode and gives false, as does one that was deleted; save() then goes on
    // to ask the user instead of refusing.
    return now.exists && now.device == source.identity().device && now.inode == source.identity().inode;
}

// Worded to follow "Could not save <name>: " and left without a final full stop, because report()
// adds both around it.
const QString REWRITTEN_TEXT = QStringLiteral("the file was rewritten on disk while open, so the document can no longer "
                                              "be read from it. Open it again to annotate the new version");

bool sameFile(const QString &a, const QString &b)
{
    // Canonical paths resolve symbolic links, so a link to the open file counts as that file. They
    // are empty for a file that does not exist, which would make two missing files look equal, so
    // absolute paths are compared in that case.
    const QFileInfo left(a), right(b);
    if (left.exists() && right.exists())
        return left.canonicalFilePath() == right.canonicalFilePath();
    return left.absoluteFilePath() == right.absoluteFilePath();
}

} // namespace

DocumentSaver::DocumentSaver(DocumentSession &session, QWidget *parent_widget, QObject *parent)
    : QObject(parent)
    , _session(session)
    , _parent_widget(parent_widget)
{
    // The default step captures this and runs on the background thread that writeTo() starts;
    // setWriteStep() replaces it.
    _write_step = [this](const QString &path, bool incremental, QString *error) {
        return engineWrite(path, incremental, error);
    };
}

QString DocumentSaver::changedOnDiskText(const QString &name)
{
    return QStringLiteral("%1 has changed on disk since it was opened. Overwrite it, save a copy, or cancel?").arg(name);
}

bool DocumentSaver::canSave() const
{
    return _session.isOpen() && _session.changes().hasUnsavedChanges() && !_saving;
}

bool DocumentSaver::canSaveAs() const
{
    return _session.isOpen() && !_saving;
}

QString DocumentSaver::fileName() const
{
    return QFileInfo(_session.filePath()).fileName();
}

bool DocumentSaver::isReadOnly(const QString &path) const
{
    // The folder matters even when the file itself is writable, because a save creates a temporary
    // file there and renames it. A folder that does not exist counts as read-only too.
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    // Permission bits too: for root every file is writable to access().
    if (!folder.isWritable() || !(folder.permissions() & QFile::WriteOwner))
        return true;
    // A rename needs rights on the folder rather than on the file, so without this test a
    // write-protected file could be replaced. A target that does not exist yet passes.
    return file.exists() && (!file.isWritable() || !(file.permissions() & QFile::WriteOwner));
}

bool DocumentSaver::save()
{
    if (!_session.isOpen() || _saving)
        return false;
    // This comes before the check for unsaved changes, so that the check sees the changes as this
    // call leaves them.
    _session.changes().prepareForSave();
    if (!_session.changes().hasUnsavedChanges())
        return true;
    const QString path = _session.filePath();
    const std::shared_ptr<const DocumentSource> source = _session.source();
    const bool changed_on_disk = source && !source->fileUnchanged();
    // Refused before any question is asked, since neither overwriting nor saving a copy could
    // work: saveCopyTo() refuses for the same reason.
    if (source && rewrittenInPlace(*source)) {
        report(path, REWRITTEN_TEXT);
        return false;
    }
    if (changed_on_disk) {
        // Yes overwrites, Save writes a copy.
        const auto answer = UiPrompts::question(_parent_widget, SAVE_TITLE, changedOnDiskText(fileName()),
                                                QMessageBox::Yes | QMessageBox::Save | QMessageBox::Cancel,
                                                QMessageBox::Cancel);
        // If the user then picks the document's own path without compacting, saveCopyTo() comes
        // back to save() and this question is asked again.
        if (answer == QMessageBox::Save)
            return saveAs();
        if (answer != QMessageBox::Yes)
            return false;
    }
    if (isReadOnly(path)) {
        const auto answer = UiPrompts::question(
            _parent_widget, SAVE_TITLE,
            QStringLiteral("%1 cannot be written: the file or its folder is read-only. Save a copy under another name?")
                .arg(fileName()),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
        return answer == QMessageBox::Yes && saveAs();
    }
    // The original bytes are added to only while they are what the engine
    // reads: a file rewritten in place since is written whole.
    const bool incremental = !changed_on_disk || (source && source->heldInMemory());
    QString error;
    if (!writeTo(path, incremental, &error)) {
        report(path, error);
        return false;
    }
    _session.changes().noteSaved();
    _session.showStatus(QStringLiteral("Saved %1").arg(fileName()));
    Q_EMIT saved(path);
    return true;
}

bool DocumentSaver::saveAs()
{
    if (!_session.isOpen() || _saving)
        return false;
    _session.changes().prepareForSave();
    const QFileInfo current(_session.filePath());
    // Goes in as the preselected filter and comes back as the one the user chose, which is how
    // compacting is requested.
    QString filter = PDF_FILTER;
    const QString chosen =
        UiPrompts::getSaveFileName(_parent_widget, QStringLiteral("Save As"), current.absoluteFilePath(),
                                   PDF_FILTER + QStringLiteral(";;") + COMPACT_FILTER, &filter);
    if (chosen.isEmpty())
        return false;
    QString path = chosen;
    // Only a name without any suffix is completed: "report" becomes "report.pdf", while
    // "report.v2" stays as it is because "v2" counts as its suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    return saveCopyTo(path, filter == COMPACT_FILTER);
}

bool DocumentSaver::saveCopyTo(const QString &path, bool compact)
{
    // Choosing the document's own file is a plain save, with the questions save() asks. Compacting
    // onto that file carries on here, since save() has no way to ask for a whole rewrite.
    if (sameFile(path, _session.filePath()) && !compact)
        return save();
    if (isReadOnly(path)) {
        report(path, QStringLiteral("The file or its folder is read-only"));
        return false;
    }
    const std::shared_ptr<const DocumentSource> source = _session.source();
    if (source && rewrittenInPlace(*source)) {
        report(path, REWRITTEN_TEXT);
        return false;
    }
    // An incremental write needs the original bytes. If the file was replaced on disk and is not
    // held in memory, this is false and the copy is written whole even without compacting.
    const bool readable_original = !source || source->fileUnchanged() || source->heldInMemory();
    QString error;
    if (!writeTo(path, !compact && readable_original, &error)) {
        report(path, error);
        return false;
    }
    // Reached when the document was compacted onto its own file: the reader stays on the same
    // path, so saved is emitted rather than savedCopy.
    if (sameFile(path, _session.filePath())) {
        _session.changes().noteSaved();
        Q_EMIT saved(path);
        return true;
    }
    // The copy holds the changes; the reader goes over to it.
    _session.changes().noteSaved();
    _session.showStatus(QStringLiteral("Saved %1").arg(QFileInfo(path).fileName()));
    Q_EMIT savedCopy(path);
    return true;
}

bool DocumentSaver::engineWrite(const QString &path, bool incremental, QString *error)
{
    PDFDocument &document = _session.document();
    // Held for the whole write, and taken before the engine document is fetched, so other code
    // that takes this lock waits until the write is done.
    QMutexLocker locker(&document.engineLock());
    PdfEngineDocument *engine_document = document.engineDocument();
    if (!engine_document) {
        *error = QStringLiteral("This engine cannot save documents");
        return false;
    }
    PdfSaveOptions options;
    options.incremental = incremental;
    return engine_document->saveTo(path, options, error);
}

bool DocumentSaver::writeTo(const QString &path, bool incremental, QString *error)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        *error = QStringLiteral("The folder %1 does not exist").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // A name of its own in the same folder, so the rename stays on one disk.
    QTemporaryFile reserved(folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    // The file has to outlast this object's hold on it, so the failure branch below removes it by
    // hand.
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        *error = QStringLiteral("Cannot write in %1: %2").arg(QDir::toNativeSeparators(folder), reserved.errorString());
        return false;
    }
    // The name is complete only after open() has replaced the XXXXXX; for report.pdf it starts
    // with ".report.pdf.".
    const QString temporary = reserved.fileName();
    reserved.close();

    _saving = true;
    _session.showBusy(QStringLiteral("Saving %1...").arg(target.fileName()));
    bool written = false;
    QString failure;
    // A copy, so that setWriteStep() cannot change the function while it is running.
    const WriteStep step = _write_step;
    // The step writes to these locals by reference and they are read right afterwards, so run()
    // must not return before it has finished. A failed write skips the sync and keeps its own
    // error text.
    BackgroundTask::run([&] {
        written = step(temporary, incremental, &failure) && syncToDisk(temporary, &failure);
    });
    _session.showIdle();
    _saving = false;

    if (written) {
        // QTemporaryFile creates its file for the owner alone. The target's permissions are
        // therefore copied before the rename, and a new file becomes writable by its owner and
        // readable by everyone.
        const QFileDevice::Permissions permissions =
            target.exists() ? QFile::permissions(path)
                            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                  | QFileDevice::ReadOther;
        QFile::setPermissions(temporary, permissions);
        if (!replaceFile(temporary, path)) {
            written = false;
            failure = QStringLiteral("The new file could not take the place of %1").arg(target.fileName());
        }
    }
    // Covers a failed write, sync or rename; in each case the target has not been touched and only
    // the temporary file goes.
    if (!written) {
        QFile::remove(temporary);
        *error = failure.isEmpty() ? QStringLiteral("The file could not be written") : failure;
        return false;
    }
    syncFolder(folder);
    return true;
}

void DocumentSaver::report(const QString &path, const QString &error)
{
    UiPrompts::critical(_parent_widget, SAVE_TITLE,
                        QStringLiteral("Could not save %1: %2. The changes are still open here.")
                            .arg(QFileInfo(path).fileName(), error));
}
