/*
 * Works as a bounded stack: push adds at the end and drops the oldest entry beyond the limit, pop
 * takes from the end.
 */
#include "ClosedTabs.h"

#include <QFileInfo>

void ClosedTabs::push(const Entry &entry)
{
    if (entry.place.path.isEmpty())
        return;
    _entries.append(entry);
    if (_entries.size() > MAX_KEPT)
        _entries.removeFirst();
}

std::optional<ClosedTabs::Entry> ClosedTabs::pop()
{
    while (!_entries.isEmpty()) {
        const Entry entry = _entries.takeLast();
        if (QFileInfo(entry.place.path).isFile())
            return entry;
    }
    return std::nullopt;
}
