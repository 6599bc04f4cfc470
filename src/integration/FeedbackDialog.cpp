/*
 * Collects feedback and passes it to the user's mail program as a mailto link; nothing is sent
 * from here. submit() checks the content, builds the link with mail_url() and opens it through
 * UrlOpener. If that fails, offer_copy() offers the same text for the clipboard. Both routes take
 * their text from message_text(), so they carry the same wording. The dialog is accepted only
 * after the link was opened or the text was copied.
 */
#include "FeedbackDialog.h"

#include "core/AppConstants.h"
#include "ui/UiPrompts.h"
#include "ui/UrlOpener.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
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

    // Created without a parent; addLayout() below hands it to the main layout, which then owns it.
    // The button row works the same way.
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
    // Cancel discards the input without asking, whatever has been typed.
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills all three values in one arg() call, so a "%1" typed by the user stays as typed instead of
// being replaced by a later step. Only an entirely empty contact becomes "Not provided"; one made
// of blanks is kept.
QString FeedbackDialog::message_text(const QString &type, const QString &contact, const QString &content)
{
    return QStringLiteral("Feedback Type: %1\nContact: %2\n\n%3")
        .arg(type, contact.isEmpty() ? QStringLiteral("Not provided") : contact, content);
}

QUrl FeedbackDialog::mail_url(const QString &type, const QString &contact, const QString &content)
{
    // Mail programs expect CR LF line ends in a mailto body, every other
    // reserved character percent-encoded.
    QString body = message_text(type, contact, content);
    // Reduces CR LF to LF first, then turns each LF into CR LF. Without the first step an existing
    // "\r\n" would become "\r\r\n"; with it, "a\r\nb\nc" becomes "a\r\nb\r\nc".
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QString subject = QStringLiteral("%1 feedback: %2").arg(APP_NAME, type);
    // Each part is encoded separately, before the separators are added. An "&" in the feedback
    // becomes "%26" and cannot begin another mail field, and a line end becomes "%0D%0A". The "@"
    // is exempt so that the address stays readable.
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(CONTACT_EMAIL, "@") + "?subject="
                               + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    // The bytes are already percent-encoded, so they are parsed as encoded input; encoding them
    // again would turn "%26" into "%2526". StrictMode makes QUrl reject malformed input rather
    // than try to repair it.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

void FeedbackDialog::submit()
{
    const QString content = content_edit->toPlainText();
    // Trimming serves only this test, which turns away content made of blanks or line breaks. The
    // text passed on keeps its original spacing.
    if (content.trimmed().isEmpty()) {
        UiPrompts::warning(this, QStringLiteral("Info"), QStringLiteral("Please fill in feedback content!"));
        return;
    }
    const QString type = type_combo->currentText();
    const QString contact = contact_edit->text();
    // Opening the link is the only step whose failure is noticed. Whether the user then sends the
    // mail cannot be known here, so the message below asks them to do it.
    if (!UrlOpener::open(mail_url(type, contact, content))) {
        offer_copy(message_text(type, contact, content));
        // Returns without accepting, because offer_copy() itself decides whether the dialog
        // closes.
        return;
    }
    UiPrompts::information(this, QStringLiteral("Send Feedback"),
                           QStringLiteral("Your mail program opens with your feedback; send it from there.\n\n"
                                          "To: %1")
                               .arg(CONTACT_EMAIL));
    accept();
}

// Without a mail program the text is not lost: it can go to the clipboard
// for the user to send to the support address some other way.
void FeedbackDialog::offer_copy(const QString &text)
{
    const auto answer = UiPrompts::question(
        this, QStringLiteral("Send Feedback"),
        QStringLiteral("No mail program could be opened, so your feedback was not sent.\n\n"
                       "Copy it to the clipboard to send it to %1 yourself?")
            .arg(CONTACT_EMAIL),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Any answer but Yes leaves the dialog open with its fields untouched, so the user can try
    // again or copy the text by hand.
    if (answer != QMessageBox::Yes)
        return;
    // The clipboard gets the plain message with its type and contact lines, not the
    // percent-encoded link, so it can be pasted anywhere.
    QGuiApplication::clipboard()->setText(text);
    UiPrompts::information(this, QStringLiteral("Send Feedback"),
                           QStringLiteral("Your feedback is on the clipboard; send it to %1.").arg(CONTACT_EMAIL));
    accept();
}
