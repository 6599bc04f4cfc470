/*
 * Keeps an in-memory list of path and page pairs, newest first, loaded once from the settings and
 * written back whole on each change. A reported page first waits in a single pending slot while a
 * one-second timer runs. Each new report restarts the timer, and its timeout or a direct flush
 * moves the slot into the list. Lookups check the slot before the list, so a page not yet written
 * is already visible.
 */
#include "PagePositionStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <limits>

namespace {
const QString PATH_FIELD = QStringLiteral("path");
const QString PAGE_FIELD = QStringLiteral("page");
} // namespace

PagePositionStore::PagePositionStore(QSettings &settings, QObject *parent)
    : QObject(parent)
    , _settings(settings)
    , _positions(fromStoredValue(settings.value(KEY)))
{
    _settle_timer.setSingleShot(true);
    _settle_timer.setInterval(SETTLE_DELAY_MS);
    connect(&_settle_timer, &QTimer::timeout, this, &PagePositionStore::writePending);
}

int PagePositionStore::page(const QString &path) const
{
    if (_pending && _pending->path == path)
        return _pending->page;
    for (const Position &position : _positions) {
        if (position.path == path)
            return position.page;
    }
    return 0;
}

void PagePositionStore::remember(const QString &path, int page)
{
    if (path.isEmpty() || page < 1)
        return;
    // Only the front entry is compared: the same pair further down still has to move to the front,
    // so it is written.
    if (!_positions.isEmpty() && _positions.first() == Position{path, page})
        return;
    _positions = withRemembered(_positions, path, page);
    _settings.setValue(KEY, toJson(_positions));
}

void PagePositionStore::rememberWhenSettled(const QString &path, int page)
{
    if (path.isEmpty() || page < 1)
        return;
    // Another file's position waiting is written first, not lost.
    if (_pending && _pending->path != path)
        writePending();
    _pending = Position{path, page};
    _settle_timer.start();
}

void PagePositionStore::writePending()
{
    _settle_timer.stop();
    if (!_pending)
        return;
    // Copied out before the reset, because the reset destroys the strings that remember() is about
    // to read.
    const Position pending = *_pending;
    _pending.reset();
    remember(pending.path, pending.page);
}

QList<PagePositionStore::Position> PagePositionStore::withRemembered(const QList<Position> &positions,
                                                                     const QString &path, int page)
{
    QList<Position> result;
    result.reserve(positions.size() + 1);
    result.append(Position{path, page});
    for (const Position &position : positions) {
        if (result.size() == MAX_FILES)
            break;
        // The older entry of the same path is dropped, so a path appears once. With 50 files
        // stored, a new one keeps the first 49 of them.
        if (position.path != path)
            result.append(position);
    }
    return result;
}

QList<PagePositionStore::Position> PagePositionStore::fromStoredValue(const QVariant &value)
{
    // A missing key gives an invalid variant and ends here too, as an empty list.
    if (value.typeId() != QMetaType::QString)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
    if (!document.isArray())
        return {};
    QList<Position> positions;
    for (const QJsonValue &element : document.array()) {
        const QJsonObject entry = element.toObject();
        const QJsonValue path = entry.value(PATH_FIELD);
        const double page = entry.value(PAGE_FIELD).toDouble(0);
        // Only whole page numbers that an int holds; anything else is passed over.
        if (!path.isString() || path.toString().isEmpty() || page < 1
            || page > std::numeric_limits<int>::max() || page != static_cast<int>(page))
            continue;
        positions.append(Position{path.toString(), static_cast<int>(page)});
        if (positions.size() == MAX_FILES)
            break;
    }
    return positions;
}

QString PagePositionStore::toJson(const QList<Position> &positions)
{
    // One entry becomes [{"page":7,"path":"a.pdf"}], since QJsonObject keeps its keys sorted.
    QJsonArray array;
    for (const Position &position : positions)
        array.append(QJsonObject{{PATH_FIELD, position.path}, {PAGE_FIELD, position.page}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}
