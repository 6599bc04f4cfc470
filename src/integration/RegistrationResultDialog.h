#pragma once

#include <QDialog>

class QLabel;

// The outcome of default-reader registration: icon, heading, the result
// message and, for a successful outcome, notes for the user.
class RegistrationResultDialog : public QDialog
{
    Q_OBJECT

public:
    RegistrationResultDialog(QWidget *parent, const QString &message);

    static const QString NOTES;

    QLabel *message_label = nullptr;
    QLabel *notes_label = nullptr; // none unless the message tells of success
};
