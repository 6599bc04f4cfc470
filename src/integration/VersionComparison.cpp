/*
 * Splits both versions at the dots and lets the first differing number decide; only when the
 * shared parts are equal does the count of parts matter.
 */
#include "VersionComparison.h"

#include <QList>
#include <QStringList>

#include <stdexcept>

namespace {
QList<qulonglong> parts_of(const QString &version)
{
    QList<qulonglong> parts;
    // Empty parts are kept by the split, so "", "6..3" and "6.3." all throw, as does "v6".
    for (const QString &part : version.split(QLatin1Char('.'))) {
        bool ok = false;
        const qulonglong value = part.trimmed().toULongLong(&ok, 10);
        if (!ok)
            throw std::invalid_argument(
                QStringLiteral("invalid version part '%1' in '%2'").arg(part, version).toStdString());
        parts << value;
    }
    return parts;
}
} // namespace

int VersionComparison::compare(const QString &current, const QString &latest)
{
    const QList<qulonglong> a = parts_of(current);
    const QList<qulonglong> b = parts_of(latest);
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
        // Compared as numbers, so 6.10 is higher than 6.9.
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}
