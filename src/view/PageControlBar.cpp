/*
 * Builds the row of page and zoom controls and keeps its texts, widths and enabled states in step
 * with the document. Showing a page sets the text and, when the page count has changed, the
 * label's width; updating the controls sets the field's maximum and then its width. Each width is
 * remembered by the number it was measured for. New labels should be set before the page is shown,
 * since the text is built from the stored copy.
 */
#include "PageControlBar.h"

#include "PageNumberField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace {
// Least widths, in pixels: measuring can only widen beyond them, so a short document keeps the
// layout as it was built.
constexpr int PAGE_LABEL_WIDTH = 120;
constexpr int PAGE_FIELD_WIDTH = 60;

QPushButton *make_button(const QString &text, const QString &tooltip, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    if (!tooltip.isEmpty())
        button->setToolTip(tooltip);
    return button;
}
} // namespace

PageControlBar::PageControlBar(QWidget *parent)
    : QWidget(parent)
{
    auto *controls = new QHBoxLayout(this);
    controls->setContentsMargins(10, 5, 10, 5);

    page_info_label = new QLabel(QStringLiteral("Page 1 of 1"), this);
    page_info_label->setFixedWidth(PAGE_LABEL_WIDTH);
    first_btn = make_button(QStringLiteral("First"), QStringLiteral("Go to first page"), this);
    prev_btn = make_button(QStringLiteral("Previous"), QStringLiteral("Go to previous page"), this);
    page_input = new PageNumberField(this);
    // The same maximum that updateControls() goes back to when nothing is loaded.
    page_input->setRange(1, 1);
    page_input->setValue(1);
    page_input->setFixedWidth(PAGE_FIELD_WIDTH);
    go_btn = make_button(QStringLiteral("Go"), QString(), this);
    next_btn = make_button(QStringLiteral("Next"), QStringLiteral("Go to next page"), this);
    last_btn = make_button(QStringLiteral("Last"), QStringLiteral("Go to last page"), this);
    for (QPushButton *button : {first_btn, prev_btn, next_btn, last_btn})
        button->setFixedSize(60, 30);

    auto *zoom_caption = new QLabel(QStringLiteral("Zoom:"), this);
    zoom_out_btn = make_button(QStringLiteral("-"), QString(), this);
    zoom_out_btn->setFixedSize(30, 30);
    zoom_slider = new QSlider(Qt::Horizontal, this);
    zoom_slider->setRange(10, 400);
    zoom_slider->setValue(100);
    zoom_slider->setFixedWidth(100);
    zoom_in_btn = make_button(QStringLiteral("+"), QString(), this);
    zoom_in_btn->setFixedSize(30, 30);
    zoom_label = new QLabel(QStringLiteral("100%"), this);
    zoom_label->setFixedWidth(50);
    fit_width_btn = make_button(QStringLiteral("Fit Width"), QString(), this);
    fit_page_btn = make_button(QStringLiteral("Fit Page"), QString(), this);

    controls->addWidget(page_info_label);
    controls->addWidget(first_btn);
    controls->addWidget(prev_btn);
    controls->addWidget(page_input);
    controls->addWidget(go_btn);
    controls->addWidget(next_btn);
    controls->addWidget(last_btn);
    controls->addSpacing(20);
    controls->addWidget(zoom_caption);
    controls->addWidget(zoom_out_btn);
    controls->addWidget(zoom_slider);
    controls->addWidget(zoom_in_btn);
    controls->addWidget(zoom_label);
    controls->addWidget(fit_width_btn);
    controls->addWidget(fit_page_btn);
    // Takes up the spare width, so the controls stay packed together.
    controls->addStretch();
}

void PageControlBar::showPage(int current, int total)
{
    const QString labelled = labelledPageText(_labels, current, total);
    page_info_label->setText(labelled.isEmpty() ? QStringLiteral("Page %1 of %2").arg(current).arg(total) : labelled);
    fitWidthsTo(total);
}

QString PageControlBar::labelledPageText(const PageLabels &labels, int current, int total)
{
    // Pages count from 1. One beyond the labels, such as page 5 with 4 labels, gives an empty
    // text, and showPage() falls back to "Page 5 of 9".
    if (!labels.hasLabels() || current < 1 || current > labels.pageCount())
        return QString();
    return QStringLiteral("%1 (%2 of %3)").arg(labels.label(current)).arg(current).arg(total);
}

// Only the field is refitted here; the label is measured again at the next showPage().
void PageControlBar::setPageLabels(const PageLabels &labels)
{
    _labels = labels;
    // The field needs the labels before any measuring, because both fitting methods ask it for its
    // widest text.
    page_input->setPageLabels(labels);
    _widths_for_total = -1; // measured again for the labels
    _field_width_for = -1;
    fitFieldWidth();
}

// The label and the field grow to what the longest number needs, once per
// page count: turning pages lays nothing out again.
void PageControlBar::fitWidthsTo(int total)
{
    if (total == _widths_for_total)
        return;
    _widths_for_total = total;
    // The total stands in for the current page too, as no page number has more digits: for 236
    // pages "Page 236 of 236" is measured.
    const QString widest = _labels.hasLabels()
                               ? QStringLiteral("%1 (%2 of %2)").arg(page_input->widestText()).arg(total)
                               : QStringLiteral("Page %1 of %1").arg(total);
    const int label_margin = page_info_label->contentsMargins().left() + page_info_label->contentsMargins().right()
                             + 2 * page_info_label->margin() + 4;
    page_info_label->setFixedWidth(
        std::max(PAGE_LABEL_WIDTH, page_info_label->fontMetrics().horizontalAdvance(widest) + label_margin));
}

void PageControlBar::fitFieldWidth()
{
    _field_width_for = page_input->maximum();
    // Its size hint has room for the largest number it takes; a label may
    // be wider than any number.
    int width = page_input->sizeHint().width();
    if (_labels.hasLabels()) {
        const QString widest = page_input->widestText();
        const QString largest = page_input->textFromValue(page_input->maximum());
        const QFontMetrics metrics = page_input->fontMetrics();
        // Only the excess over the maximum's own text is added: with a hint of 70, a widest label
        // of 48 and a maximum of 20 pixels, the field becomes 98 wide. A narrower label adds 0
        // instead of shrinking the field.
        width += std::max(0, metrics.horizontalAdvance(widest) - metrics.horizontalAdvance(largest));
    }
    page_input->setFixedWidth(std::max(PAGE_FIELD_WIDTH, width));
}

void PageControlBar::updateControls(bool loaded, int current, int total)
{
    // On page 1 of 3 only the forward buttons work, on page 3 only the backward ones; a single
    // page disables all four.
    first_btn->setEnabled(loaded && current > 1);
    prev_btn->setEnabled(loaded && current > 1);
    next_btn->setEnabled(loaded && current < total);
    last_btn->setEnabled(loaded && current < total);
    page_input->setEnabled(loaded);
    // Setting even the same range makes the box ask for a new layout.
    if (const int last = loaded ? total : 1; page_input->maximum() != last)
        page_input->setMaximum(last);
    // Comes after the maximum is set, as the measured width depends on it.
    if (page_input->maximum() != _field_width_for)
        fitFieldWidth();
    // The casts give the braced list one element type, which a mix of buttons and a slider would
    // not have.
    for (QWidget *control : {static_cast<QWidget *>(go_btn), static_cast<QWidget *>(zoom_slider),
                             static_cast<QWidget *>(zoom_out_btn), static_cast<QWidget *>(zoom_in_btn),
                             static_cast<QWidget *>(fit_width_btn), static_cast<QWidget *>(fit_page_btn)})
        control->setEnabled(loaded);
}
