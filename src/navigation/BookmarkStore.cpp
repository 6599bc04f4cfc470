/*
 * Keeps one file's bookmarks in memory, sorted by page and height, and saves them as JSON under a
 * key hashed from the file's path. Adding, renaming and removing mark the list dirty and start a
 * zero-interval timer, whose timeout does the write. Changing the file or destroying the store
 * writes first, while the old path is still set. Loading filters and sorts the entries again,
 * because insertion and both searches are binary searches that need a sorted list.
 */
#include "BookmarkStore.h"

#include "core/PdfEngine.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
const QString PATH_FIELD = QStringLiteral("path");
const QString LIST_FIELD = QStringLiteral("bookmarks");
const QString NAME_FIELD = QStringLiteral("name");
const QString PAGE_FIELD = QStringLiteral("page");
const QString X_FIELD = QStringLiteral("x");
const QString Y_FIELD = QStringLiteral("y");

// Where a place sorts: its page, then how far down it is.
std::pair<int, double> orderOf(const NavigationPlace &place)
{
    // A place without a point sorts at the top of its page: page 3 alone gives {3, 0.0}, ahead of
    // {3, 120.0}.
    return {place.page, place.has_position ? place.position.y() : 0.0};
}

bool isPoint(double value)
{
    // A NaN compares false with everything and would break the order that sorting and searching
    // depend on.
    return std::isfinite(value) && std::abs(value) < 1e7;
}
} // namespace

BookmarkStore::BookmarkStore(QSettings &settings, QObject *parent)
    : QObject(parent)
    , _settings(settings)
{
    _write_timer.setSingleShot(true);
    // An interval of 0 fires once control is back in the event loop, so edits made in one go share
    // a single write.
    _write_timer.setInterval(0);
    connect(&_write_timer, &QTimer::timeout, this, &BookmarkStore::writePending);
}

BookmarkStore::~BookmarkStore()
{
    // This may still write, so the settings object must outlive the store.
    writePending();
}

void BookmarkStore::setFile(const QString &path)
{
    if (path == _path)
        return;
    // Has to come before _path changes, or the old file's bookmarks would be written under the new
    // file's key.
    writePending();
    Q_EMIT aboutToReset();
    _path = path;
    _bookmarks = path.isEmpty() ? QList<Bookmark>() : fromStoredValue(_settings.value(keyFor(path)), path);
    Q_EMIT reset();
}

int BookmarkStore::add(const Bookmark &bookmark)
{
    if (_path.isEmpty() || !bookmark.place.isValid() || count() >= MAX_BOOKMARKS)
        return -1;
    Bookmark kept = bookmark;
    kept.name = cleanName(bookmark.name);
    // After the bookmarks at the same place: the newest of them last.
    const auto at = std::upper_bound(_bookmarks.cbegin(), _bookmarks.cend(), kept, [](const Bookmark &a, const Bookmark &b) {
        return orderOf(a.place) < orderOf(b.place);
    });
    // Taken before the insertion, which invalidates the iterator. With places {2, 100}, {2, 100}
    // and {5, 0} in the list, a new {2, 100} gets index 2.
    const int index = int(at - _bookmarks.cbegin());
    Q_EMIT aboutToInsert(index);
    _bookmarks.insert(index, kept);
    scheduleWrite();
    Q_EMIT inserted(index);
    return index;
}

bool BookmarkStore::rename(int index, const QString &name)
{
    if (index < 0 || index >= count())
        return false;
    // The name plays no part in the order, so the bookmark keeps its index.
    _bookmarks[index].name = cleanName(name);
    scheduleWrite();
    Q_EMIT renamed(index);
    return true;
}

bool BookmarkStore::remove(int index)
{
    if (index < 0 || index >= count())
        return false;
    Q_EMIT aboutToRemove(index);
    _bookmarks.removeAt(index);
    scheduleWrite();
    Q_EMIT removed(index);
    return true;
}

int BookmarkStore::nextAfter(const NavigationPlace &place, double slack) const
{
    // From y 100 with a slack of 2 the search starts at 102: bookmarks at 101 and at exactly 102
    // are passed over, one at 103 is found. The slack keeps a reader who stands on a bookmark from
    // being sent to the same one again.
    const std::pair<int, double> here{place.page, orderOf(place).second + slack};
    const auto found = std::upper_bound(_bookmarks.cbegin(), _bookmarks.cend(), here,
                                        [](const std::pair<int, double> &value, const Bookmark &bookmark) {
                                            return value < orderOf(bookmark.place);
                                        });
    return found == _bookmarks.cend() ? -1 : int(found - _bookmarks.cbegin());
}

int BookmarkStore::previousBefore(const NavigationPlace &place, double slack) const
{
    // The mirror of nextAfter(): lower_bound finds the first bookmark not before the limit, and
    // the one ahead of it is the answer. From y 100 with a slack of 2, a bookmark at 97 qualifies
    // and one at 98 does not.
    const std::pair<int, double> here{place.page, orderOf(place).second - slack};
    const auto found = std::lower_bound(_bookmarks.cbegin(), _bookmarks.cend(), here,
                                        [](const Bookmark &bookmark, const std::pair<int, double> &value) {
                                            return orderOf(bookmark.place) < value;
                                        });
    return found == _bookmarks.cbegin() ? -1 : int(found - _bookmarks.cbegin()) - 1;
}

void BookmarkStore::scheduleWrite()
{
    _dirty = true;
    // Starting a running timer only restarts it, so a burst of changes leaves one timeout.
    _write_timer.start();
}

void BookmarkStore::writePending()
{
    // After a direct call there is nothing left for the timer to do.
    _write_timer.stop();
    if (!_dirty || _path.isEmpty())
        return;
    _dirty = false;
    // A file without bookmarks leaves no entry behind in the settings.
    if (_bookmarks.isEmpty())
        _settings.remove(keyFor(_path));
    else
        _settings.setValue(keyFor(_path), toJson(_path, _bookmarks));
}

QString BookmarkStore::keyFor(const QString &path)
{
    return QStringLiteral("bookmarks_")
           + QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString BookmarkStore::cleanName(const QString &name)
{
    // The title rules: one line, no control characters, cut with an ellipsis.
    static_assert(MAX_NAME_LENGTH == PdfNavigationLimits::MAX_TITLE_LENGTH);
    // Cut before cleaning, so that cleanTitle() works on a bounded length however long the input
    // is.
    return PdfNavigationLimits::cleanTitle(name.left(PdfNavigationLimits::MAX_RAW_TITLE_LENGTH));
}

QList<Bookmark> BookmarkStore::fromStoredValue(const QVariant &value, const QString &path)
{
    // A key that was never written gives an invalid value, which ends here as an empty list.
    if (value.typeId() != QMetaType::QString)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
    // Another file whose path has the same hash keeps its own bookmarks.
    if (!document.isObject() || document.object().value(PATH_FIELD).toString() != path)
        return {};
    QList<Bookmark> bookmarks;
    for (const QJsonValue &element : document.object().value(LIST_FIELD).toArray()) {
        const QJsonObject entry = element.toObject();
        const double page = entry.value(PAGE_FIELD).toDouble(0);
        // A missing or non-numeric page reads as 0 and is skipped, as is 2.5. The range check also
        // has to precede the int conversion, which is undefined for a double that does not fit.
        if (page < 1 || page > std::numeric_limits<int>::max() || page != std::floor(page))
            continue;
        Bookmark bookmark;
        bookmark.name = cleanName(entry.value(NAME_FIELD).toString());
        // The page alone is the fallback: a missing or unusable coordinate costs the bookmark its
        // point, not its entry.
        bookmark.place = NavigationPlace::onPage(int(page));
        const QJsonValue x = entry.value(X_FIELD);
        const QJsonValue y = entry.value(Y_FIELD);
        if (x.isDouble() && y.isDouble() && isPoint(x.toDouble()) && isPoint(y.toDouble()))
            bookmark.place = NavigationPlace::at(int(page), QPointF(x.toDouble(), y.toDouble()));
        bookmarks.append(bookmark);
        // The limit applies in stored order, before sorting, so the entries dropped are the last
        // ones stored.
        if (bookmarks.size() == MAX_BOOKMARKS)
            break;
    }
    // Kept in document order, whatever order the store had.
    std::stable_sort(bookmarks.begin(), bookmarks.end(), [](const Bookmark &a, const Bookmark &b) {
        // The sort is stable, so bookmarks at the same place keep their stored order, with the
        // newest last as add() left them.
        return orderOf(a.place) < orderOf(b.place);
    });
    return bookmarks;
}

QString BookmarkStore::toJson(const QString &path, const QList<Bookmark> &bookmarks)
{
    QJsonArray list;
    for (const Bookmark &bookmark : bookmarks) {
        QJsonObject entry{{NAME_FIELD, bookmark.name}, {PAGE_FIELD, bookmark.place.page}};
        if (bookmark.place.has_position) {
            entry.insert(X_FIELD, bookmark.place.position.x());
            entry.insert(Y_FIELD, bookmark.place.position.y());
        }
        list.append(entry);
    }
    const QJsonObject root{{PATH_FIELD, path}, {LIST_FIELD, list}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}
