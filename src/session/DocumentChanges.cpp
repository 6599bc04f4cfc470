/*
 * Counts changes since the last save and signals only when the count leaves or returns to zero,
 * not on every change.
 */
#include "DocumentChanges.h"

DocumentChanges::DocumentChanges(QObject *parent)
    : QObject(parent)
{
}

void DocumentChanges::noteChange()
{
    setCount(_unsaved + 1);
}

void DocumentChanges::noteSaved()
{
    setCount(0);
}

void DocumentChanges::reset()
{
    setCount(0);
}

void DocumentChanges::setCount(int count)
{
    const bool was = hasUnsavedChanges();
    _unsaved = count;
    if (was != hasUnsavedChanges())
        Q_EMIT unsavedChangesChanged(hasUnsavedChanges());
}
