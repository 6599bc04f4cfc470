#pragma once

#include <QDialog>
#include <QUrl>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The feedback form. Submitting hands the feedback to the user's mail
// program as a new message to the support address; the reader itself
// sends and keeps nothing.
class FeedbackDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FeedbackDialog(QWidget *parent);

    // The "mailto:" address of the message: support address, subject and body.
    static QUrl mail_url(const QString &type, const QString &contact, const QString &content);
    // The message's text: type, contact ("Not provided" when empty), content.
    static QString message_text(const QString &type, const QString &contact, const QString &content);

    QComboBox *type_combo = nullptr;
    QTextEdit *content_edit = nullptr;
    QLineEdit *contact_edit = nullptr;
    QPushButton *submit_button = nullptr;
    QPushButton *cancel_button = nullptr;

public Q_SLOTS:
    void submit();

private:
    void offer_copy(const QString &text);
};
