#include "PageNumberField.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace {
// Labels measured at the end of each range (where its numbers are longest),
// and in all at most this many, however many ranges a document has.
constexpr int LABELS_PER_RANGE = 100;
constexpr int LABELS_MEASURED = 5000;

QString widest_label(const PageLabels &labels, const QFontMetrics &metrics)
{
    QString widest;
    int widest_width = -1;
    int measured = 0;
    const QList<PdfPageLabelRange> &ranges = labels.ranges();
    for (int i = 0; i < ranges.size() && measured < LABELS_MEASURED; ++i) {
        const int first = ranges.at(i).first_page_index + 1;
        const int last = i + 1 < ranges.size() ? ranges.at(i + 1).first_page_index : labels.pageCount();
        for (int page = std::max(first, last - LABELS_PER_RANGE + 1); page <= last; ++page, ++measured) {
            const QString label = labels.label(page);
            if (const int width = metrics.horizontalAdvance(label); width > widest_width) {
                widest_width = width;
                widest = label;
            }
        }
    }
    return widest;
}
} // namespace

PageNumberField::PageNumberField(QWidget *parent)
    : QSpinBox(parent)
{
}

void PageNumberField::setPageLabels(const PageLabels &labels)
{
    _labels = labels;
    _widest_label = showsLabels() ? widest_label(labels, fontMetrics()) : QString();
    // The box keeps the text of its value until told; told quietly, it does
    // not take the text as a page typed.
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(textFromValue(value()));
}

QString PageNumberField::widestText() const
{
    return showsLabels() ? _widest_label : textFromValue(maximum());
}

QString PageNumberField::textFromValue(int value) const
{
    if (showsLabels() && value >= 1 && value <= _labels.pageCount())
        return _labels.label(value);
    return QSpinBox::textFromValue(value);
}

int PageNumberField::valueFromText(const QString &text) const
{
    if (!showsLabels())
        return QSpinBox::valueFromText(text);
    // The text on show names the page shown, also where pages share it.
    if (text.trimmed() == textFromValue(value()))
        return value();
    const int page = _labels.pageFor(text);
    return page >= minimum() && page <= maximum() ? page : value();
}

qint64 PageNumberField::typed_number(const QString &input, bool *ok) const
{
    return locale().toLongLong(input.trimmed(), ok);
}

QValidator::State PageNumberField::validate(QString &input, int &pos) const
{
    if (showsLabels()) {
        const int page = _labels.pageFor(input);
        if (page >= minimum() && page <= maximum())
            return QValidator::Acceptable;
        // Part of a label still being typed, or a number past the end.
        return QValidator::Intermediate;
    }
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // Still a number, only too large: kept while typing, corrected on Enter.
    bool ok = false;
    const qint64 number = typed_number(input, &ok);
    return ok && number > maximum() ? QValidator::Intermediate : state;
}

void PageNumberField::fixup(QString &input) const
{
    bool ok = false;
    const qint64 number = typed_number(input, &ok);
    if (ok && number > maximum()) {
        input = textFromValue(maximum());
        Q_EMIT clampedToLast(number, maximum());
        return;
    }
    if (showsLabels() && !input.trimmed().isEmpty() && _labels.pageFor(input) == 0)
        Q_EMIT noSuchPage(input.trimmed());
    QSpinBox::fixup(input);
}

void PageNumberField::keyPressEvent(QKeyEvent *event)
{
    // The base class takes the value first, calling fixup() if needed, so clampedToLast comes
    // before entered.
    QSpinBox::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Q_EMIT entered();
}
