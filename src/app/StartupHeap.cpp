#include "StartupHeap.h"

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#endif

void StartupHeap::reserve()
{
#if defined(__GLIBC__) && defined(__linux__)
    constexpr std::uintptr_t huge_page = 2 * 1024 * 1024;
    // Page images and MuPDF's buffers are made on render threads and freed
    // elsewhere: kept in malloc's arenas, the room they leave stays with the
    // process for good. Mapped on their own, they go back to the system.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    mallopt(M_TRIM_THRESHOLD, int(RESERVED_BYTES));
    mallopt(M_TOP_PAD, int(RESERVED_BYTES));
    const auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // One allocation below the mapping threshold makes the heap grow by the
    // pad; freed, its room stays at the heap's top.
    void *volatile block = std::malloc(256 * 1024);
    std::free(block);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, 0);
    const std::uintptr_t first = (start + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t last = end & ~(huge_page - 1);
    // Only advice: where huge pages are off, nothing changes.
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#endif
}
