/*
 * Puts a list view over the bookmark model with three buttons below it, and turns what the user
 * does there into signals or an in-place edit. Choosing, adding and deleting leave as signals, so
 * the receiver does the work; a rename runs in the view's own editor, which hands the text to the
 * model. Whether Rename and Delete are enabled follows the view's current index and is worked out
 * again whenever that index or the model's rows change.
 */
#include "BookmarkList.h"

#include "BookmarkModel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

BookmarkList::BookmarkList(BookmarkModel *model, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    list_view = new QListView(this);
    list_view->setModel(model);
    // Thousands of rows: every row the same height, laid out in batches.
    list_view->setUniformItemSizes(true);
    list_view->setLayoutMode(QListView::Batched);
    list_view->setEditTriggers(QAbstractItemView::EditKeyPressed);
    list_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Key presses go to the focused view, not to this widget, so the Delete key has to be caught
    // by a filter on the view.
    list_view->installEventFilter(this);
    layout->addWidget(list_view, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 0, 4, 4);
    add_btn = new QPushButton(QStringLiteral("Add"), this);
    add_btn->setToolTip(QStringLiteral("Add a bookmark here (Ctrl+B)"));
    rename_btn = new QPushButton(QStringLiteral("Rename"), this);
    delete_btn = new QPushButton(QStringLiteral("Delete"), this);
    for (QPushButton *button : {add_btn, rename_btn, delete_btn}) {
        // In a dialog an auto-default button would answer Enter, which is meant for the list.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(list_view, &QListView::clicked, this, [this](const QModelIndex &index) { Q_EMIT chosen(index.row()); });
    connect(list_view, &QListView::activated, this, [this](const QModelIndex &index) { Q_EMIT chosen(index.row()); });
    connect(add_btn, &QPushButton::clicked, this, &BookmarkList::addRequested);
    connect(rename_btn, &QPushButton::clicked, this, &BookmarkList::rename_selected);
    connect(delete_btn, &QPushButton::clicked, this, &BookmarkList::delete_selected);
    // A reset clears the current index without emitting currentChanged, so the model's own signals
    // are needed as well.
    connect(model, &QAbstractItemModel::modelReset, this, &BookmarkList::updateButtons);
    connect(model, &QAbstractItemModel::rowsInserted, this, &BookmarkList::updateButtons);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &BookmarkList::updateButtons);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(list_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &BookmarkList::updateButtons);
    updateButtons();
}

int BookmarkList::currentRow() const
{
    const QModelIndex index = list_view->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void BookmarkList::selectRow(int row)
{
    // A row outside the model gives an invalid index; making that current leaves no row current,
    // and currentRow() then answers -1.
    const QModelIndex index = list_view->model()->index(row, 0);
    list_view->setCurrentIndex(index);
    list_view->scrollTo(index);
}

void BookmarkList::rename_selected()
{
    if (currentRow() >= 0)
        list_view->edit(list_view->currentIndex());
}

void BookmarkList::delete_selected()
{
    if (currentRow() >= 0)
        Q_EMIT deleteRequested(currentRow());
}

void BookmarkList::updateButtons()
{
    const bool selected = currentRow() >= 0;
    rename_btn->setEnabled(selected);
    delete_btn->setEnabled(selected);
}

bool BookmarkList::eventFilter(QObject *watched, QEvent *event)
{
    // A name being edited has an editor of its own, which gets its keys.
    if (watched == list_view && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        delete_selected();
        // Handled here, so the view does not see the key too.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
