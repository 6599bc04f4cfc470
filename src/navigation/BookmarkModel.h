#pragma once

#include <QAbstractListModel>

class BookmarkStore;

// The bookmarks of the open file as a list (one row per bookmark, in
// document order) for the sidebar: "name — page N"; a bookmark on a page
// the document no longer has is greyed and says so. Editing a row renames
// its bookmark.
class BookmarkModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit BookmarkModel(BookmarkStore *store, QObject *parent = nullptr);

    // Pages of the document shown now; bookmarks beyond it are missing.
    void setPageCount(int pages);
    bool isMissing(int row) const;
    static QString rowText(const QString &name, int page, bool missing);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    BookmarkStore *_store;
    int _pages = 0;
};
