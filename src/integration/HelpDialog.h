#pragma once

#include <QDialog>

class QTextEdit;

// The help page: operations, shortcuts, view settings, tools and support.
class HelpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HelpDialog(QWidget *parent);

    // The page as rich text.
    static QString help_html();

    QTextEdit *text_area = nullptr;
};
