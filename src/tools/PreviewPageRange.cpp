/*
 * Builds a row with a page choice and two page boxes, and copies their state into a printer it
 * holds by reference, which must therefore outlive the widget's use. Each change by the user goes
 * through apply(), which sets the printer first and then emits the signal.
 */
#include "PreviewPageRange.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QSpinBox>

#include <algorithm>

namespace {
// The values match the order in which the combo box items are added, since they are compared with
// its index.
enum Choice { CurrentPage, AllPages, Range };
}

PreviewPageRange::PreviewPageRange(QPrinter &printer, int current_page, int total_pages, QWidget *parent)
    : QWidget(parent)
    , _printer(printer)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(new QLabel(QStringLiteral("Pages:"), this));
    choice = new QComboBox(this);
    choice->addItems({QStringLiteral("Current Page"), QStringLiteral("All Pages"), QStringLiteral("Range")});
    layout->addWidget(choice);
    // At least 1, so that the boxes and the clamp below get a valid range even with no pages: a
    // total of 0 gives 1 to 1.
    const int pages = std::max(1, total_pages);
    first_page = new QSpinBox(this);
    first_page->setRange(1, pages);
    first_page->setValue(std::clamp(current_page, 1, pages));
    last_page = new QSpinBox(this);
    last_page->setRange(1, pages);
    last_page->setValue(pages);
    layout->addWidget(first_page);
    layout->addWidget(new QLabel(QStringLiteral("to"), this));
    layout->addWidget(last_page);
    layout->addStretch();

    first_page->setEnabled(false);
    last_page->setEnabled(false);
    connect(choice, &QComboBox::currentIndexChanged, this, [this](int index) {
        first_page->setEnabled(index == Range);
        last_page->setEnabled(index == Range);
        apply();
    });
    // The range never runs backwards.
    connect(first_page, &QSpinBox::valueChanged, this, [this](int first) {
        // With 2 to 5 chosen, raising the first page to 7 moves the last to 7. That runs the other
        // handler, which finds 7 not above 7 and stops there.
        if (last_page->value() < first)
            last_page->setValue(first);
        apply();
    });
    connect(last_page, &QSpinBox::valueChanged, this, [this](int last) {
        if (first_page->value() > last)
            first_page->setValue(last);
        apply();
    });
    // Puts the initial choice, the current page, into the printer before anyone can be connected
    // to the signal.
    apply();
}

void PreviewPageRange::apply()
{
    switch (choice->currentIndex()) {
    case AllPages:
        _printer.setPrintRange(QPrinter::AllPages);
        _printer.setFromTo(0, 0);
        break;
    case Range:
        _printer.setPrintRange(QPrinter::PageRange);
        _printer.setFromTo(first_page->value(), last_page->value());
        break;
    default:
        _printer.setPrintRange(QPrinter::CurrentPage);
        _printer.setFromTo(0, 0);
        break;
    }
    Q_EMIT rangeChanged();
}
