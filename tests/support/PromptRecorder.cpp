/*
 * Installs itself as the responder of UiPrompts on construction and removes it on destruction.
 * Each prompt is recorded, shown to the callbacks and then answered from the queue for its kind.
 */
#include "PromptRecorder.h"

PromptRecorder::PromptRecorder()
{
    // The responder keeps a pointer to this object, so the recorder must stay where it was built.
    UiPrompts::setResponder([this](const PromptRecord &record) {
        // Recorded before the callback runs, so on_prompt can already use last(); it can also
        // still queue the answer to this very prompt.
        records.append(record);
        if (on_prompt)
            on_prompt(record);
        PromptAnswer answer;
        switch (record.kind) {
        case PromptRecord::Kind::OpenFile:
        case PromptRecord::Kind::SaveFile:
            answer.path = paths.isEmpty() ? QString() : paths.takeFirst();
            if (record.kind == PromptRecord::Kind::SaveFile && !selected_filters.isEmpty())
                answer.selected_filter = selected_filters.takeFirst();
            break;
        case PromptRecord::Kind::Dialog:
            if (on_dialog)
                on_dialog(record.dialog);
            // Read after on_dialog, which may therefore queue the result itself.
            answer.dialog_result = dialog_results.isEmpty() ? 0 : dialog_results.takeFirst();
            break;
        case PromptRecord::Kind::Password:
            if (passwords.isEmpty()) {
                answer.button = QMessageBox::Cancel;
            } else {
                answer.button = QMessageBox::Ok;
                answer.password = passwords.takeFirst();
            }
            break;
        case PromptRecord::Kind::Question:
            answer.button = buttons.isEmpty() ? QMessageBox::No : buttons.takeFirst();
            break;
        default:
            answer.button = QMessageBox::Ok;
            break;
        }
        return answer;
    });
}

PromptRecorder::~PromptRecorder() { UiPrompts::setResponder({}); }

const PromptRecord &PromptRecorder::last() const
{
    Q_ASSERT(!records.isEmpty());
    return records.last();
}
