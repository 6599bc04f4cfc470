/*
 * Presents the store's bookmarks as rows without copying them: reads go straight to the store,
 * whose signals become the begin and end calls that views rely on. The page count held here
 * decides which rows are drawn as missing. An edit goes back to the store as a rename, and the
 * store's renamed signal then refreshes the row.
 */
#include "BookmarkModel.h"

#include "BookmarkStore.h"

#include <QBrush>
#include <QColor>
#include <QFont>

BookmarkModel::BookmarkModel(BookmarkStore *store, QObject *parent)
    : QAbstractListModel(parent)
    , _store(store)
{
    // Each begin call must run while the store still has its old list, and each end call after the
    // change. The store emits around its edits for this, and the slots must run directly, with
    // store and model in one thread.
    connect(store, &BookmarkStore::aboutToReset, this, [this] { beginResetModel(); });
    connect(store, &BookmarkStore::reset, this, [this] { endResetModel(); });
    connect(store, &BookmarkStore::aboutToInsert, this,
            [this](int index) { beginInsertRows(QModelIndex(), index, index); });
    connect(store, &BookmarkStore::inserted, this, [this] { endInsertRows(); });
    connect(store, &BookmarkStore::aboutToRemove, this,
            [this](int index) { beginRemoveRows(QModelIndex(), index, index); });
    connect(store, &BookmarkStore::removed, this, [this] { endRemoveRows(); });
    connect(store, &BookmarkStore::renamed, this, [this](int index) {
        Q_EMIT dataChanged(this->index(index), this->index(index));
    });
}

void BookmarkModel::setPageCount(int pages)
{
    if (pages == _pages)
        return;
    _pages = pages;
    // An empty list has no last row to name in the signal.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

bool BookmarkModel::isMissing(int row) const
{
    // With 10 pages, a bookmark on page 10 is present and one on page 11 missing. Before
    // setPageCount() is called the count is 0, so even page 1 counts as missing.
    return row >= 0 && row < _store->count() && _store->bookmarks().at(row).place.page > _pages;
}

QString BookmarkModel::rowText(const QString &name, int page, bool missing)
{
    return missing ? QStringLiteral("%1 \u2014 page %2 (not in this document)").arg(name).arg(page)
                   : QStringLiteral("%1 \u2014 page %2").arg(name).arg(page);
}

int BookmarkModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a bookmark, which has no children.
    return parent.isValid() ? 0 : _store->count();
}

QVariant BookmarkModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _store->count())
        return {};
    const Bookmark &bookmark = _store->bookmarks().at(index.row());
    const bool missing = isMissing(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return rowText(bookmark.name, bookmark.place.page, missing);
    // The bare name, so that the editor does not start with the page text in it.
    case Qt::EditRole:
        return bookmark.name;
    case Qt::ForegroundRole:
        return missing ? QVariant(QBrush(QColor(0x94, 0xA3, 0xB8))) : QVariant();
    case Qt::FontRole:
        if (missing) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

bool BookmarkModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // dataChanged is not emitted here: it follows from the store's renamed signal, which also
    // covers renames made elsewhere.
    return _store->rename(index.row(), value.toString());
}

Qt::ItemFlags BookmarkModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
