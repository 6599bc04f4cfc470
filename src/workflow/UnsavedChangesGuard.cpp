/*
 * Decides whether the open document may go, and asks the user only when it has unsaved changes and
 * no save is running.
 */
#include "UnsavedChangesGuard.h"

#include "DocumentSaver.h"
#include "session/DocumentSession.h"
#include "ui/UiPrompts.h"

#include <QFileInfo>

UnsavedChangesGuard::UnsavedChangesGuard(DocumentSession &session, DocumentSaver &saver, QWidget *parent_widget)
    : _session(session)
    , _saver(saver)
    , _parent_widget(parent_widget)
{
}

QString UnsavedChangesGuard::questionText(const QString &name)
{
    return QStringLiteral("Save changes to %1 before closing?").arg(name);
}

bool UnsavedChangesGuard::mayLeave()
{
    // A save under way finishes first; the document cannot go meanwhile.
    if (_saver.isSaving())
        return false;
    // Tested after the running save, so even a document without unsaved changes stays while it is
    // being written.
    if (!_session.isOpen() || !_session.changes().hasUnsavedChanges())
        return true;
    const QString name = QFileInfo(_session.filePath()).fileName();
    const auto answer = UiPrompts::question(_parent_widget, QStringLiteral("Unsaved Changes"), questionText(name),
                                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                            QMessageBox::Save);
    // The save's own result decides: when it returns false, the document stays open.
    if (answer == QMessageBox::Save)
        return _saver.save();
    // Discarded changes go with the document (its next open starts clean).
    return answer == QMessageBox::Discard;
}
