#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// The business-cooperation address shown in the About dialog.
inline const QString BUSINESS_EMAIL = QStringLiteral("business@merolinexpo.com");

// Name, version, mottos, the system block and the maker's contacts.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent);

    // The system block: operating system, engine in force, print support.
    static QString system_info_html();
    static QString company_html();

    QLabel *system_label = nullptr;
    QLabel *company_label = nullptr;
};
