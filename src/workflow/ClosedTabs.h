#pragma once

#include "PagePositionStore.h"

#include <QList>

#include <optional>

// The tabs closed last, newest on top, for Ctrl+Shift+T: each file with
// where its tab stood and the place the reader was at in it.
class ClosedTabs
{
public:
    static constexpr int MAX_KEPT = 20;

    struct Entry
    {
        PagePositionStore::Position place;
        int index = 0;
    };

    void push(const Entry &entry);
    // The newest entry whose file still exists; older ones whose file is
    // gone are passed over and dropped.
    std::optional<Entry> pop();
    bool isEmpty() const { return _entries.isEmpty(); }
    int size() const { return static_cast<int>(_entries.size()); }

private:
    QList<Entry> _entries;
};
