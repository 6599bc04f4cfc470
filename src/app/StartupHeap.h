#pragma once

#include <cstddef>

// The main heap, where most of what start-up builds is allocated. The
// system backs fresh memory one small page at a time, on its first write,
// and on some machines each of those steps costs more than the work done in
// the memory; thousands of them showed in the time to the first page.
// Grown in one step and marked for huge pages, the heap takes a handful.
class StartupHeap
{
public:
    // Call first thing in main(), before the application allocates much.
    static void reserve();

    // The heap grown at once, and the free room at its top that is kept
    // rather than given back (so that the marked part stays).
    static constexpr std::size_t RESERVED_BYTES = 16 * 1024 * 1024;
};
