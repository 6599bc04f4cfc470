#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;

// Asks for the password of a protected file. OK tries the password at once;
// a wrong one is said so in the same dialog, which then asks again.
class PasswordDialog : public QDialog
{
    Q_OBJECT

public:
    using Attempt = std::function<bool(const QString &password)>;

    // `prompt` replaces promptText(file_name) when given.
    PasswordDialog(QWidget *parent, const QString &file_name, Attempt attempt, const QString &prompt = QString());

    static QString title() { return QStringLiteral("Password Required"); }
    static QString promptText(const QString &file_name);
    // The open file was replaced on disk by a version the old password no
    // longer opens.
    static QString changedPromptText(const QString &file_name);
    static QString wrongPasswordText() { return QStringLiteral("Incorrect password. Try again."); }

    void accept() override;

private:
    Attempt _attempt;
    QLineEdit *_field = nullptr;
    QLabel *_wrong = nullptr;
};
