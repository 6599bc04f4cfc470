#pragma once

#include "core/PdfEngine.h"

#include <QAbstractItemModel>

#include <vector>

// The document's outline as a tree for the sidebar. Entries without a page
// in the document are shown greyed and never followed.
class OutlineModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role { PageRole = Qt::UserRole + 1, PositionRole, HasPositionRole, OpenRole };

    explicit OutlineModel(QObject *parent = nullptr);

    void setOutline(const QList<PdfOutlineEntry> &entries);
    bool isEmpty() const { return _nodes.empty(); }
    // The entry of the section page `page` belongs to: the last one, in
    // reading order, whose target is at or before the page.
    QModelIndex sectionOf(int page) const;
    const PdfOutlineEntry *entryAt(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Node
    {
        const PdfOutlineEntry *entry;
        int parent; // -1: top level
        int row;
        std::vector<int> children;
    };
    void addNodes(const QList<PdfOutlineEntry> &entries, int parent, std::vector<int> *into);

    QList<PdfOutlineEntry> _entries;
    std::vector<Node> _nodes; // in reading order
    std::vector<int> _top;
    // (page, node) of every entry with a page, sorted, for sectionOf.
    std::vector<std::pair<int, int>> _by_page;
};
