#pragma once

#include "ui/UiPrompts.h"

#include <QList>

#include <functional>

// Answers every message box and file dialog while it lives and keeps a
// record of them. Answers are taken from the queues in order; an empty
// queue answers No (questions), "" (file dialogs) or Rejected (dialogs).
class PromptRecorder
{
public:
    PromptRecorder();
    ~PromptRecorder();

    QList<PromptRecord> records;
    QList<QMessageBox::StandardButton> buttons;
    QStringList paths;
    // The file type chosen in each save dialog, in order (none: "").
    QStringList selected_filters;
    QList<int> dialog_results;
    // Typed into the password prompt one after another; when none is left
    // the prompt is cancelled.
    QStringList passwords;
    // Runs on each dialog before it is answered, to work its controls as a
    // user would (tick boxes, press Apply).
    std::function<void(QDialog *)> on_dialog;
    // Runs on every prompt as it is shown, to look at the window behind it.
    std::function<void(const PromptRecord &)> on_prompt;

    // The record of the last prompt; asserts there is one.
    const PromptRecord &last() const;
    void clear() { records.clear(); }
};
