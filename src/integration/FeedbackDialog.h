#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QTextEdit;

// The feedback form. Submitting is simulated: nothing is sent or kept.
class FeedbackDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FeedbackDialog(QWidget *parent);

    static QString thank_you_text(const QString &type, const QString &contact);

    int submission_delay_ms = 1500;

    QComboBox *type_combo = nullptr;
    QTextEdit *content_edit = nullptr;
    QLineEdit *contact_edit = nullptr;
    QPushButton *submit_button = nullptr;
    QPushButton *cancel_button = nullptr;

public Q_SLOTS:
    void submit();

private:
    void complete();

    QProgressDialog *_progress = nullptr;
};
