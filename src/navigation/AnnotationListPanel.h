#pragma once

#include "session/NavigationPlace.h"

#include <QWidget>

class AnnotationListModel;
class AnnotationListReader;
class PDFDocument;
class QComboBox;
class QLabel;
class QListView;
class QSortFilterProxyModel;

// The sidebar's "Annotations" tab: every annotation of the document by
// page, read in the background once the tab is first shown, and read again
// page by page as annotations are added or removed. A type can be chosen to
// list only those; a click (or the arrow keys in the list) goes to the
// annotation.
class AnnotationListPanel : public QWidget
{
    Q_OBJECT

public:
    explicit AnnotationListPanel(PDFDocument &document, QWidget *parent = nullptr);
    ~AnnotationListPanel() override;

    AnnotationListModel *model() const { return _model; }
    AnnotationListReader *reader() const { return _reader; }
    bool isReading() const;

    static QString allTypesText() { return QStringLiteral("All types"); }

public Q_SLOTS:
    // Page `page` (1-based) gained or lost an annotation.
    void page_changed(int page);
    void go_to_row(int row);

Q_SIGNALS:
    void placeChosen(const NavigationPlace &place);

public:
    QComboBox *type_filter = nullptr;
    QLabel *status_label = nullptr;
    QListView *list_view = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void startReading();
    void forget();
    void on_pages_read(int first, int last, int pages_total);
    void showCount();
    void fillTypes();
    void filterBy(const QString &type_name);

    PDFDocument &_document;
    AnnotationListModel *_model;
    QSortFilterProxyModel *_filter;
    AnnotationListReader *_reader;
    // The open document's annotations were asked for (the tab was shown).
    bool _started = false;
    QString _error;
};
