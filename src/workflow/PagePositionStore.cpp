/*
 * Remembers reading positions by file, newest first, in memory and as one JSON string in the
 * settings. The constructor reads the stored list; remember() puts a position at the front and
 * writes the list at once. rememberWhenSettled() holds the latest position in _pending until a
 * timer runs out, and writePending() then passes it to remember(). Lookups go through place(),
 * which asks _pending before the list, so a position counts before it is written.
 */
#include "PagePositionStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cmath>
#include <limits>

namespace {
const QString PATH_FIELD = QStringLiteral("path");
const QString PAGE_FIELD = QStringLiteral("page");
const QString ZOOM_FIELD = QStringLiteral("zoom");
const QString TOP_FIELD = QStringLiteral("top");
const QString FIT_FIELD = QStringLiteral("fit");
const QString FIT_WIDTH = QStringLiteral("width");
const QString FIT_PAGE = QStringLiteral("page");
const QString SPREAD_FIELD = QStringLiteral("spread");
const QString RTL_FIELD = QStringLiteral("rtl");
const QString SPREAD_SINGLE = QStringLiteral("single");
const QString SPREAD_FACING = QStringLiteral("facing");
const QString SPREAD_COVER = QStringLiteral("cover");
// The view's zoom range, and the largest page a PDF may have (points).
constexpr double MIN_ZOOM = 0.1;
constexpr double MAX_ZOOM = 4.0;
constexpr double MAX_PAGE_POINTS = 14400.0;

// Zero stands for no stored zoom; a missing, non-numeric or out-of-range value, such as 5.0, ends
// up there too.
double storedZoom(const QJsonValue &value)
{
    const double zoom = value.toDouble(0);
    return std::isfinite(zoom) && zoom >= MIN_ZOOM && zoom <= MAX_ZOOM ? zoom : 0;
}

double storedTop(const QJsonValue &value)
{
    // The fallback is -1 because 0 is a real position, the top of the page.
    const double top = value.toDouble(-1);
    return std::isfinite(top) && top >= 0 && top <= MAX_PAGE_POINTS ? top : -1;
}

FitMode storedFit(const QJsonValue &value)
{
    const QString fit = value.toString();
    return fit == FIT_WIDTH ? FitMode::Width : fit == FIT_PAGE ? FitMode::Page : FitMode::None;
}
// Nothing is returned for a missing or unknown pairing, even if the direction is stored. That
// keeps "no layout remembered" apart from a remembered single-page layout.
std::optional<SpreadLayout::Options> storedSpread(const QJsonObject &entry)
{
    const QString pairing = entry.value(SPREAD_FIELD).toString();
    SpreadLayout::Options spread;
    spread.right_to_left = entry.value(RTL_FIELD).toBool(false);
    if (pairing == SPREAD_FACING)
        spread.pairing = SpreadLayout::Pairing::Facing;
    else if (pairing == SPREAD_COVER)
        spread.pairing = SpreadLayout::Pairing::Cover;
    else if (pairing != SPREAD_SINGLE)
        return std::nullopt;
    return spread;
}

void storeSpread(QJsonObject *entry, const SpreadLayout::Options &spread)
{
    const QString pairing = spread.pairing == SpreadLayout::Pairing::Facing ? SPREAD_FACING
                            : spread.pairing == SpreadLayout::Pairing::Cover ? SPREAD_COVER
                                                                              : SPREAD_SINGLE;
    // Written for single pages too, since storedSpread() needs the name to return a layout at all.
    entry->insert(SPREAD_FIELD, pairing);
    if (spread.right_to_left)
        entry->insert(RTL_FIELD, true);
}
} // namespace

PagePositionStore::PagePositionStore(QSettings &settings, QObject *parent)
    : QObject(parent)
    , _settings(settings)
    , _positions(fromStoredValue(settings.value(KEY)))
{
    // Single shot, so each start() in rememberWhenSettled() begins the wait again and a run of
    // quick changes ends in one write.
    _settle_timer.setSingleShot(true);
    _settle_timer.setInterval(SETTLE_DELAY_MS);
    connect(&_settle_timer, &QTimer::timeout, this, &PagePositionStore::writePending);
}

int PagePositionStore::page(const QString &path) const
{
    const std::optional<Position> found = place(path);
    return found ? found->page : 0;
}

std::optional<PagePositionStore::Position> PagePositionStore::place(const QString &path) const
{
    // The waiting position is newer than the list's entry for the same file.
    if (_pending && _pending->path == path)
        return _pending;
    for (const Position &position : _positions) {
        if (position.path == path)
            return position;
    }
    return std::nullopt;
}

void PagePositionStore::remember(const Position &position)
{
    if (position.path.isEmpty() || position.page < 1)
        return;
    // Only the first entry is compared: an equal one further down must still move to the front.
    if (!_positions.isEmpty() && _positions.first() == position)
        return;
    _positions = withRemembered(_positions, position);
    _settings.setValue(KEY, toJson(_positions));
}

void PagePositionStore::rememberWhenSettled(const Position &position)
{
    if (position.path.isEmpty() || position.page < 1)
        return;
    // Another file's position waiting is written first, not lost.
    if (_pending && _pending->path != position.path)
        writePending();
    // Replaces an earlier position of the same file, which is never written.
    _pending = position;
    _settle_timer.start();
}

void PagePositionStore::writePending()
{
    // Also reached before the timeout, when another file's position arrives; without the stop the
    // timer could fire again for nothing.
    _settle_timer.stop();
    if (!_pending)
        return;
    // Copied out first, because the reset destroys the value.
    const Position pending = *_pending;
    _pending.reset();
    remember(pending);
}

// Puts the new position first and drops the file's older entry: A, B, C with B remembered gives B,
// A, C. When the list is full and the file is new, the last entry falls out.
QList<PagePositionStore::Position> PagePositionStore::withRemembered(const QList<Position> &positions,
                                                                     const Position &remembered)
{
    QList<Position> result;
    result.reserve(positions.size() + 1);
    result.append(remembered);
    for (const Position &position : positions) {
        if (result.size() == MAX_FILES)
            break;
        if (position.path != remembered.path)
            result.append(position);
    }
    return result;
}

QList<PagePositionStore::Position> PagePositionStore::fromStoredValue(const QVariant &value)
{
    // A missing key or a value of another type counts as an empty list, as does text that is not a
    // JSON array.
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
        positions.append(Position{path.toString(), static_cast<int>(page), storedZoom(entry.value(ZOOM_FIELD)),
                                  storedTop(entry.value(TOP_FIELD)), storedFit(entry.value(FIT_FIELD)),
                                  storedSpread(entry)});
        if (positions.size() == MAX_FILES)
            break;
    }
    return positions;
}

// Optional fields are left out when they hold their "none" value (zoom 0, top -1, no fit, no
// spread), and fromStoredValue() turns their absence back into the same values. A position with
// just a page gives {"page":12,"path":"a.pdf"}.
QString PagePositionStore::toJson(const QList<Position> &positions)
{
    QJsonArray array;
    for (const Position &position : positions) {
        QJsonObject entry{{PATH_FIELD, position.path}, {PAGE_FIELD, position.page}};
        if (position.zoom > 0)
            entry.insert(ZOOM_FIELD, position.zoom);
        if (position.top >= 0)
            entry.insert(TOP_FIELD, position.top);
        if (position.fit != FitMode::None)
            entry.insert(FIT_FIELD, position.fit == FitMode::Width ? FIT_WIDTH : FIT_PAGE);
        if (position.spread)
            storeSpread(&entry, *position.spread);
        array.append(entry);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}
