/*
 * Shows the document's annotations in a list with a type filter and a status line, and asks for
 * navigation when a row is chosen. The reader's pages go into the model and a proxy filters them
 * by type name; the view sees only the proxy, so its rows must be mapped back before use. Reading
 * waits until the panel is visible with a document loaded, and _started keeps a later showing from
 * reading again until forget() resets it.
 */
#include "AnnotationListPanel.h"

#include "AnnotationListModel.h"
#include "AnnotationListReader.h"
#include "document/PDFDocument.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

AnnotationListPanel::AnnotationListPanel(PDFDocument &document, QWidget *parent)
    : QWidget(parent)
    , _document(document)
    , _model(new AnnotationListModel(this))
    , _filter(new QSortFilterProxyModel(this))
    , _reader(new AnnotationListReader(document, this))
{
    setObjectName(QStringLiteral("annotation_list_panel"));
    _filter->setSourceModel(_model);
    _filter->setFilterRole(AnnotationListModel::TypeNameRole);
    buildUi();
    connect(_reader, &AnnotationListReader::pagesRead, this,
            [this](int first, int last, const QList<AnnotationListEntry> &entries, int total) {
                // The model comes first, as the count in the status line is taken from its rows.
                _model->replacePages(first, last, entries);
                on_pages_read(first, last, total);
            });
    connect(_reader, &AnnotationListReader::finished, this, &AnnotationListPanel::showCount);
    connect(_reader, &AnnotationListReader::failed, this, [this](const QString &error) {
        _error = error;
        status_label->setText(error);
    });
    connect(_model, &AnnotationListModel::typesChanged, this, &AnnotationListPanel::fillTypes);
    connect(&document, &PDFDocument::documentLoaded, this, [this] {
        // Old rows and pending results go first. A hidden panel is left with _started false, so
        // showEvent starts the reading later.
        forget();
        if (isVisible())
            startReading();
    });
    connect(&document, &PDFDocument::documentClosed, this, &AnnotationListPanel::forget);
}

AnnotationListPanel::~AnnotationListPanel()
{
    // Results still queued find a changed generation and are dropped, so none reaches a panel half
    // torn down.
    _reader->stop();
}

void AnnotationListPanel::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    type_filter = new QComboBox(this);
    type_filter->addItem(allTypesText());
    layout->addWidget(type_filter);
    status_label = new QLabel(this);
    status_label->setWordWrap(true);
    layout->addWidget(status_label);
    list_view = new QListView(this);
    list_view->setModel(_filter);
    list_view->setSelectionMode(QAbstractItemView::SingleSelection);
    list_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_view->setWordWrap(true);
    list_view->setTextElideMode(Qt::ElideRight);
    list_view->setUniformItemSizes(false);
    layout->addWidget(list_view, 1);
    connect(type_filter, &QComboBox::currentTextChanged, this, &AnnotationListPanel::filterBy);
    connect(list_view, &QListView::clicked, this, [this](const QModelIndex &index) { go_to_row(index.row()); });
    // Arrow keys in the list go from annotation to annotation.
    connect(list_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // A mouse press also changes the current row and is followed by clicked, so it is
                // left out here or the jump would come twice. Without focus the change came from
                // elsewhere, such as rows being removed, and must not move the page.
                if (current.isValid() && list_view->hasFocus() && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
                    go_to_row(current.row());
            });
}

bool AnnotationListPanel::isReading() const
{
    return _reader->isReading();
}

void AnnotationListPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!_started && _document.isLoaded())
        startReading();
}

void AnnotationListPanel::startReading()
{
    _started = true;
    _error.clear();
    status_label->setText(QStringLiteral("Reading annotations..."));
    _reader->start();
}

void AnnotationListPanel::forget()
{
    _reader->stop();
    _started = false;
    _error.clear();
    _model->clear();
    status_label->clear();
}

void AnnotationListPanel::page_changed(int page)
{
    // Before the first reading there is nothing to refresh, since startReading will read the page
    // as it then is.
    if (_started)
        _reader->rereadPage(page);
}

void AnnotationListPanel::on_pages_read(int, int last, int pages_total)
{
    // A page reread after the walk finds isReading() false and renews the count. The walk's own
    // last pages still count as reading, and the finished signal then brings the count. An error
    // stays on show.
    if (_reader->isReading())
        status_label->setText(QStringLiteral("Reading annotations: page %1 of %2").arg(last).arg(pages_total));
    else if (_error.isEmpty())
        showCount();
}

void AnnotationListPanel::showCount()
{
    const int count = _model->rowCount();
    if (count == 0)
        status_label->setText(QStringLiteral("No annotations"));
    else
        status_label->setText(count == 1 ? QStringLiteral("1 annotation")
                                         : QStringLiteral("%1 annotations").arg(count));
}

void AnnotationListPanel::fillTypes()
{
    const QString chosen = type_filter->currentText();
    // Rebuilding the box would otherwise call filterBy for each passing selection.
    const QSignalBlocker blocker(type_filter);
    type_filter->clear();
    type_filter->addItem(allTypesText());
    type_filter->addItems(_model->typeNames());
    const int index = type_filter->findText(chosen);
    type_filter->setCurrentIndex(std::max(0, index));
    // With signals blocked, the fall back to the first item did not reach filterBy, so the filter
    // is lifted by hand.
    if (index < 0)
        filterBy(allTypesText());
}

void AnnotationListPanel::filterBy(const QString &type_name)
{
    // The pattern is anchored so that "Line" does not also list "PolyLine", and escaped because a
    // type without a display name is used as it was read. An empty pattern lets every row through.
    if (type_name.isEmpty() || type_name == allTypesText())
        _filter->setFilterRegularExpression(QRegularExpression());
    else
        _filter->setFilterRegularExpression(
            QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(type_name) + QLatin1Char('$')));
}

void AnnotationListPanel::go_to_row(int row)
{
    // `row` counts filtered rows; one out of range maps to an invalid index and is ignored.
    const QModelIndex index = _filter->mapToSource(_filter->index(row, 0));
    if (!index.isValid())
        return;
    const AnnotationListEntry &entry = _model->entry(index.row());
    Q_EMIT placeChosen(entry.rect.isEmpty() ? NavigationPlace::onPage(entry.page)
                                            : NavigationPlace::at(entry.page, entry.rect.topLeft()));
}
