/*
 * Shows message boxes, file dialogs, password prompts and custom dialogs, or lets an installed
 * responder answer in their place. Each call describes its prompt in a PromptRecord when a
 * responder may see it, and takes from the PromptAnswer just the part that suits its kind: a
 * button, a path, a password or a dialog result. The responder is one shared setting for the whole
 * program, looked up at each call, so installing or removing it affects the next prompt.
 */
#include "UiPrompts.h"

#include "PasswordDialog.h"

#include <QDialog>
#include <QFileDialog>

#include <utility>

namespace {
// Returned by reference so that setResponder() can assign to it. An empty function tests false,
// which is what selects the real dialogs.
UiPrompts::Responder &responder()
{
    static UiPrompts::Responder instance;
    return instance;
}

// Common end of the message box calls: the responder's button if there is a responder, else the
// static QMessageBox function for the kind.
QMessageBox::StandardButton runBox(const PromptRecord &record)
{
    if (responder())
        return responder()(record).button;
    switch (record.kind) {
    case PromptRecord::Kind::Question: {
        const auto answer = QMessageBox::question(record.parent, record.title, record.text,
                                                  record.buttons, record.default_button);
        return answer;
    }
    case PromptRecord::Kind::Warning:
        return QMessageBox::warning(record.parent, record.title, record.text, record.buttons, record.default_button);
    case PromptRecord::Kind::Critical:
        return QMessageBox::critical(record.parent, record.title, record.text, record.buttons, record.default_button);
    // Information lands here. Exception, file, password and dialog records do not pass through
    // this function; their callers handle them on their own.
    default:
        return QMessageBox::information(record.parent, record.title, record.text, record.buttons, record.default_button);
    }
}

// Fills the fields common to most prompts. The buttons keep the record's defaults, a lone Ok and
// no default button, unless the caller sets them afterwards.
PromptRecord boxRecord(PromptRecord::Kind kind, QWidget *parent, const QString &title, const QString &text)
{
    PromptRecord record;
    record.kind = kind;
    record.parent = parent;
    record.title = title;
    record.text = text;
    return record;
}
} // namespace

// Replaces the previous responder; nothing is stacked, so a nested user has to put the earlier one
// back itself.
void UiPrompts::setResponder(Responder newResponder) { responder() = std::move(newResponder); }

// Callers can compare the result with Yes or No directly: a responder that returns a default
// PromptAnswer gives NoButton, which becomes No. Other buttons, Cancel for example, come back
// unchanged.
QMessageBox::StandardButton UiPrompts::question(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton default_button)
{
    PromptRecord record = boxRecord(PromptRecord::Kind::Question, parent, title, text);
    record.buttons = buttons;
    record.default_button = default_button;
    const QMessageBox::StandardButton answer = runBox(record);
    // A dismissed question counts as No.
    return answer == QMessageBox::Escape || answer == QMessageBox::NoButton ? QMessageBox::No : answer;
}

void UiPrompts::warning(QWidget *parent, const QString &title, const QString &text)
{
    runBox(boxRecord(PromptRecord::Kind::Warning, parent, title, text));
}

void UiPrompts::critical(QWidget *parent, const QString &title, const QString &text)
{
    runBox(boxRecord(PromptRecord::Kind::Critical, parent, title, text));
}

void UiPrompts::information(QWidget *parent, const QString &title, const QString &text)
{
    runBox(boxRecord(PromptRecord::Kind::Information, parent, title, text));
}

QMessageBox::StandardButton UiPrompts::information(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton default_button)
{
    PromptRecord record = boxRecord(PromptRecord::Kind::Information, parent, title, text);
    record.buttons = buttons;
    record.default_button = default_button;
    const QMessageBox::StandardButton answer = runBox(record);
    // The same rule as in question(): no real choice means No, even when No was not among the
    // offered buttons.
    return answer == QMessageBox::Escape || answer == QMessageBox::NoButton ? QMessageBox::No : answer;
}

void UiPrompts::exception(const QString &type, const QString &message, const QString &report)
{
    // There is no parent, so the box does not depend on a window being alive.
    PromptRecord record = boxRecord(PromptRecord::Kind::Exception, nullptr, QStringLiteral("Program Exception"),
                                    QStringLiteral("An unexpected error occurred"));
    record.informative_text = QStringLiteral("Error type: %1\nError message: %2").arg(type, message);
    record.detailed_text = report;
    if (responder()) {
        // The answer is dropped, since the box has just one button and nothing to decide.
        responder()(record);
        return;
    }
    // Built by hand because the static QMessageBox functions take neither informative nor detailed
    // text.
    QMessageBox box;
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(record.title);
    box.setText(record.text);
    box.setInformativeText(record.informative_text);
    box.setDetailedText(record.detailed_text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

QString UiPrompts::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    // The start folder travels in the record's text field.
    PromptRecord record = boxRecord(PromptRecord::Kind::OpenFile, parent, caption, dir);
    record.filter = filter;
    // A default answer has an empty path, which is also what QFileDialog returns on cancel, so
    // callers need one test for both.
    if (responder())
        return responder()(record).path;
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString UiPrompts::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                                   QString *selected_filter)
{
    PromptRecord record = boxRecord(PromptRecord::Kind::SaveFile, parent, caption, dir);
    record.filter = filter;
    if (responder()) {
        const PromptAnswer answer = responder()(record);
        // The pointer is optional. When given, it is overwritten even if the answer names no
        // filter.
        if (selected_filter)
            *selected_filter = answer.selected_filter;
        return answer.path;
    }
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selected_filter);
}

bool UiPrompts::askPassword(QWidget *parent, const QString &file_name,
                            const std::function<bool(const QString &)> &attempt, const QString &prompt)
{
    if (responder()) {
        PromptRecord record = boxRecord(PromptRecord::Kind::Password, parent, PasswordDialog::title(),
                                        prompt.isEmpty() ? PasswordDialog::promptText(file_name) : prompt);
        // Mirrors the dialog's retry. The record is reused, so its informative text is empty on
        // the first round and holds the complaint on later ones. The loop ends only on an accepted
        // password or a button other than Ok; a responder that keeps repeating a wrong password
        // would never leave it.
        for (;;) {
            const PromptAnswer answer = responder()(record);
            if (answer.button != QMessageBox::Ok)
                return false;
            if (attempt(answer.password))
                return true;
            record.informative_text = PasswordDialog::wrongPasswordText();
        }
    }
    // Here the retries happen inside the dialog, so one exec() covers all the tries.
    PasswordDialog dialog(parent, file_name, attempt, prompt);
    return dialog.exec() == QDialog::Accepted;
}

// The dialog must not be null and stays the caller's to delete. With a responder it is not run;
// the responder gets the pointer, can work on the dialog itself, and its default result 0 equals
// QDialog::Rejected.
int UiPrompts::exec(QDialog *dialog)
{
    if (responder()) {
        PromptRecord record;
        record.kind = PromptRecord::Kind::Dialog;
        record.parent = dialog->parentWidget();
        record.title = dialog->windowTitle();
        record.dialog = dialog;
        return responder()(record).dialog_result;
    }
    return dialog->exec();
}
