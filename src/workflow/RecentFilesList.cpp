/*
 * Turns the list of recent paths into stored JSON text and back, and into short labels for a menu.
 * All of it is static and works on its arguments alone, returning new lists. Reading is lenient
 * and accepts several stored types, while writing produces a single ASCII-only form. Labels start
 * as bare file names and grow leftwards through the folders only where two of them match.
 */
#include "RecentFilesList.h"

#include "DocumentPath.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonParseError>

QStringList RecentFilesList::withAdded(const QStringList &list, const QString &path)
{
    QStringList result = list;
    // The comparison is exact, so two spellings of one file count as two entries unless the caller
    // normalises them first. Removing the old entry before the cut means that re-adding a path to
    // a full list of 10 loses nothing.
    const qsizetype existing = result.indexOf(path);
    if (existing >= 0)
        result.removeAt(existing);
    result.prepend(path);
    if (result.size() > MAX_ENTRIES)
        result = result.mid(0, MAX_ENTRIES);
    return result;
}

QString RecentFilesList::toJson(const QStringList &list)
{
    QStringList elements;
    elements.reserve(list.size());
    for (const QString &entry : list)
        elements.append(jsonString(entry));
    return QLatin1Char('[') + elements.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString RecentFilesList::jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        switch (unit) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\b': out += QStringLiteral("\\b"); break;
        case u'\f': out += QStringLiteral("\\f"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (unit < 0x20 || unit > 0x7e)
                out += QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QStringList RecentFilesList::fromStoredValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return fromJsonText(value.toString());
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QVariantList:
        return textsOf(value.toList());
    default:
        return {};
    }
}

QStringList RecentFilesList::fromJsonText(const QString &text)
{
    // Qt only parses arrays and objects at the top level; wrapping the text
    // in one more array lets a bare number or string count as valid JSON
    // (that is not a list) instead of as unparsable text.
    QJsonParseError error;
    const QJsonDocument wrapped =
        QJsonDocument::fromJson((QLatin1Char('[') + text + QLatin1Char(']')).toUtf8(), &error);
    // Exactly one element must come out of the wrapper: the text 5 gives [5] and is valid but no
    // list, while 1,2 gives two elements and counts as unparsable. A plain path fails to parse and
    // is kept as a single entry.
    const bool parsed = error.error == QJsonParseError::NoError && wrapped.isArray() && wrapped.array().size() == 1;
    if (!parsed)
        return text.isEmpty() ? QStringList() : QStringList{text};
    const QJsonValue top = wrapped.array().first();
    if (!top.isArray())
        return {};
    return textsOf(top.toArray().toVariantList());
}

QStringList RecentFilesList::textsOf(const QVariantList &values)
{
    QStringList texts;
    for (const QVariant &value : values) {
        if (value.typeId() == QMetaType::QString)
            texts.append(value.toString());
    }
    return texts;
}

QString RecentFilesList::displayName(const QString &path)
{
    return shortened(DocumentPath::fileName(path));
}

QString RecentFilesList::shortened(const QString &name)
{
    // Counted in code points so that the cut cannot split a surrogate pair. A name of 41 points
    // keeps 37 and gains three dots, 40 in all.
    const QList<uint> points = name.toUcs4();
    if (points.size() <= MAX_DISPLAY_LENGTH)
        return name;
    constexpr int kept = MAX_DISPLAY_LENGTH - 3;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), kept) + QStringLiteral("...");
}

QString RecentFilesList::trailingComponents(const QString &path, int count)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = path.split(separators, Qt::SkipEmptyParts);
    // Asking for more components than there are yields the path itself, which is how
    // displayNames() recognises a label that cannot grow. For /a/b.pdf, 1 gives b.pdf, 2 gives a
    // and b.pdf joined by the platform's separator, and 3 gives /a/b.pdf.
    if (count > parts.size())
        return path;
    return parts.mid(parts.size() - count).join(QDir::separator());
}

QStringList RecentFilesList::displayNames(const QStringList &paths)
{
    QList<int> depths(paths.size(), 1);
    QStringList labels;
    for (const QString &path : paths)
        labels.append(trailingComponents(path, 1));
    // Lengthen every label that has a twin, both twins at once, until none
    // has one or the paths are used up (equal paths stay equal).
    for (bool changed = true; changed;) {
        changed = false;
        // Twins are counted in a snapshot: if the first of two were lengthened in the list being
        // counted, the second would look unique and stay short. /a/x.pdf and /b/x.pdf both move to
        // depth 2 in the same pass.
        const QStringList before = labels;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (before.count(before.at(i)) < 2 || labels.at(i) == paths.at(i))
                continue;
            ++depths[i];
            labels[i] = trailingComponents(paths.at(i), depths.at(i));
            changed = true;
        }
    }
    // Cut only now, because the loop compares labels with whole paths to know when to stop.
    for (QString &label : labels)
        label = shortened(label);
    return labels;
}
