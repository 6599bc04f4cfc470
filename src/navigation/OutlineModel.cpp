/*
 * Flattens the nested outline into one vector of nodes and serves it to Qt's tree views; the
 * internal id of an index is the node's number in that vector. setOutline rebuilds everything
 * inside a model reset, after which index, parent and rowCount work on the numbers alone, while
 * data and flags fetch the outline entry through entryAt. A second list of page and node pairs,
 * kept sorted, lets sectionOf find a page's section by binary search.
 */
#include "OutlineModel.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>

OutlineModel::OutlineModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void OutlineModel::setOutline(const QList<PdfOutlineEntry> &entries)
{
    beginResetModel();
    // The nodes point into this member, not into the caller's list, so it must not be changed
    // without building the nodes anew.
    _entries = entries;
    _nodes.clear();
    _top.clear();
    _by_page.clear();
    addNodes(_entries, -1, &_top);
    for (int i = 0; i < int(_nodes.size()); ++i)
        if (_nodes[i].entry->isEnabled())
            _by_page.emplace_back(_nodes[i].entry->page, i);
    // Pairs sort by page and then by node number, so entries on the same page stay in reading
    // order.
    std::sort(_by_page.begin(), _by_page.end());
    endResetModel();
}

void OutlineModel::addNodes(const QList<PdfOutlineEntry> &entries, int parent, std::vector<int> *into)
{
    for (int row = 0; row < entries.size(); ++row) {
        const int id = int(_nodes.size());
        _nodes.push_back(Node{&entries[row], parent, row, {}});
        into->push_back(id);
        // Collected apart from the node: the nested calls grow _nodes, and a pointer to the node's
        // own list would dangle once the vector moves.
        std::vector<int> children;
        addNodes(entries[row].children, id, &children);
        _nodes[id].children = std::move(children);
    }
}

// With nodes 0 to 3 on pages 1, 3, 3 and 7, page 5 is looked up as (5, 4): the first greater pair
// is (7, 3), and the one before it gives node 2. Page 3 also gives node 2, because 4 is greater
// than any node number. A page before the first target gives an invalid index.
QModelIndex OutlineModel::sectionOf(int page) const
{
    // The first entry past the page; the one before it is the section.
    const auto after = std::upper_bound(_by_page.begin(), _by_page.end(),
                                        std::make_pair(page, int(_nodes.size())));
    if (after == _by_page.begin())
        return {};
    const int id = std::prev(after)->second;
    return createIndex(_nodes[id].row, 0, quintptr(id));
}

const PdfOutlineEntry *OutlineModel::entryAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.internalId() >= _nodes.size())
        return nullptr;
    return _nodes[index.internalId()].entry;
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const std::vector<int> &siblings = parent.isValid() ? _nodes[parent.internalId()].children : _top;
    if (row >= int(siblings.size()))
        return {};
    return createIndex(row, 0, quintptr(siblings[row]));
}

QModelIndex OutlineModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const int parent = _nodes[child.internalId()].parent;
    if (parent < 0)
        return {};
    return createIndex(_nodes[parent].row, 0, quintptr(parent));
}

int OutlineModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention for trees only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(parent.isValid() ? _nodes[parent.internalId()].children.size() : _top.size());
}

int OutlineModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant OutlineModel::data(const QModelIndex &index, int role) const
{
    const PdfOutlineEntry *entry = entryAt(index);
    if (!entry)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return entry->title;
    case Qt::ToolTipRole:
        return entry->isEnabled() ? QStringLiteral("%1\nPage %2").arg(entry->title).arg(entry->page)
                                  : QStringLiteral("%1\nNot in this document").arg(entry->title);
    case Qt::ForegroundRole:
        if (!entry->isEnabled())
            return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case PageRole:
        return entry->page;
    case PositionRole:
        return entry->position;
    case HasPositionRole:
        return entry->has_position;
    case OpenRole:
        return entry->is_open;
    default:
        return {};
    }
}

Qt::ItemFlags OutlineModel::flags(const QModelIndex &index) const
{
    const PdfOutlineEntry *entry = entryAt(index);
    if (!entry)
        return Qt::NoItemFlags;
    // Without a page an entry can still be opened to reach its children.
    if (!entry->isEnabled())
        return entry->children.isEmpty() ? Qt::ItemNeverHasChildren : Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable
           | (entry->children.isEmpty() ? Qt::ItemNeverHasChildren : Qt::NoItemFlags);
}
