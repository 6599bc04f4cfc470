#include "DocumentPropertiesDialog.h"
#include "OpenDocumentCheck.h"

#include "core/Facilities.h"
#include "ui/UiPrompts.h"
#include "session/DocumentSession.h"
#include "workflow/FileSizeText.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {
const QString FILE_NAME_ROW = QStringLiteral("File Name:");
const QString FILE_PATH_ROW = QStringLiteral("File Path:");
} // namespace

QList<QPair<QString, QString>> DocumentPropertiesDialog::rows(const Facts &facts)
{
    QFileInfo file(facts.file_path);
    file.setCaching(false);
    if (!file.exists() || !file.isFile())
        throw std::runtime_error(
            QStringLiteral("No such file or directory: '%1'").arg(facts.file_path).toStdString());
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
        if (label_text == FILE_NAME_ROW || label_text == FILE_PATH_ROW)
            value->setWordWrap(true);
        if (label_text == FILE_PATH_ROW)
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, value);
    }
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void DocumentPropertiesDialog::show_for(const DocumentSession &session, QWidget *parent)
{
    if (!require_open_document(session, parent))
        return;
    try {
        const Facts facts{session.filePath(), session.pageCount(), session.currentPage(), session.zoomFactor(),
                          FULL_ENGINE_AVAILABLE(), session.isEncrypted()};
        DocumentPropertiesDialog dialog(rows(facts), parent);
        UiPrompts::exec(&dialog);
    } catch (const std::exception &caught) {
        UiPrompts::critical(parent, QStringLiteral("Error"),
                            QStringLiteral("Failed to get document properties:\n%1")
                                .arg(QString::fromLocal8Bit(caught.what())));
    }
}
