/*
 * Runs a password prompt that closes with success only when a check supplied by the caller returns
 * true. The constructor builds the prompt, the field and a hidden complaint; OK then leads to
 * accept(), which either closes the dialog or reveals the complaint and waits for another try. The
 * typed text leaves the dialog only as the argument of that check.
 */
#include "PasswordDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

PasswordDialog::PasswordDialog(QWidget *parent, const QString &file_name, Attempt attempt, const QString &prompt_text)
    : QDialog(parent)
    , _attempt(std::move(attempt))
{
    setWindowTitle(title());
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(prompt_text.isEmpty() ? promptText(file_name) : prompt_text, this);
    // A file name holding something like "<b>" must appear literally, not be read as markup.
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);

    _field = new QLineEdit(this);
    _field->setEchoMode(QLineEdit::Password);
    _field->setAccessibleName(QStringLiteral("Password"));
    prompt->setBuddy(_field);
    layout->addWidget(_field);

    _wrong = new QLabel(wrongPasswordText(), this);
    _wrong->setVisible(false);
    layout->addWidget(_wrong);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PasswordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PasswordDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    _field->setFocus();
}

QString PasswordDialog::promptText(const QString &file_name)
{
    return QStringLiteral("%1 is protected by a password. Enter the password to open it:").arg(file_name);
}

QString PasswordDialog::changedPromptText(const QString &file_name)
{
    return QStringLiteral("%1 changed on disk and its new version is protected by another password. "
                          "Enter the password to show it (Cancel keeps the version on screen):")
        .arg(file_name);
}

void PasswordDialog::accept()
{
    // An empty check counts as a refusal; calling an empty std::function would throw.
    if (_attempt && _attempt(_field->text())) {
        // Emptied before closing, so the text does not stay in the field while the dialog object
        // lives on.
        _field->clear();
        QDialog::accept();
        return;
    }
    _wrong->setVisible(true);
    // Room for the complaint, so the buttons stay whole.
    adjustSize();
    _field->clear();
    _field->setFocus();
}
