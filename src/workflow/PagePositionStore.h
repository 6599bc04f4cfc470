#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class QSettings;

// The page each recently read file was left on, kept in the settings store
// beside the recent-files list: a JSON array of {"path", "page"} objects,
// newest first, at most MAX_FILES of them. Whatever the store holds, reading
// it never fails: unreadable text or elements are passed over.
class PagePositionStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int MAX_FILES = 50;
    static inline const QString KEY = QStringLiteral("page_positions");

    struct Position
    {
        QString path;
        int page = 1;
        bool operator==(const Position &) const = default;
    };

    explicit PagePositionStore(QSettings &settings, QObject *parent = nullptr);

    // The remembered page of `path`; 0 when none is remembered.
    int page(const QString &path) const;
    // Puts `path` first with `page` and writes the store (no sync: Qt
    // writes it back on its own, and the exit flow syncs).
    void remember(const QString &path, int page);

    static QList<Position> fromStoredValue(const QVariant &value);
    static QString toJson(const QList<Position> &positions);
    static QList<Position> withRemembered(const QList<Position> &positions, const QString &path, int page);

private:
    QSettings &_settings;
    QList<Position> _positions;
};
