#pragma once

#include <QColor>
#include <QListView>

// The list of thumbnails, cheap to keep following the reader's page.
// Every row has the same size whatever its data, so a changed row (its
// image arrived, it became the current page) is only painted again: the
// list is not laid out anew, which would repaint everything in sight. The
// list paints its own background, so that scrolling moves the pixels
// already on screen and only the rows that come into sight are painted,
// without the widgets under the list. Following the reader's page, the
// list moves a screenful at a time rather than a row on every turn.
class ThumbnailListView : public QListView
{
    Q_OBJECT

public:
    explicit ThumbnailListView(QWidget *parent = nullptr);

    // The theme's colour behind the thumbnails.
    void setBackground(const QColor &colour);
    // Follows the reader's page at `index`, keeping it in sight: the list
    // stays put while the row is fully shown; a row past the end comes to
    // the top, a row before the start to the bottom.
    void follow(const QModelIndex &index);
    // Rows fully shown at once.
    int rowsInSight() const;

protected:
    void dataChanged(const QModelIndex &top_left, const QModelIndex &bottom_right,
                     const QList<int> &roles = QList<int>()) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void makeFollowedCurrent();

    QPersistentModelIndex _followed;
    QColor _background;
};
