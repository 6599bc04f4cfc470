#include "FeedbackDialog.h"

#include "app/UiPrompts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QLabel *field_label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 500;"));
    return label;
}
} // namespace

FeedbackDialog::FeedbackDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Feedback"));
    setMinimumSize(500, 450);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(15);
    layout->setContentsMargins(20, 20, 20, 20);

    auto *heading = new QLabel(QStringLiteral("💬 Feedback"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #2563EB; margin-bottom: 10px;"));
    layout->addWidget(heading);

    auto *type_row = new QHBoxLayout;
    type_row->addWidget(field_label(QStringLiteral("Feedback Type:"), this));
    type_combo = new QComboBox(this);
    type_combo->addItems({QStringLiteral("Bug Report"), QStringLiteral("Feature Suggestion"),
                          QStringLiteral("Usage Inquiry"), QStringLiteral("Other Feedback")});
    type_row->addWidget(type_combo, 1);
    layout->addLayout(type_row);

    layout->addWidget(field_label(QStringLiteral("Feedback Content:"), this));
    content_edit = new QTextEdit(this);
    content_edit->setPlaceholderText(QStringLiteral("Please describe your issue or suggestion in detail..."));
    content_edit->setMinimumHeight(150);
    layout->addWidget(content_edit);

    layout->addWidget(field_label(QStringLiteral("Contact (Optional):"), this));
    contact_edit = new QLineEdit(this);
    contact_edit->setPlaceholderText(QStringLiteral("QQ/Email/Phone"));
    layout->addWidget(contact_edit);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    submit_button = new QPushButton(QStringLiteral("📤 Submit"), this);
    cancel_button = new QPushButton(QStringLiteral("❌ Cancel"), this);
    buttons->addWidget(submit_button);
    buttons->addWidget(cancel_button);
    layout->addLayout(buttons);
    connect(submit_button, &QPushButton::clicked, this, &FeedbackDialog::submit);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

QString FeedbackDialog::thank_you_text(const QString &type, const QString &contact)
{
    return QStringLiteral("Thank you for your feedback! We will process it as soon as possible.\n\n"
                          "Feedback Type: %1\nContact: %2")
        .arg(type, contact.isEmpty() ? QStringLiteral("Not provided") : contact);
}

void FeedbackDialog::submit()
{
    if (content_edit->toPlainText().trimmed().isEmpty()) {
        UiPrompts::warning(this, QStringLiteral("Info"), QStringLiteral("Please fill in feedback content!"));
        return;
    }
    delete _progress;
    _progress = new QProgressDialog(QStringLiteral("Submitting feedback..."), QString(), 0, 100, this);
    _progress->setCancelButton(nullptr);
    _progress->setWindowModality(Qt::WindowModal);
    _progress->setMinimumDuration(0);
    QTimer::singleShot(submission_delay_ms, this, &FeedbackDialog::complete);
    UiPrompts::exec(_progress);
}

void FeedbackDialog::complete()
{
    if (_progress)
        _progress->close();
    UiPrompts::information(this, QStringLiteral("Submission Successful"),
                           thank_you_text(type_combo->currentText(), contact_edit->text()));
    accept();
}
