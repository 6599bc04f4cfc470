/*
 * Holds the annotation rows sorted by page and answers the view's role queries from them. New
 * pages come in through replacePages, which finds the old rows by binary search, so the order by
 * page must hold after each change. Beside the rows it gathers the distinct type names and signals
 * when that set changes.
 */
#include "AnnotationListModel.h"

#include <QPixmap>

#include <algorithm>

int AnnotationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_entries.size());
}

QVariant AnnotationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _entries.size())
        return QVariant();
    const AnnotationListEntry &entry = _entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        QString head = QStringLiteral("Page %1 \u00b7 %2").arg(entry.page).arg(typeName(entry.type));
        if (!entry.author.isEmpty())
            head += QStringLiteral(" \u00b7 ") + entry.author;
        return entry.text.isEmpty() ? head : head + QLatin1Char('\n') + entry.text;
    }
    case Qt::ToolTipRole:
        return entry.text.isEmpty() ? typeName(entry.type) : entry.text;
    case Qt::DecorationRole: {
        // A swatch of its colour; a hollow one when it has none.
        QPixmap swatch(12, 12);
        swatch.fill(entry.color.isValid() ? entry.color : QColor(Qt::transparent));
        return swatch;
    }
    case PageRole:
        return entry.page;
    case TypeRole:
        return entry.type;
    case TypeNameRole:
        return typeName(entry.type);
    case ColorRole:
        return entry.color;
    case AuthorRole:
        return entry.author;
    case TextRole:
        return entry.text;
    case IdRole:
        return entry.id;
    case RectRole:
        return entry.rect;
    default:
        return QVariant();
    }
}

void AnnotationListModel::clear()
{
    beginResetModel();
    _entries.clear();
    endResetModel();
    // The rows and names are gone before the signal goes out, so a slot that calls typeNames()
    // gets an empty list.
    if (!_type_names.isEmpty()) {
        _type_names.clear();
        Q_EMIT typesChanged();
    }
}

void AnnotationListModel::replacePages(int first, int last, const QList<AnnotationListEntry> &entries)
{
    // Rows [from, to) hold the pages first to last. With rows on pages 1, 1, 3, 5 and a call for
    // pages 3 to 4, from is 2 and to is 3: one row goes and the new ones start at row 2. `entries`
    // must be sorted and lie within those pages, or later searches miss rows.
    const auto by_page = [](const AnnotationListEntry &entry, int page) { return entry.page < page; };
    const int from = int(std::lower_bound(_entries.cbegin(), _entries.cend(), first, by_page) - _entries.cbegin());
    const int to = int(std::lower_bound(_entries.cbegin(), _entries.cend(), last + 1, by_page) - _entries.cbegin());
    if (to > from) {
        // Qt takes the last row inclusively, hence to - 1. An empty range must not be announced,
        // so both the removal and the insertion are guarded.
        beginRemoveRows(QModelIndex(), from, to - 1);
        _entries.erase(_entries.begin() + from, _entries.begin() + to);
        endRemoveRows();
    }
    if (!entries.isEmpty()) {
        beginInsertRows(QModelIndex(), from, from + int(entries.size()) - 1);
        for (qsizetype i = 0; i < entries.size(); ++i)
            _entries.insert(from + i, entries.at(i));
        endInsertRows();
    }
    // Names are only added here, so comparing the sizes is enough to see a change.
    QStringList names = _type_names;
    for (const AnnotationListEntry &entry : entries) {
        if (!names.contains(typeName(entry.type)))
            names << typeName(entry.type);
    }
    // A type gone from every page stays offered until the list is read anew.
    if (names.size() != _type_names.size()) {
        names.sort();
        _type_names = names;
        Q_EMIT typesChanged();
    }
}

QStringList AnnotationListModel::typeNames() const
{
    return _type_names;
}

QString AnnotationListModel::typeName(const QString &type)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("Text"), QStringLiteral("Note")},
        {QStringLiteral("FreeText"), QStringLiteral("Free Text")},
        {QStringLiteral("StrikeOut"), QStringLiteral("Strike Out")},
        {QStringLiteral("Ink"), QStringLiteral("Freehand")},
        {QStringLiteral("Square"), QStringLiteral("Rectangle")},
        {QStringLiteral("Circle"), QStringLiteral("Ellipse")},
        {QStringLiteral("FileAttachment"), QStringLiteral("File Attachment")},
    };
    // A subtype without an entry, such as "Highlight", keeps its PDF name.
    return names.value(type, type);
}
