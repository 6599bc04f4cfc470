#pragma once

#include <QObject>

#include <atomic>

// Whether the open document has changes (annotations added or deleted)
// that are not in its file yet. A document that is opened, reloaded or
// closed starts without any.
class DocumentChanges : public QObject
{
    Q_OBJECT

public:
    explicit DocumentChanges(QObject *parent = nullptr);

    bool hasUnsavedChanges() const { return _unsaved > 0; }
    // Changes made since the last save (or the open).
    int unsavedCount() const { return _unsaved; }

    void noteChange();
    // The changes are in the file now.
    void noteSaved();
    // The document went or came anew.
    void reset();
    // A save is about to start: edits still in progress go into the document.
    void prepareForSave() { Q_EMIT aboutToSave(); }

Q_SIGNALS:
    void unsavedChangesChanged(bool unsaved);
    void aboutToSave();

private:
    void setCount(int count);

    // Read by jobs on other threads too.
    std::atomic<int> _unsaved{0};
};
