/*
 * Lays out one column of widgets in the constructor around a message the caller supplies, and lets
 * the wording of that message decide whether the notes appear below it.
 */
#include "RegistrationResultDialog.h"

#include "ui/AppIcon.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

const QString RegistrationResultDialog::NOTES = QStringLiteral(
    "📝 Notes:\n• Some PDF files may require double-clicking twice to open with the new program\n"
    "• If you encounter issues, please restart your computer");

RegistrationResultDialog::RegistrationResultDialog(QWidget *parent, const QString &message) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Set Default PDF Reader"));
    setMinimumWidth(500);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);

    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcon::icon().pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto *heading = new QLabel(QStringLiteral("Default PDF Reader Settings"), this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #2563EB;"));
    layout->addWidget(heading);

    // The dialog is the parent of each widget made here and deletes them with itself, so a pointer
    // taken from message_label or notes_label must not outlive it.
    message_label = new QLabel(message, this);
    message_label->setWordWrap(true);
    message_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(message_label);

    // The outcome arrives only as text: "Registered successfully" contains the word, in any case,
    // and brings the notes. Rewording the messages can therefore change the dialog.
    if (message.contains(QStringLiteral("success"), Qt::CaseInsensitive)) {
        notes_label = new QLabel(NOTES, this);
        notes_label->setWordWrap(true);
        notes_label->setStyleSheet(QStringLiteral(
            "color: #64748B; font-size: 12px; background: #F8FAFC; padding: 10px; border-radius: 6px;"));
        layout->addWidget(notes_label);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // A button box does not close its dialog; without this connection Ok would do nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
