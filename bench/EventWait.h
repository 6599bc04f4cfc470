#pragma once

#include <functional>

// Handles events until `done` holds or `limit_ms` passes; whether it held.
class EventWait
{
public:
    static constexpr int DEFAULT_LIMIT_MS = 30000;
    static bool until(const std::function<bool()> &done, int limit_ms = DEFAULT_LIMIT_MS);
};
