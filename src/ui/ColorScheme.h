#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One colour table of the theme: named colours ("#RRGGBB") in a fixed key
// order, the same keys in the day and the night table.
class ColorScheme
{
public:
    using Entry = QPair<QString, QString>;

    explicit ColorScheme(QList<Entry> entries);

    QStringList keys() const;
    // The colour of `key`; empty text for a key the table does not have.
    QString value(const QString &key) const;
    QString operator[](const QString &key) const { return value(key); }
    const QList<Entry> &entries() const { return _entries; }

    // The table in force for the given theme.
    static const ColorScheme &forNightMode(bool night_mode);

private:
    QList<Entry> _entries;
};

extern const ColorScheme COLOR_SCHEME;
extern const ColorScheme NIGHT_COLOR_SCHEME;
