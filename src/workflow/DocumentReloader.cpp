#include "DocumentReloader.h"

#include "DocumentPath.h"
#include "document/BackgroundPreparation.h"
#include "document/DocumentSource.h"
#include "document/FileIdentity.h"
#include "document/PDFDocument.h"
#include "document/PdfFileEnd.h"
#include "document/PreparedDocument.h"
#include "ui/PasswordDialog.h"
#include "ui/UiPrompts.h"
#include "session/DocumentSession.h"
#include "session/PageDisplay.h"

#include <QFileInfo>
#include <QScopedValueRollback>

#include <algorithm>
#include <optional>

DocumentReloader::DocumentReloader(DocumentSession &session, QWidget *dialog_parent, QObject *parent)
    : QObject(parent)
    , _session(session)
    , _document(&session.document())
    , _dialog_parent(dialog_parent)
    , _preparation(new BackgroundPreparation(this))
{
    _quiet_timer.setSingleShot(true);
    _quiet_timer.setInterval(QUIET_MS);
    connect(&_quiet_timer, &QTimer::timeout, this, &DocumentReloader::on_quiet);
    _unfinished_timer.setSingleShot(true);
    _unfinished_timer.setInterval(UNFINISHED_QUIET_MS);
    connect(&_unfinished_timer, &QTimer::timeout, this, &DocumentReloader::on_unfinished_quiet);
    connect(&_watcher, &QFileSystemWatcher::fileChanged, this, &DocumentReloader::on_path_changed);
    // A file replaced by rename or deleted and written anew shows up as a
    // change of its folder; the file's own watch is gone by then.
    connect(&_watcher, &QFileSystemWatcher::directoryChanged, this, &DocumentReloader::on_path_changed);
    connect(_document, &PDFDocument::documentLoaded, this, &DocumentReloader::watch_open_file);
    connect(_document, &PDFDocument::documentClosed, this, [this] {
        if (!_document->isReloading())
            stop_watching();
    });
}

DocumentReloader::~DocumentReloader() = default;

void DocumentReloader::setEnabled(bool enabled)
{
    _enabled = enabled;
    if (!enabled) {
        _quiet_timer.stop();
        _unfinished_timer.stop();
        // Nothing will replace the version on screen: its pages render again.
        _document->holdRenders(false);
    }
}

// The engine handle of a file not held in memory reads the file itself:
// once that may be another version than the one opened, renders wait for
// the reload rather than draw pages of two versions.
void DocumentReloader::hold_renders_while_unsure()
{
    const std::shared_ptr<const DocumentSource> source = _document->source();
    if (source && !source->heldInMemory())
        _document->holdRenders(true);
}

void DocumentReloader::release_renders_if_safe()
{
    const std::shared_ptr<const DocumentSource> source = _document->source();
    if (!source || !_document->rendersHeld())
        return;
    // A file replaced by rename or deleted leaves the opened one readable
    // through the open handle; one rewritten in place does not.
    const FileIdentity now = FileIdentity::of(source->path());
    const FileIdentity &opened = source->identity();
    const bool same_file = now.exists && now.device == opened.device && now.inode == opened.inode;
    if (now == opened || !same_file)
        _document->holdRenders(false);
}

QString DocumentReloader::file_name() const
{
    return DocumentPath::fileName(_path);
}

void DocumentReloader::watch_open_file()
{
    const QString path = _document->filePath();
    if (path == _path && !_path.isEmpty()) {
        // A reload of the same file: make sure a replaced file is watched again.
        if (!_watcher.files().contains(_path) && QFileInfo(_path).isFile())
            _watcher.addPath(_path);
        return;
    }
    stop_watching();
    _path = path;
    _reported_removed = false;
    if (_path.isEmpty())
        return;
    _watcher.addPath(_path);
    _watcher.addPath(QFileInfo(_path).absolutePath());
}

void DocumentReloader::stop_watching()
{
    _quiet_timer.stop();
    _unfinished_timer.stop();
    _changed_while_reading = false;
    const QStringList watched = _watcher.files() + _watcher.directories();
    if (!watched.isEmpty())
        _watcher.removePaths(watched);
    _path.clear();
}

void DocumentReloader::on_path_changed()
{
    if (_path.isEmpty() || !_enabled)
        return;
    // The watch of a file replaced by rename ends with the old file.
    if (!_watcher.files().contains(_path) && QFileInfo(_path).isFile())
        _watcher.addPath(_path);
    hold_renders_while_unsure();
    _unfinished_timer.stop();
    _quiet_timer.start();
}

void DocumentReloader::on_quiet()
{
    if (_path.isEmpty() || !_enabled)
        return;
    const std::shared_ptr<const DocumentSource> source = _document->source();
    const QFileInfo info(_path);
    release_renders_if_safe();
    if (!info.exists()) {
        if (!_reported_removed)
            Q_EMIT statusMessage(QStringLiteral("%1 was removed from disk").arg(file_name()));
        _reported_removed = true;
        return;
    }
    _reported_removed = false;
    // A change of the folder or of the file's rights alone leaves the file
    // as it was opened.
    if (source && source->fileUnchanged())
        return;
    if (_preparation->isRunning() || _asking_password) {
        _changed_while_reading = true;
        return;
    }
    read_when_whole();
}

// A file cut short would open by repair as a document of its first part:
// it waits a further while unchanged in case the writer is only pausing.
void DocumentReloader::read_when_whole()
{
    if (PdfFileEnd::isWhole(_path)) {
        start_reload();
        return;
    }
    _unfinished = FileIdentity::of(_path);
    _unfinished_timer.start();
}

void DocumentReloader::on_unfinished_quiet()
{
    if (_path.isEmpty() || !_enabled)
        return;
    if (FileIdentity::of(_path) != _unfinished) {
        // Changed again: the change's own quiet period decides.
        _quiet_timer.start();
        return;
    }
    if (_preparation->isRunning() || _asking_password) {
        _changed_while_reading = true;
        return;
    }
    start_reload();
}

void DocumentReloader::start_reload()
{
    _changed_while_reading = false;
    _preparation->start(_path, _document->source(),
                        [this](std::shared_ptr<PreparedDocument> prepared) { finish_reload(prepared); });
}

void DocumentReloader::finish_reload(const std::shared_ptr<PreparedDocument> &prepared)
{
    if (_path.isEmpty() || prepared->filePath() != _path)
        return;
    if (_changed_while_reading) {
        // Read while the writer was still at work: read the newest version.
        _changed_while_reading = false;
        read_when_whole();
        return;
    }
    if (prepared->needsPassword() && !ask_new_password(*prepared))
        return;
    if (!prepared->isReady()) {
        Q_EMIT statusMessage(
            QStringLiteral("%1 changed on disk and cannot be read; showing the last good version").arg(file_name()));
        return;
    }
    if (_may_replace) {
        _checking_unsaved = true;
        const bool replace = _may_replace();
        _checking_unsaved = false;
        if (_reload_after_check) {
            // Saved meanwhile: the file now holds that version.
            _reload_after_check = false;
            start_reload();
            return;
        }
        if (!replace) {
            Q_EMIT statusMessage(
                QStringLiteral("%1 changed on disk; the version with unsaved changes stays").arg(file_name()));
            return;
        }
    }
    PageDisplay *display = _session.display();
    const std::optional<PageDisplayState> shown =
        display ? std::optional<PageDisplayState>(display->displayState()) : std::nullopt;
    _document->adoptReloaded(*prepared);
    if (shown && _session.display() == display)
        display->restoreDisplayState(*shown);
    Q_EMIT reloaded();
    Q_EMIT statusMessage(QStringLiteral("Reloaded %1").arg(file_name()));
}

void DocumentReloader::reloadNow()
{
    if (_path.isEmpty())
        return;
    if (_checking_unsaved) {
        _reload_after_check = true;
        return;
    }
    if (_enabled || _preparation->isRunning())
        return;
    start_reload();
}

// Asked once per version; Cancel keeps the version on screen until the
// file changes again.
bool DocumentReloader::ask_new_password(PreparedDocument &prepared)
{
    bool given = false;
    {
        const QScopedValueRollback<bool> asking(_asking_password, true);
        given = UiPrompts::askPassword(
            _dialog_parent, file_name(), [&prepared](const QString &password) { return prepared.tryPassword(password); },
            PasswordDialog::changedPromptText(file_name()));
    }
    if (_changed_while_reading || _path.isEmpty() || prepared.filePath() != _path) {
        // Changed again (or closed) while the question was up.
        if (_changed_while_reading && !_path.isEmpty()) {
            _changed_while_reading = false;
            read_when_whole();
        }
        return false;
    }
    if (!given) {
        Q_EMIT statusMessage(
            QStringLiteral("%1 changed on disk and needs a new password; showing the last good version").arg(file_name()));
        return false;
    }
    return true;
}

