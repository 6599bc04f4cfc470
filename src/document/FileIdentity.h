#pragma once

#include <QString>

#include <cstdint>

// Which file a path named at one moment: its device, inode, size and
// modification time. Two readings compare equal while nobody replaced or
// rewrote the file in between.
struct FileIdentity
{
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    qint64 size = 0;
    qint64 modified_ns = 0;

    // The identity of what is at `path` now; `exists` false when nothing
    // readable as a plain file is there.
    static FileIdentity of(const QString &path);

    bool operator==(const FileIdentity &other) const = default;
};
