/*
 * Lets a number above the maximum pass validation as unfinished text, then has fixup() replace it
 * with the maximum and report what was typed.
 */
#include "PageNumberField.h"

#include <QKeyEvent>

PageNumberField::PageNumberField(QWidget *parent)
    : QSpinBox(parent)
{
}

qint64 PageNumberField::typed_number(const QString &input, bool *ok) const
{
    return locale().toLongLong(input.trimmed(), ok);
}

QValidator::State PageNumberField::validate(QString &input, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // Still a number, only too large: kept while typing, corrected on Enter.
    bool ok = false;
    // Digits too many even for a qint64 fail to parse, so such text stays Invalid.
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
