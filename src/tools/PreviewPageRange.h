#pragma once

#include <QWidget>

class QComboBox;
class QPrinter;
class QSpinBox;

// The print preview's choice of pages: the current page (as the print
// dialog proposes), all pages, or a range. It writes the choice into the
// preview's printer, so the preview shows the pages the print would use
// and printing from the preview starts from the same range.
class PreviewPageRange : public QWidget
{
    Q_OBJECT

public:
    PreviewPageRange(QPrinter &printer, int current_page, int total_pages, QWidget *parent = nullptr);

    QComboBox *choice = nullptr;
    QSpinBox *first_page = nullptr;
    QSpinBox *last_page = nullptr;

Q_SIGNALS:
    // The printer's range changed; the preview needs drawing again.
    void rangeChanged();

private:
    void apply();

    QPrinter &_printer;
};
