/*
 * Paints one layer from a list of marks and a focus rectangle, both replaced as a whole by
 * setMarks. paintEvent draws each mark in list order and the dotted focus frame last, so no tint
 * covers it.
 */
#include "FormFieldTint.h"

#include <QPainter>

FormFieldTint::FormFieldTint(QWidget *viewport)
    : QWidget(viewport)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void FormFieldTint::setMarks(const QList<Mark> &tinted, const QRectF &focus)
{
    // The placement that calls this follows paints of the viewport, and an update here can make
    // the viewport paint again; without this return the two could keep each other going.
    if (tinted == _tinted && focus == _focus)
        return;
    _tinted = tinted;
    _focus = focus;
    update();
}

void FormFieldTint::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (const Mark &mark : _tinted) {
        if (mark.masked > 0) {
            // The page draws the value as it is; the reader shows dots.
            painter.fillRect(mark.rect, Qt::white);
            QFont font = painter.font();
            // A box 20 pixels high gets dots of 12 pixels; very low boxes stop at 6.
            font.setPixelSize(qMax(6, int(mark.rect.height() * 0.6)));
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(mark.rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             QString(qMin(mark.masked, 64), QChar(0x2022)));
        }
        if (mark.tinted)
            painter.fillRect(mark.rect, tintColor());
        if (mark.required) {
            painter.setPen(QPen(QColor(220, 40, 40), 1.5));
            painter.drawRect(mark.rect.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    if (!_focus.isEmpty()) {
        painter.setPen(QPen(palette().highlight().color(), 2, Qt::DotLine));
        painter.drawRect(_focus.adjusted(-1, -1, 1, 1));
    }
}
