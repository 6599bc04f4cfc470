#pragma once

#include <atomic>
#include <thread>

// One of MuPDF's locks. MuPDF takes them for every glyph and every stored
// object it keeps or drops, thousands of times a page, and holds them for
// moments: a bare atomic flag costs a fraction of a system mutex then.
// A thread that finds it taken spins briefly, then gives way.
class MupdfLock
{
public:
    void lock()
    {
        for (int tries = 0; _taken.exchange(true, std::memory_order_acquire); ++tries) {
            while (_taken.load(std::memory_order_relaxed)) {
                if (++tries > SPINS)
                    std::this_thread::yield();
            }
        }
    }

    void unlock() { _taken.store(false, std::memory_order_release); }

private:
    static constexpr int SPINS = 100;
    std::atomic<bool> _taken{false};
};
