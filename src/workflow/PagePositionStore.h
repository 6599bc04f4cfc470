#pragma once

#include "session/FitMode.h"
#include "view/SpreadLayout.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <optional>

class QSettings;

// The place each recently read file was left at, kept in the settings store
// beside the recent-files list: a JSON array of {"path", "page"} objects,
// with the zoom and the point on the page at the view's top edge where they
// are known ("zoom", "top") and the fit mode in force ("fit": "width" or
// "page") and the pages shown side by side where the reader had the view
// show them ("spread": "single", "facing" or "cover"; "rtl": true), newest
// first, at most MAX_FILES of them.
// Whatever the store holds, reading it never fails: unreadable text or
// elements are passed over, and an unreadable zoom or point is left out.
class PagePositionStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int MAX_FILES = 50;
    // How long the reader stays on a page before it is written.
    static constexpr int SETTLE_DELAY_MS = 1000;
    static inline const QString KEY = QStringLiteral("page_positions");

    struct Position
    {
        QString path;
        int page = 1;
        // The zoom in force; 0 when not kept.
        double zoom = 0;
        // How far down the page the view's top edge was, in points; < 0
        // when not kept.
        double top = -1;
        // Fitted to the width or as a whole page: refitted on return.
        FitMode fit = FitMode::None;
        // Which pages were side by side; none kept when not known.
        std::optional<SpreadLayout::Options> spread;
        bool operator==(const Position &) const = default;
    };

    explicit PagePositionStore(QSettings &settings, QObject *parent = nullptr);

    // The remembered page of `path` (also one still waiting to be
    // written); 0 when none is remembered.
    int page(const QString &path) const;
    // The whole remembered place of `path`, also one still waiting to be
    // written.
    std::optional<Position> place(const QString &path) const;
    // Puts `path` first with `page` and writes the store (no sync: Qt
    // writes it back on its own, and the exit flow syncs).
    void remember(const QString &path, int page) { remember(Position{path, page}); }
    void remember(const Position &position);
    // Remembers `page` once the reader has stayed on it SETTLE_DELAY_MS:
    // each call starts the wait again, so paging or scrolling through a
    // document writes once, where the reader stops, not once per page.
    void rememberWhenSettled(const QString &path, int page) { rememberWhenSettled(Position{path, page}); }
    void rememberWhenSettled(const Position &position);
    // Writes a position still waiting, at once (closing the file, opening
    // another, leaving the program). The owner calls it before the settings
    // store goes.
    void writePending();
    bool hasPending() const { return _pending.has_value(); }
    // The wait runs on this single-shot timer (tests drive it).
    QTimer &settleTimer() { return _settle_timer; }

    static QList<Position> fromStoredValue(const QVariant &value);
    static QString toJson(const QList<Position> &positions);
    static QList<Position> withRemembered(const QList<Position> &positions, const Position &position);

private:
    QSettings &_settings;
    QList<Position> _positions;
    std::optional<Position> _pending;
    QTimer _settle_timer;
};
