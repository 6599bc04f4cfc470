#pragma once

#include <QUrl>

#include <functional>

// Opens an address in the user's browser or mail program. Tests replace
// the opener so nothing is launched.
class UrlOpener
{
public:
    using Opener = std::function<bool(const QUrl &)>;

    // The outcome is reported but callers do not act on a refusal.
    static bool open(const QUrl &url);
    // An empty opener restores the system's.
    static void setOpener(Opener opener);
};
