#pragma once

#include "core/PdfEngine.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <memory>

class DocumentDetailsReader;
class QFormLayout;
class QLabel;
class QTreeWidget;
class DocumentSession;

// "Document Properties": facts about the open file as it is on disk now
// and about the current view, then, below them, what the document says of
// itself (its information, version, page size, encryption, permissions,
// forms, annotations and fonts), the slower facts read in the background.
class DocumentPropertiesDialog : public QDialog
{
    Q_OBJECT

public:
    struct Facts
    {
        QString file_path;
        int total_pages = 0;
        int current_page = 1;
        double zoom_factor = 1.0;
        bool full_engine = false;
        bool encrypted = false;
    };
    // Row labels and values, in order. Throws std::runtime_error when the
    // file cannot be found on disk.
    static QList<QPair<QString, QString>> rows(const Facts &facts);

    // The document-information rows (Title to the modification date) of
    // `metadata`, as an engine reports it, those it has, in order.
    static QList<QPair<QString, QString>> infoRows(const QVariantMap &metadata);
    // A PDF date ("D:20240305140709+01'00'") in local time as the file rows
    // show times; one that is not a date is shown as written, marked so.
    static QString dateText(const QString &pdf_date);
    static QString pageSizeText(const QSizeF &points);
    static QString permissionsText(const PdfDocumentDetails &details);

    DocumentPropertiesDialog(const QList<QPair<QString, QString>> &rows, QWidget *parent);
    ~DocumentPropertiesDialog() override;

    // The dialog for the session's document, its background reading
    // started; throws std::runtime_error when the file cannot be found.
    static std::unique_ptr<DocumentPropertiesDialog> build_for(const DocumentSession &session, QWidget *parent);
    // The command: the session's document, over `parent`.
    static void show_for(const DocumentSession &session, QWidget *parent);

    // The specified rows.
    QFormLayout *form = nullptr;
    // What the document says of itself, below them.
    QFormLayout *details_form = nullptr;
    QLabel *fonts_label = nullptr;
    QTreeWidget *fonts_view = nullptr;
    // The text of the details row `label` ("PDF Version:"); null when none.
    QString detailsRow(const QString &label) const;

private:
    void addDetailsRow(const QString &label, const QString &value);
    void setDetailsRow(const QString &label, const QString &value);
    void showDetails(const PdfDocumentDetails &details, const QSizeF &page_size, const QString &error);
    void showResources(const PdfPageResources &resources, const QString &error);

    int _page = 1;
    DocumentDetailsReader *_reader = nullptr;
};
