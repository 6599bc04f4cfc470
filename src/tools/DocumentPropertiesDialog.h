#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QFormLayout;
class DocumentSession;

// "Document Properties": facts about the open file as it is on disk now
// and about the current view.
class DocumentPropertiesDialog : public QDialog
{
    Q_OBJECT

public:
    struct Facts
    {
        QString file_path;
        int total_pages = 0;
        int current_page = 1;
        double zoom_factor = 1.0;
        bool full_engine = false;
        bool encrypted = false;
    };
    // Row labels and values, in order. Throws std::runtime_error when the
    // file cannot be found on disk.
    static QList<QPair<QString, QString>> rows(const Facts &facts);

    DocumentPropertiesDialog(const QList<QPair<QString, QString>> &rows, QWidget *parent);

    // The command: the session's document, over `parent`.
    static void show_for(const DocumentSession &session, QWidget *parent);

    QFormLayout *form = nullptr;
};
