/*
 * Allocates page images, taking large ones on Linux from an anonymous mapping aligned for huge
 * pages and leaving the rest to QImage. The mapping travels with the image as its cleanup data and
 * is unmapped when the last copy sharing it goes.
 */
#include "RasterMemory.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace {
// Bytes per row as QImage lays rows out: 32-bit aligned.
qsizetype imageBytesPerLine(int width, QImage::Format format)
{
    // Rounds the row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, which gives 3
    // words or 12 bytes.
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    return (qsizetype(width) * depth + 31) / 32 * 4;
}

#ifdef Q_OS_LINUX
struct Mapping
{
    void *start;
    size_t length;
};

void unmap(void *mapping)
{
    auto *owned = static_cast<Mapping *>(mapping);
    munmap(owned->start, owned->length);
    delete owned;
}

// `length` bytes starting on a huge page boundary, marked for huge pages;
// null when the system gives no memory.
void *mapForHugePages(size_t length)
{
    const size_t huge = size_t(RasterMemory::HUGE_PAGE_BYTES);
    void *mapped = mmap(nullptr, length + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(mapped);
    // Rounds up to the next boundary, which needs `huge` to be a power of two. A mapping that
    // starts 1.5 MiB past a boundary loses a head of 0.5 MiB and a tail of 1.5 MiB.
    const std::uintptr_t aligned = (address + huge - 1) & ~std::uintptr_t(huge - 1);
    const size_t head = aligned - address;
    if (head > 0)
        munmap(mapped, head);
    if (huge - head > 0)
        munmap(reinterpret_cast<void *>(aligned + length), huge - head);
    // Only advice: without huge pages the memory is backed as usual.
    madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}
#endif
} // namespace

QImage RasterMemory::newImage(const QSize &size, QImage::Format format)
{
#ifdef Q_OS_LINUX
    if (size.isEmpty())
        return QImage(size, format);
    const qsizetype bytes_per_line = imageBytesPerLine(size.width(), format);
    const qsizetype bytes = bytes_per_line * size.height();
    if (bytes < HUGE_PAGE_BYTES)
        return QImage(size, format);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Whole pages keep the tail's start page-aligned, as munmap demands: with 4096-byte pages,
    // 2,400,000 bytes become 2,400,256.
    const size_t length = (size_t(bytes) + page - 1) / page * page;
    void *memory = mapForHugePages(length);
    if (!memory)
        return QImage();
    auto *mapping = new Mapping{memory, length};
    QImage image(static_cast<uchar *>(memory), size.width(), size.height(), bytes_per_line, format, &unmap,
                 mapping);
    // A QImage that rejects its arguments never runs the cleanup, so the mapping is released here.
    if (image.isNull())
        unmap(mapping);
    return image;
#else
    return QImage(size, format);
#endif
}
