#pragma once

#include "core/PdfEngine.h"

#include <QImage>
#include <QMap>
#include <QSet>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// A full engine for tests whose pages render at once, except the "held"
// pages: their render returns only when its cookie is aborted or the test
// lets it go. A render that nobody aborts gives up after `hold_limit_ms`
// and reports it, so a cancel that no longer reaches the engine fails a
// test instead of hanging it.
class ScriptedEngine : public PdfEngine
{
public:
    struct Script
    {
        int pages = 3;
        QSize page_points = QSize(612, 792);
        QSet<int> held_pages; // 1-based
        // Set before the file opens (the engine's threads read them).
        QMap<int, QSizeF> page_sizes;  // 1-based: pages not of page_points' size
        QSet<int> failing_pages;       // their render fails
        QSet<int> unmeasurable_pages;  // their size cannot be told
        int hold_limit_ms = 60000;
        // Standard primitives rather than Qt's: ThreadSanitizer sees through
        // them, while Qt's uninstrumented wait looks like a double lock.
        std::mutex mutex;
        std::condition_variable changed;
        int renders_started = 0;
        int held_entered = 0;     // held renders that reached the engine
        int aborted_renders = 0;  // held renders ended by their cookie
        int timed_out_renders = 0;
        bool released = false;    // let held renders finish normally
        std::atomic<int> live_cookies{0};
        std::atomic<int> opens{0};
        // Like an engine that reads pages from the file as it renders them
        // (a file not held in memory): a page shows the version on disk at
        // the time of the render, not the one opened.
        bool reads_file_at_render = false;
        // With it, an outline of one entry and one link per page, both
        // naming the version they were read from; reads that saw another
        // version than the one opened are counted.
        bool navigation_names_version = false;
        std::atomic<int> stale_navigation_reads{0};
        std::atomic<int> last_links_page{0}; // 1-based: the page whose links were read last
        // Under `mutex`: while set, an open reads the file's version and
        // then waits (up to hold_limit_ms) before it returns.
        bool opens_held = false;
        int opens_waiting = 0;
    };

    ScriptedEngine();
    ~ScriptedEngine() override;

    Script &script() { return *_script; }

    // Files for tests that change a file on disk: they pass the header
    // check and carry a version number, which every page rendered from them
    // shows in its colour.
    static QByteArray versionedFile(int version);
    // The version a page image was rendered from (0: not a versioned file).
    static int versionOf(const QImage &page);
    // Waits, handling events, until `count` held renders have entered the engine.
    bool waitForHeld(int count, int timeout_ms = 30000);
    void release();
    // Holds the opens that follow, or lets the held ones return.
    void holdOpens(bool hold);
    // Waits, handling events, until an open is held.
    bool waitForHeldOpen(int timeout_ms = 30000);

    QString name() const override { return QStringLiteral("scripted"); }
    bool canRender() const override { return true; }
    std::unique_ptr<PdfEngineDocument> open(const QString &path, QString *error) override;
    std::unique_ptr<PdfRenderCookie> createCookie() override;

private:
    std::shared_ptr<Script> _script;
};
