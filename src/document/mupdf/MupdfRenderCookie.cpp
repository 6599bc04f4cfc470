#include "MupdfRenderCookie.h"

MupdfRenderCookie::MupdfRenderCookie()
    : _cookie{}
{
}

void MupdfRenderCookie::abort()
{
    // MuPDF polls this plain int from the render thread; store atomically so
    // the write is never torn or reordered away.
    __atomic_store_n(&_cookie.abort, 1, __ATOMIC_RELEASE);
}

bool MupdfRenderCookie::aborted() const
{
    return __atomic_load_n(&_cookie.abort, __ATOMIC_ACQUIRE) != 0;
}
