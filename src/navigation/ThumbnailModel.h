#pragma once

#include "document/PageLabels.h"

#include <QAbstractListModel>

class ThumbnailRenderer;

// One row per page for the thumbnail list: its number (or the label the
// document gives it) and, once rendered, its image. Asking for a row's image is what starts rendering it, so only
// the rows a view paints are ever rendered.
class ThumbnailModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { CurrentPageRole = Qt::UserRole + 1 };

    ThumbnailModel(ThumbnailRenderer *renderer, QObject *parent = nullptr);

    void setPageCount(int pages);
    void setCurrentPage(int page);
    void setPageLabels(const PageLabels &labels);
    int currentPage() const { return _current; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void pageChanged(int page, const QList<int> &roles = {});

    ThumbnailRenderer *_renderer;
    int _pages = 0;
    PageLabels _labels;
    int _current = 0;
};
