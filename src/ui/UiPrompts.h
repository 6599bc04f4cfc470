#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Every modal message box and file dialog of the program goes through here,
// so tests can answer them without a person. Without a responder the real
// Qt dialog runs.
struct PromptRecord
{
    enum class Kind { Question, Warning, Critical, Information, Exception, OpenFile, SaveFile, Dialog, Password };
    Kind kind = Kind::Information;
    QWidget *parent = nullptr;
    QString title;            // window title, or the file dialog's caption
    QString text;             // message text, or the file dialog's start folder
    QString informative_text; // exception box; the password prompt's complaint about the last try
    QString detailed_text;    // exception box only
    QString filter;           // file dialogs only
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    QDialog *dialog = nullptr; // Dialog only
};

struct PromptAnswer
{
    QMessageBox::StandardButton button = QMessageBox::NoButton; // boxes
    QString path;                                              // file dialogs
    QString selected_filter;                                   // save dialog: the type chosen
    int dialog_result = 0;                                     // QDialog::exec result
    QString password; // the password prompt, answered with button Ok
};

class UiPrompts
{
public:
    using Responder = std::function<PromptAnswer(const PromptRecord &)>;

    // Tests install a responder; pass an empty one to restore the real dialogs.
    static void setResponder(Responder responder);

    static QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                                QMessageBox::StandardButton default_button = QMessageBox::No);
    static void warning(QWidget *parent, const QString &title, const QString &text);
    static void critical(QWidget *parent, const QString &title, const QString &text);
    static void information(QWidget *parent, const QString &title, const QString &text);
    // An information box that asks: its buttons and the answer (dismissed: No).
    static QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton default_button);
    // The last-resort "Program Exception" box.
    static void exception(const QString &type, const QString &message, const QString &report);

    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
    // `selected_filter`, when given, receives the file type the user chose.
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                                   QString *selected_filter = nullptr);
    // Asks for the password of `file_name` until `attempt` accepts one (true)
    // or the user cancels (false). The password is handed to `attempt` only.
    // `prompt`, when given, says why instead of the usual text.
    static bool askPassword(QWidget *parent, const QString &file_name,
                            const std::function<bool(const QString &)> &attempt, const QString &prompt = QString());
    // Runs a dialog modally (exec); tests decide the result instead.
    static int exec(QDialog *dialog);
};
