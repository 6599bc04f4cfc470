#include "UrlOpener.h"

#include <QDesktopServices>

#include <utility>

namespace {
UrlOpener::Opener &replacement()
{
    static UrlOpener::Opener instance;
    return instance;
}
} // namespace

bool UrlOpener::open(const QUrl &url)
{
    if (replacement())
        return replacement()(url);
    return QDesktopServices::openUrl(url);
}

void UrlOpener::setOpener(Opener opener) { replacement() = std::move(opener); }
