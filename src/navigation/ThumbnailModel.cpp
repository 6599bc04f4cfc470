/*
 * Translates between 1-based pages and 0-based rows, and turns each change into a model signal: a
 * reset for a new page count, a one-row change for an image or the page mark, a text change over
 * all rows for new labels. No image is stored here: data() asks the renderer, and its later
 * thumbnailReady comes back as a row change that names no roles. A current page of 0 means none.
 */
#include "ThumbnailModel.h"

#include "ThumbnailRenderer.h"

ThumbnailModel::ThumbnailModel(ThumbnailRenderer *renderer, QObject *parent)
    : QAbstractListModel(parent)
    , _renderer(renderer)
{
    connect(renderer, &ThumbnailRenderer::thumbnailReady, this, [this](int page) { pageChanged(page); });
}

void ThumbnailModel::setPageCount(int pages)
{
    beginResetModel();
    _pages = qMax(0, pages);
    _current = 0;
    endResetModel();
}

void ThumbnailModel::setCurrentPage(int page)
{
    if (page == _current)
        return;
    const int previous = _current;
    _current = page;
    // The list view repaints just the mark when this is the sole role named; another role beside
    // it would repaint the row whole.
    pageChanged(previous, {CurrentPageRole});
    pageChanged(page, {CurrentPageRole});
}

void ThumbnailModel::pageChanged(int page, const QList<int> &roles)
{
    if (page < 1 || page > _pages)
        return;
    const QModelIndex row = index(page - 1);
    Q_EMIT dataChanged(row, row, roles);
}

void ThumbnailModel::setPageLabels(const PageLabels &labels)
{
    _labels = labels;
    if (_pages > 0)
        Q_EMIT dataChanged(index(0), index(_pages - 1), {Qt::DisplayRole});
}

int ThumbnailModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : _pages;
}

QVariant ThumbnailModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _pages)
        return {};
    const int page = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return _labels.hasLabels() && page <= _labels.pageCount() ? _labels.label(page) : QString::number(page);
    case Qt::ToolTipRole:
        return QStringLiteral("Page %1").arg(page);
    case Qt::DecorationRole:
        return _renderer->thumbnail(page);
    case CurrentPageRole:
        return page == _current;
    default:
        return {};
    }
}
