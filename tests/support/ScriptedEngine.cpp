/*
 * A PDF engine without PDFs: documents report sizes, colours and links taken from a shared Script,
 * which also counts what was asked of them. Renders of chosen pages, and opens, can be held until
 * the test lets them go. A held render waits on the script's condition variable, and release(), a
 * cookie's abort() or the time limit ends the wait. Engine, documents and cookies share ownership
 * of the Script, so it outlives whichever of them goes first.
 */
#include "ScriptedEngine.h"

#include <QFile>

#include <QColor>
#include <QTest>

#include <chrono>

namespace {

const QByteArray VERSION_MARK = "%VERSION ";

// Looks for the mark in the first 256 bytes and reads the number up to the line's end: "%VERSION
// 7" gives 7. A file that cannot be opened, has no mark or has no valid number there gives 0.
int versionInFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(256);
    const qsizetype at = head.indexOf(VERSION_MARK);
    if (at < 0)
        return 0;
    const qsizetype start = at + VERSION_MARK.size();
    return head.mid(start, head.indexOf('\n', start) - start).toInt();
}

class ScriptedCookie : public PdfRenderCookie
{
public:
    explicit ScriptedCookie(std::shared_ptr<ScriptedEngine::Script> script)
        : _script(std::move(script))
    {
        ++_script->live_cookies;
    }
    ~ScriptedCookie() override { --_script->live_cookies; }
    void abort() override
    {
        // Setting the flag under the mutex that hold() waits with ensures that a render about to
        // wait does not miss the wake-up.
        std::unique_lock locker(_script->mutex);
        _aborted = true;
        _script->changed.notify_all();
    }
    bool aborted() const { return _aborted; } // read under the script's mutex

private:
    std::shared_ptr<ScriptedEngine::Script> _script;
    bool _aborted = false;
};

// Keeps the version found when it was opened, and the path so that it can read the file again if
// the script asks for that. Page indexes count from 0 here, while the script's page lists and
// sizes count from 1.
class ScriptedDocument : public PdfEngineDocument
{
public:
    ScriptedDocument(std::shared_ptr<ScriptedEngine::Script> script, QString path, int version)
        : _script(std::move(script))
        , _path(std::move(path))
        , _version(version)
    {
    }
    bool pageCount(int *count, QString *) override
    {
        *count = _script->pages;
        return true;
    }
    bool metadata(QVariantMap *map, QString *) override
    {
        map->insert(QStringLiteral("format"), QStringLiteral("scripted"));
        return true;
    }
    bool pageText(int, QString *text, QString *) override
    {
        text->clear();
        return true;
    }
    bool pageSize(int pageIndex, QSizeF *points, QString *error) override
    {
        if (_script->unmeasurable_pages.contains(pageIndex + 1)) {
            *error = QStringLiteral("The page has no size");
            return false;
        }
        *points = sizeOf(pageIndex);
        return true;
    }
    bool renderPage(int pageIndex, double scale, PdfRenderCookie *cookie, QImage *image, QString *error) override
    {
        {
            // Locked in a block of its own because hold() takes the same mutex right after.
            std::unique_lock locker(_script->mutex);
            ++_script->renders_started;
        }
        // The cast relies on the cookie coming from this engine's createCookie(); a null cookie is
        // allowed and just cannot abort.
        if (_script->held_pages.contains(pageIndex + 1) && !hold(static_cast<ScriptedCookie *>(cookie), error))
            return false;
        if (_script->failing_pages.contains(pageIndex + 1)) {
            *error = QStringLiteral("Page %1 is damaged").arg(pageIndex + 1);
            return false;
        }
        // At least one pixel each way, so a tiny scale still gives an image that can be filled and
        // sampled.
        const QSize size = (sizeOf(pageIndex) * scale).toSize().expandedTo(QSize(1, 1));
        QImage page(size, QImage::Format_RGB888);
        // Each page its own shade, so tests can tell them apart, and each
        // file version its own blue.
        const int version = _script->reads_file_at_render ? versionInFile(_path) : _version;
        // Red falls by one per page and repeats after 50 pages. Blue carries the version, which
        // versionOf() reads back for 1 to 199; 255 is kept for a file without one.
        page.fill(QColor(255 - pageIndex % 50, 255, version > 0 ? version % 200 : 255));
        *image = page;
        return true;
    }

    bool outline(QList<PdfOutlineEntry> *entries, QString *) override
    {
        entries->clear();
        if (!_script->navigation_names_version)
            return true;
        PdfOutlineEntry entry;
        entry.title = QStringLiteral("Version %1").arg(versionRead());
        entry.page = 1;
        *entries = {entry};
        return true;
    }
    bool pageLinks(int pageIndex, PdfPageLinks *links, QString *) override
    {
        *links = PdfPageLinks{sizeOf(pageIndex), {}};
        if (_script->navigation_names_version) {
            PdfLink link;
            link.rect = QRectF(10, 10, 100, 20);
            link.uri = QStringLiteral("https://example.com/version/%1").arg(versionRead());
            links->links = {link};
        }
        _script->last_links_page = pageIndex + 1;
        return true;
    }

private:
    // Counts a stale read when the file on disk no longer has the version this document was opened
    // with, as happens when it is replaced before the document is reopened.
    int versionRead() const
    {
        const int version = _script->reads_file_at_render ? versionInFile(_path) : _version;
        if (version != _version)
            ++_script->stale_navigation_reads;
        return version;
    }

    QSizeF sizeOf(int pageIndex) const
    {
        return _script->page_sizes.value(pageIndex + 1, QSizeF(_script->page_points));
    }

    // Returns true once the test releases the renders, and false with an error when the cookie is
    // aborted or the limit runs out.
    bool hold(ScriptedCookie *cookie, QString *error)
    {
        std::unique_lock locker(_script->mutex);
        ++_script->held_entered;
        _script->changed.notify_all();
        // Fixed once, so that wake-ups meant for others do not extend the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(_script->hold_limit_ms);
        while (!_script->released && !(cookie && cookie->aborted())) {
            // The state is checked again after a timeout, because a release or abort may have
            // arrived just as the time ran out.
            if (_script->changed.wait_until(locker, deadline) == std::cv_status::timeout
                && !_script->released && !(cookie && cookie->aborted())) {
                ++_script->timed_out_renders;
                *error = QStringLiteral("held render was never aborted");
                return false;
            }
        }
        // Release wins over abort: when both have happened the page is still rendered.
        if (_script->released)
            return true;
        ++_script->aborted_renders;
        *error = QStringLiteral("Rendering cancelled");
        return false;
    }

    std::shared_ptr<ScriptedEngine::Script> _script;
    const QString _path;
    const int _version;
};

} // namespace

QByteArray ScriptedEngine::versionedFile(int version)
{
    // Ends as a whole file does, so a reload takes it once it is quiet.
    const QByteArray body = "%PDF-1.4\n" + VERSION_MARK + QByteArray::number(version) + "\n";
    // The body's length is also the offset of "xref": for version 7 it is 9 + 9 + 1 + 1 = 20
    // bytes.
    return body + "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 >>\nstartxref\n"
           + QByteArray::number(body.size()) + "\n%%EOF\n";
}

int ScriptedEngine::versionOf(const QImage &page)
{
    const int blue = page.isNull() ? 255 : QColor(page.pixel(0, 0)).blue();
    return blue == 255 ? 0 : blue;
}

ScriptedEngine::ScriptedEngine()
    : _script(std::make_shared<Script>())
{
}

ScriptedEngine::~ScriptedEngine()
{
    // Lets renders still held in other threads finish instead of sitting out their time limit.
    release();
}

// Waits for the total number of held renders so far, which does not go down when one ends; false
// means the time ran out first.
bool ScriptedEngine::waitForHeld(int count, int timeout_ms)
{
    // Keeps the event loop going: renders may be started from timers.
    return QTest::qWaitFor(
        [this, count] {
            std::unique_lock locker(_script->mutex);
            return _script->held_entered >= count;
        },
        timeout_ms);
}

// Stays in force: later renders of held pages pass straight through.
void ScriptedEngine::release()
{
    std::unique_lock locker(_script->mutex);
    _script->released = true;
    _script->changed.notify_all();
}

void ScriptedEngine::holdOpens(bool hold)
{
    std::unique_lock locker(_script->mutex);
    _script->opens_held = hold;
    _script->changed.notify_all();
}

// Unlike waitForHeld(), this looks at opens waiting right now, a number that falls again as they
// go on.
bool ScriptedEngine::waitForHeldOpen(int timeout_ms)
{
    return QTest::qWaitFor(
        [this] {
            std::unique_lock locker(_script->mutex);
            return _script->opens_waiting > 0;
        },
        timeout_ms);
}

std::unique_ptr<PdfEngineDocument> ScriptedEngine::open(const QString &path, QString *)
{
    ++_script->opens;
    // Read before any hold, so a file replaced while the open waits still yields a document of the
    // old version.
    const int version = versionInFile(path);
    {
        std::unique_lock locker(_script->mutex);
        if (_script->opens_held) {
            ++_script->opens_waiting;
            // Gives the mutex up while waiting, so holdOpens(false) can get in; if that never
            // comes, the open goes ahead once the limit has passed.
            _script->changed.wait_for(locker, std::chrono::milliseconds(_script->hold_limit_ms),
                                      [this] { return !_script->opens_held; });
            --_script->opens_waiting;
        }
    }
    return std::make_unique<ScriptedDocument>(_script, path, version);
}

std::unique_ptr<PdfRenderCookie> ScriptedEngine::createCookie()
{
    return std::make_unique<ScriptedCookie>(_script);
}
