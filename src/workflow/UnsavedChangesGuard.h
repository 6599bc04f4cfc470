#pragma once

#include <QString>

class DocumentSaver;
class DocumentSession;
class QWidget;

// Asks before the open document goes while it has unsaved changes (close,
// open or drop of another file, exit, a newer version from disk):
// Save / Discard / Cancel, Save by default, Esc cancels.
class UnsavedChangesGuard
{
public:
    UnsavedChangesGuard(DocumentSession &session, DocumentSaver &saver, QWidget *parent_widget);

    // True when the document may go: nothing unsaved, saved now, or the
    // changes discarded. False: the user cancelled or the save failed.
    bool mayLeave();

    static QString questionText(const QString &name);

private:
    DocumentSession &_session;
    DocumentSaver &_saver;
    QWidget *_parent_widget;
};
