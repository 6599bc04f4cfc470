#pragma once

#include "document/PageLabels.h"

#include <QWidget>

class PageNumberField;
class QLabel;
class QPushButton;
class QSlider;

// The bar under the page: where the reader is ("Page 3 of 12", or with the
// document's labels "vii (7 of 236)"), the page buttons and the page field,
// and the zoom controls. It only holds and
// enables its widgets; the page view connects them to what they do.
class PageControlBar : public QWidget
{
    Q_OBJECT

public:
    explicit PageControlBar(QWidget *parent = nullptr);

    // "Page {current} of {total}", or "{label} ({current} of {total})".
    void showPage(int current, int total);
    // The labels the document gives its pages (none: page numbers).
    void setPageLabels(const PageLabels &labels);
    // Where the reader is, with the document's labels: "vii (7 of 236)";
    // empty for a document without labels.
    static QString labelledPageText(const PageLabels &labels, int current, int total);
    // Enables the controls for the document's state: without a loaded
    // document only the labels stay enabled.
    void updateControls(bool loaded, int current, int total);

    QLabel *page_info_label = nullptr;
    QPushButton *first_btn = nullptr;
    QPushButton *prev_btn = nullptr;
    PageNumberField *page_input = nullptr;
    QPushButton *go_btn = nullptr;
    QPushButton *next_btn = nullptr;
    QPushButton *last_btn = nullptr;
    QPushButton *zoom_out_btn = nullptr;
    QSlider *zoom_slider = nullptr;
    QPushButton *zoom_in_btn = nullptr;
    QLabel *zoom_label = nullptr;
    QPushButton *fit_width_btn = nullptr;
    QPushButton *fit_page_btn = nullptr;

private:
    void fitWidthsTo(int total);
    void fitFieldWidth();

    PageLabels _labels;

    int _widths_for_total = 1; // the label's width is for this page count
    int _field_width_for = 1;  // the field's, for this maximum
};
