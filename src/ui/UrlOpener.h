#pragma once

#include <QUrl>

#include <functional>

class QObject;
class QWidget;

// Opens an address in the user's browser or mail program. Tests replace
// the opener so nothing is launched.
class UrlOpener
{
public:
    using Opener = std::function<bool(const QUrl &)>;
    using Done = std::function<void(bool opened)>;

    // True when the system took the address on; where a launcher program
    // hands it on, only that the launcher started.
    static bool open(const QUrl &url);
    // Opens `url` and tells `done` (on `context`'s thread, unless `context`
    // went first) whether a browser took it: where a launcher program hands
    // the address on, once the launcher has ended or has run for a while.
    // A replaced opener answers at once.
    static void open(const QUrl &url, QObject *context, Done done);
    // An empty opener restores the system's.
    static void setOpener(Opener opener);

    // "Could not open {address}: no web browser could be started"
    static QString failureText(const QUrl &url);
    // Says that `url` could not be opened and offers to put it on the
    // clipboard, so the reader can take it to a browser by hand.
    static void offerCopy(QWidget *parent, const QUrl &url);

    // How long a launcher may run before its address counts as opened
    // (some wait for the browser they started).
    static constexpr int LAUNCHER_PATIENCE_MS = 5000;
};
