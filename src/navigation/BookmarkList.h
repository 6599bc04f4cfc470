#pragma once

#include <QWidget>

class BookmarkModel;
class QListView;
class QPushButton;

// The sidebar's "Bookmarks" tab: the open file's bookmarks in document
// order, a click (or Enter) going to one; Add, Rename (also F2) and Delete
// (also the Delete key) below them.
class BookmarkList : public QWidget
{
    Q_OBJECT

public:
    explicit BookmarkList(BookmarkModel *model, QWidget *parent = nullptr);

    // The selected bookmark's row; -1 when none is.
    int currentRow() const;
    void selectRow(int row);
    // Starts editing the name of the selected bookmark in place.
    void rename_selected();
    void delete_selected();

    QListView *list_view = nullptr;
    QPushButton *add_btn = nullptr;
    QPushButton *rename_btn = nullptr;
    QPushButton *delete_btn = nullptr;

Q_SIGNALS:
    void chosen(int row);
    void addRequested();
    void deleteRequested(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateButtons();
};
