/*
 * Measures a label by briefly giving it sample text, then pins the size hint that results, so
 * later texts no longer alter its geometry. Releasing lifts the pin and also opens each new
 * measurement.
 */
#include "SteadyLabel.h"

#include <QFontMetrics>
#include <QLabel>

void SteadyLabel::holdSizeFor(QLabel *label, const QString &pattern)
{
    release(label);
    label->ensurePolished();
    const QString shown = label->text();
    label->setText(withWidestDigits(label->fontMetrics(), pattern));
    const QSize needed = label->sizeHint();
    label->setText(shown);
    label->setFixedSize(needed);
}

void SteadyLabel::holdHeight(QLabel *label)
{
    label->ensurePolished();
    label->setFixedHeight(label->sizeHint().height());
}

void SteadyLabel::release(QLabel *label)
{
    label->setMinimumSize(0, 0);
    label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

QString SteadyLabel::withWidestDigits(const QFontMetrics &metrics, QString pattern)
{
    QChar widest = QLatin1Char('0');
    // Ties keep the earlier digit. If 8 is the widest, "12 / 340" is measured as "88 / 888".
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    for (QChar &character : pattern) {
        if (character.isDigit())
            character = widest;
    }
    return pattern;
}
