/*
 * Shows the properties of the open document in a dialog with two forms and a font list. build_for
 * turns the session into Facts, lets rows make the upper form, adds the document's own rows below
 * it and starts a DocumentDetailsReader for the slow facts. Rows still to be read start with a
 * placeholder text, which showDetails and showResources replace when the reader's signals arrive.
 * A row is found again by its label text, so the label constants serve as keys as well as
 * captions.
 */
#include "DocumentPropertiesDialog.h"
#include "DocumentDetailsReader.h"
#include "OpenDocumentCheck.h"

#include "core/Facilities.h"
#include "document/PDFDocument.h"
#include "document/PageLabels.h"
#include "session/DocumentSession.h"
#include "ui/UiPrompts.h"
#include "workflow/FileSizeText.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {
// These labels are compared as well as shown: the constructor picks out the file name and path
// rows by them, and setDetailsRow looks for the row to fill in. A row must be added and updated
// under the same constant.
const QString FILE_NAME_ROW = QStringLiteral("File Name:");
const QString FILE_PATH_ROW = QStringLiteral("File Path:");
const QString VERSION_ROW = QStringLiteral("PDF Version:");
const QString PAGE_SIZE_ROW = QStringLiteral("Page Size:");
const QString ENCRYPTION_ROW = QStringLiteral("Encryption:");
const QString PERMISSIONS_ROW = QStringLiteral("Permissions:");
const QString FORMS_ROW = QStringLiteral("Forms:");
const QString ANNOTATIONS_ROW = QStringLiteral("Annotations:");
const QString READING = QStringLiteral("Reading...");
const QString TIME_FORMAT = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Engines name the information keys differently ("title", "Title").
QString infoValue(const QVariantMap &metadata, const QString &key)
{
    // The map is sorted by key with capitals first, so "Title" wins over "title" if both are
    // there. A key that is missing gives a null string, which callers treat as an empty value.
    for (auto entry = metadata.cbegin(); entry != metadata.cend(); ++entry) {
        if (entry.key().compare(key, Qt::CaseInsensitive) == 0)
            return entry.value().toString();
    }
    return QString();
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}
} // namespace

QList<QPair<QString, QString>> DocumentPropertiesDialog::rows(const Facts &facts)
{
    QFileInfo file(facts.file_path);
    // Without caching, each question below goes to the disk, so size and time are those of the
    // file now.
    file.setCaching(false);
    // A folder at that path is refused as well. The exception leaves before any row is made, and
    // show_for turns it into a message.
    if (!file.exists() || !file.isFile())
        throw std::runtime_error(
            QStringLiteral("No such file or directory: '%1'").arg(facts.file_path).toStdString());
    // The zoom percentage is cut, not rounded: a factor of 0.666 is shown as 66%. The path row
    // shows the path as the session gave it.
    return {
        {FILE_NAME_ROW, file.fileName()},
        {QStringLiteral("File Size:"), FileSizeText::format(file.size())},
        {QStringLiteral("Total Pages:"), QStringLiteral("%1 pages").arg(facts.total_pages)},
        {QStringLiteral("Current Page:"), QStringLiteral("%1 / %2").arg(facts.current_page).arg(facts.total_pages)},
        {QStringLiteral("Zoom:"), QStringLiteral("%1%").arg(static_cast<int>(facts.zoom_factor * 100.0))},
        {QStringLiteral("Modified:"),
         file.lastModified().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {FILE_PATH_ROW, facts.file_path},
        {QStringLiteral("PDF Mode:"),
         facts.full_engine ? QStringLiteral("Real PDF rendering mode") : QStringLiteral("Basic PDF mode")},
        {QStringLiteral("Encrypted:"), facts.encrypted ? QStringLiteral("Yes") : QStringLiteral("No")},
    };
}

QList<QPair<QString, QString>> DocumentPropertiesDialog::infoRows(const QVariantMap &metadata)
{
    // The analysis without an engine names a file without a title after itself.
    const QString file_name = infoValue(metadata, QStringLiteral("file_name"));
    QList<QPair<QString, QString>> result;
    const QList<QPair<QString, QString>> texts{
        {QStringLiteral("title"), QStringLiteral("Title:")},       {QStringLiteral("author"), QStringLiteral("Author:")},
        {QStringLiteral("subject"), QStringLiteral("Subject:")},   {QStringLiteral("keywords"), QStringLiteral("Keywords:")},
        {QStringLiteral("creator"), QStringLiteral("Creator:")},   {QStringLiteral("producer"), QStringLiteral("Producer:")},
    };
    // An entry that is empty after cleaning gets no row. When the metadata has no file name, the
    // comparison string is empty and can't match a title that got this far, so the title is kept.
    for (const auto &[key, label] : texts) {
        const QString value = PdfNavigationLimits::cleanTitle(infoValue(metadata, key));
        if (!value.isEmpty() && !(key == QLatin1String("title") && value == file_name))
            result.append({label, value});
    }
    const QList<QPair<QString, QString>> dates{
        {QStringLiteral("creationDate"), QStringLiteral("Creation Date:")},
        {QStringLiteral("modDate"), QStringLiteral("Modification Date:")},
    };
    // Dates are only trimmed here; dateText cleans the text itself if it has to show it as
    // written.
    for (const auto &[key, label] : dates) {
        const QString value = infoValue(metadata, key).trimmed();
        if (!value.isEmpty())
            result.append({label, dateText(value)});
    }
    return result;
}

QString DocumentPropertiesDialog::dateText(const QString &pdf_date)
{
    // Everything after the year is optional, but each part needs its full two digits: "202403" is
    // March 2024, while "20243" does not match. Groups 1 to 6 are year to second, 7 is the Z for
    // UTC, 8 to 10 are the sign, hours and minutes of an offset. The apostrophes may be left out.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:D:)?(\d{4})(\d{2})?(\d{2})?(\d{2})?(\d{2})?(\d{2})?(?:(Z)|([+-])(\d{2})'?(?:(\d{2})'?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(pdf_date.trimmed());
    // A group that took no part in the match captures an empty string and gets the given default.
    // So "D:2024" becomes 1 January 2024, 00:00:00.
    const auto field = [&](int index, int otherwise) {
        return match.captured(index).isEmpty() ? otherwise : match.captured(index).toInt();
    };
    if (match.hasMatch()) {
        const QDate date(field(1, 0), field(2, 1), field(3, 1));
        const QTime time(field(4, 0), field(5, 0), field(6, 0));
        // The pattern checks digits, not ranges: a month 13 or an hour 25 matches it and is turned
        // away here.
        if (date.isValid() && time.isValid()) {
            // Stays invalid unless one of the branches below sets it, and an invalid value falls
            // through to the text for a bad date.
            QDateTime when;
            if (!match.captured(7).isEmpty()) {
                when = QDateTime(date, time, Qt::UTC);
            } else if (!match.captured(8).isEmpty()) {
                // In seconds: +01'00' gives (1 * 60 + 0) * 60 = 3600, so 14:07:09 with that offset
                // is 13:07:09 in UTC before it is turned into local time.
                const int offset = (field(9, 0) * 60 + field(10, 0)) * 60;
                // +14'00' is 50400 seconds and still passes; +15'00' is 54000, leaves the time
                // unset and is shown as not valid.
                if (offset <= 14 * 3600)
                    when = QDateTime(date, time, Qt::OffsetFromUTC,
                                     match.captured(8) == QLatin1String("-") ? -offset : offset);
            } else {
                // No zone given: taken as the reader's own.
                when = QDateTime(date, time);
            }
            if (when.isValid())
                return when.toLocalTime().toString(TIME_FORMAT);
        }
    }
    // Reached by text that does not match, by impossible dates or times and by offsets out of
    // range, so a bad entry still shows what the document holds.
    return QStringLiteral("%1 (not a valid date)").arg(PdfNavigationLimits::cleanTitle(pdf_date));
}

// Converts from points, 72 to the inch, with 25.4 mm to the inch. A page of 612 by 792 points
// gives "215.9 × 279.4 mm (8.50 × 11.00 in)".
QString DocumentPropertiesDialog::pageSizeText(const QSizeF &points)
{
    const auto mm = [](double value) { return QString::number(value * 25.4 / 72.0, 'f', 1); };
    const auto in = [](double value) { return QString::number(value / 72.0, 'f', 2); };
    return QStringLiteral("%1 × %2 mm (%3 × %4 in)")
        .arg(mm(points.width()), mm(points.height()), in(points.width()), in(points.height()));
}

QString DocumentPropertiesDialog::permissionsText(const PdfDocumentDetails &details)
{
    // The four answers are spelled out as soon as one of them is no.
    if (details.may_print && details.may_copy && details.may_edit && details.may_annotate)
        return QStringLiteral("All allowed");
    return QStringLiteral("Print: %1, Copy: %2, Edit: %3, Annotate: %4")
        .arg(yesNo(details.may_print), yesNo(details.may_copy), yesNo(details.may_edit),
             yesNo(details.may_annotate));
}

// Builds the whole layout but fills in just the upper form from the given rows. The details form
// stays empty and the font label says it is reading until build_for adds the rows and connects the
// reader.
DocumentPropertiesDialog::DocumentPropertiesDialog(const QList<QPair<QString, QString>> &rows, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Document Properties"));
    setMinimumWidth(500);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(15);
    layout->setContentsMargins(20, 20, 20, 20);

    auto *heading = new QLabel(QStringLiteral("📋 Document Properties"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #2563EB;"));
    layout->addWidget(heading);

    form = new QFormLayout;
    form->setSpacing(10);
    form->setLabelAlignment(Qt::AlignRight);
    for (const auto &[label_text, value_text] : rows) {
        auto *label = new QLabel(label_text, this);
        label->setStyleSheet(QStringLiteral("font-weight: 500;"));
        auto *value = new QLabel(value_text, this);
        // Names and paths can be long, so these wrap instead of stretching the dialog.
        if (label_text == FILE_NAME_ROW || label_text == FILE_PATH_ROW)
            value->setWordWrap(true);
        if (label_text == FILE_PATH_ROW)
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, value);
    }
    layout->addLayout(form);

    details_form = new QFormLayout;
    details_form->setSpacing(10);
    details_form->setLabelAlignment(Qt::AlignRight);
    // Its place is fixed now, while it is still empty, so rows added later appear between the
    // upper form and the fonts.
    layout->addLayout(details_form);
    fonts_label = new QLabel(QStringLiteral("Fonts: reading..."), this);
    fonts_label->setStyleSheet(QStringLiteral("font-weight: 500;"));
    layout->addWidget(fonts_label);
    fonts_view = new QTreeWidget(this);
    fonts_view->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Embedded")});
    fonts_view->setRootIsDecorated(false);
    fonts_view->setUniformRowHeights(true);
    fonts_view->setMaximumHeight(180);
    fonts_view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(fonts_view);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

DocumentPropertiesDialog::~DocumentPropertiesDialog() = default;

// Puts a QLabel in both columns of the new row. setDetailsRow and detailsRow rely on that when
// they cast the field without checking the result.
void DocumentPropertiesDialog::addDetailsRow(const QString &label, const QString &value)
{
    auto *name = new QLabel(label, this);
    name->setStyleSheet(QStringLiteral("font-weight: 500;"));
    auto *field = new QLabel(value, this);
    field->setWordWrap(true);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details_form->addRow(name, field);
}

// Finds the row by its label text and replaces the value in place. A label without a row changes
// nothing, so rows have to be added before results can arrive.
void DocumentPropertiesDialog::setDetailsRow(const QString &label, const QString &value)
{
    for (int row = 0; row < details_form->rowCount(); ++row) {
        auto *name = qobject_cast<QLabel *>(details_form->itemAt(row, QFormLayout::LabelRole)->widget());
        if (name && name->text() == label)
            qobject_cast<QLabel *>(details_form->itemAt(row, QFormLayout::FieldRole)->widget())->setText(value);
    }
}

// Searches from the top and returns the first row with this label.
QString DocumentPropertiesDialog::detailsRow(const QString &label) const
{
    for (int row = 0; row < details_form->rowCount(); ++row) {
        auto *name = qobject_cast<QLabel *>(details_form->itemAt(row, QFormLayout::LabelRole)->widget());
        if (name && name->text() == label)
            return qobject_cast<QLabel *>(details_form->itemAt(row, QFormLayout::FieldRole)->widget())->text();
    }
    return QString();
}

// Fills in the rows that wait for the first of the reader's two results. The page size has its own
// test because it is read apart from the details: one can fail while the other is known.
void DocumentPropertiesDialog::showDetails(const PdfDocumentDetails &details, const QSizeF &page_size,
                                           const QString &error)
{
    // An empty error with an empty value means the read worked but did not yield this fact, so the
    // two cases get different words.
    const QString unknown = error.isEmpty() ? QStringLiteral("Not known")
                                            : QStringLiteral("Not available: %1").arg(error);
    setDetailsRow(VERSION_ROW, details.version.isEmpty() ? unknown : details.version);
    setDetailsRow(PAGE_SIZE_ROW, page_size.isEmpty()
                                     ? unknown
                                     : QStringLiteral("%1, page %2").arg(pageSizeText(page_size)).arg(_page));
    // After an error the details hold only defaults. Going on would turn an empty encryption name
    // into "None" and present default permissions as facts.
    if (!error.isEmpty()) {
        for (const QString &row : {ENCRYPTION_ROW, PERMISSIONS_ROW, FORMS_ROW})
            setDetailsRow(row, unknown);
        return;
    }
    setDetailsRow(ENCRYPTION_ROW, details.encryption.isEmpty() ? QStringLiteral("None") : details.encryption);
    setDetailsRow(PERMISSIONS_ROW, permissionsText(details));
    setDetailsRow(FORMS_ROW, yesNo(details.has_forms));
}

// Fills in the annotations row and the font list from the second result. Fonts are added to the
// list without clearing it, which fits a reader that is started once per dialog.
void DocumentPropertiesDialog::showResources(const PdfPageResources &resources, const QString &error)
{
    if (!error.isEmpty()) {
        setDetailsRow(ANNOTATIONS_ROW, QStringLiteral("Not available: %1").arg(error));
        fonts_label->setText(QStringLiteral("Fonts: not available: %1").arg(error));
        return;
    }
    setDetailsRow(ANNOTATIONS_ROW, yesNo(resources.has_annotations));
    QList<QTreeWidgetItem *> items;
    items.reserve(resources.fonts.size());
    for (const PdfFontEntry &font : resources.fonts)
        items << new QTreeWidgetItem(QStringList{font.name.isEmpty() ? QStringLiteral("(unnamed)") : font.name,
                                                 font.type, yesNo(font.embedded)});
    // The view takes ownership of the items and gets them in one call instead of one by one.
    fonts_view->addTopLevelItems(items);
    const QString count = resources.fonts.isEmpty() ? QStringLiteral("Fonts: none")
                          : resources.fonts.size() == 1 ? QStringLiteral("Fonts: 1 font")
                                                        : QStringLiteral("Fonts: %1 fonts").arg(resources.fonts.size());
    // With three fonts and an incomplete walk the label reads "Fonts: 3 fonts (not every page
    // could be read)". It replaces the progress text that pagesWalked wrote here.
    fonts_label->setText(resources.complete ? count : count + QStringLiteral(" (not every page could be read)"));
}

// Gathers the quick facts first and the slow ones last. The order of the addDetailsRow calls is
// the order on screen; the rows the reader fills in start with the reading text.
std::unique_ptr<DocumentPropertiesDialog> DocumentPropertiesDialog::build_for(const DocumentSession &session,
                                                                              QWidget *parent)
{
    const Facts facts{session.filePath(), session.pageCount(), session.currentPage(), session.zoomFactor(),
                      FULL_ENGINE_AVAILABLE(), session.isEncrypted()};
    // rows throws when the file is gone, before a dialog exists and before background work has
    // begun.
    auto dialog = std::make_unique<DocumentPropertiesDialog>(rows(facts), parent);
    // Needed by showDetails, which names the page whose size was read; it must be the page passed
    // to start below.
    dialog->_page = session.currentPage();
    for (const auto &[label, value] : infoRows(session.document().metadata()))
        dialog->addDetailsRow(label, value);
    for (const QString &label : {VERSION_ROW, PAGE_SIZE_ROW})
        dialog->addDetailsRow(label, READING);
    const PageLabels &labels = session.pageLabels();
    dialog->addDetailsRow(QStringLiteral("Page Labels:"),
                          labels.hasLabels()
                              ? QStringLiteral("Yes (this page: %1)").arg(labels.label(session.currentPage()))
                              : QStringLiteral("None"));
    for (const QString &label : {ENCRYPTION_ROW, PERMISSIONS_ROW, FORMS_ROW, ANNOTATIONS_ROW})
        dialog->addDetailsRow(label, READING);

    // As a child of the dialog the reader is destroyed with it, which also ends a page walk still
    // running.
    dialog->_reader = new DocumentDetailsReader(dialog.get());
    DocumentPropertiesDialog *shown = dialog.get();
    connect(dialog->_reader, &DocumentDetailsReader::detailsRead, shown, &DocumentPropertiesDialog::showDetails);
    connect(dialog->_reader, &DocumentDetailsReader::resourcesRead, shown, &DocumentPropertiesDialog::showResources);
    // The label doubles as the progress line until showResources writes the final count.
    connect(dialog->_reader, &DocumentDetailsReader::pagesWalked, shown, [shown](int done, int total) {
        shown->fonts_label->setText(QStringLiteral("Fonts: reading page %1 of %2...").arg(done).arg(total));
    });
    // Falls back to the basic engine. If that is null too, start answers with an error and the
    // rows say "Not available".
    PdfEngine *engine = facilities().full_engine ? facilities().full_engine : facilities().basic_engine;
    dialog->_reader->start(session.source(), engine, session.currentPage());
    return dialog;
}

void DocumentPropertiesDialog::show_for(const DocumentSession &session, QWidget *parent)
{
    if (!require_open_document(session, parent))
        return;
    try {
        const std::unique_ptr<DocumentPropertiesDialog> dialog = build_for(session, parent);
        // The reader's queued results are delivered while the dialog runs its event loop. Leaving
        // the block destroys the dialog and its reader.
        UiPrompts::exec(dialog.get());
    } catch (const std::exception &caught) {
        // A file that has vanished from the disk ends here, with the message that rows put into
        // the exception.
        UiPrompts::critical(parent, QStringLiteral("Error"),
                            QStringLiteral("Failed to get document properties:\n%1")
                                .arg(QString::fromLocal8Bit(caught.what())));
    }
}
