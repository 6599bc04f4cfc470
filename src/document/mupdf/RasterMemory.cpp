#include "RasterMemory.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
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

// Mappings of rasters already dropped, newest first, for the next raster
// of about their size: fresh memory costs a fault and the system's zeroing
// of every page, more than drawing a page of text into it.
class SparePool
{
public:
    Mapping *take(size_t length)
    {
        std::lock_guard<std::mutex> guard(_mutex);
        for (int i = 0; i < _count; ++i) {
            Mapping *spare = _spares[i];
            if (spare->length >= length && spare->length / 2 <= length) {
                for (int j = i; j + 1 < _count; ++j)
                    _spares[j] = _spares[j + 1];
                --_count;
                _bytes -= spare->length;
                return spare;
            }
        }
        return nullptr;
    }

    void give(Mapping *mapping)
    {
        Mapping *dropped[RasterMemory::SPARE_RASTERS + 1] = {};
        int drops = 0;
        {
            std::lock_guard<std::mutex> guard(_mutex);
            for (int j = _count; j > 0; --j)
                _spares[j] = _spares[j - 1];
            _spares[0] = mapping;
            ++_count;
            _bytes += mapping->length;
            while (_count > RasterMemory::SPARE_RASTERS || (_count > 0 && _bytes > size_t(RasterMemory::SPARE_BYTES))) {
                Mapping *oldest = _spares[--_count];
                _bytes -= oldest->length;
                dropped[drops++] = oldest;
            }
        }
        for (int i = 0; i < drops; ++i) {
            munmap(dropped[i]->start, dropped[i]->length);
            delete dropped[i];
        }
    }

private:
    std::mutex _mutex;
    Mapping *_spares[RasterMemory::SPARE_RASTERS + 1] = {};
    int _count = 0;
    size_t _bytes = 0;
};

SparePool &sparePool()
{
    static SparePool *pool = new SparePool; // rasters may outlive statics
    return *pool;
}

void unmap(void *mapping)
{
    sparePool().give(static_cast<Mapping *>(mapping));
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
    const size_t length = (size_t(bytes) + page - 1) / page * page;
    Mapping *mapping = sparePool().take(length);
    if (!mapping) {
        void *memory = mapForHugePages(length);
        if (!memory)
            return QImage();
        mapping = new Mapping{memory, length};
    }
    QImage image(static_cast<uchar *>(mapping->start), size.width(), size.height(), bytes_per_line, format, &unmap,
                 mapping);
    if (image.isNull())
        unmap(mapping);
    return image;
#else
    return QImage(size, format);
#endif
}
