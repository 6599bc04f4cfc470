#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

// A layer over the page view's viewport that tints the form fields on
// screen, covers what password fields hold with dots and marks the field
// in focus. It takes no input: clicks and hovers
// reach the page beneath.
class FormFieldTint : public QWidget
{
    Q_OBJECT

public:
    struct Mark
    {
        QRectF rect; // viewport pixels
        bool required = false;
        bool tinted = true;
        int masked = 0; // a password field: its characters shown as this many dots
        bool operator==(const Mark &) const = default;
    };

    explicit FormFieldTint(QWidget *viewport);

    // Repaints only when the marks differ from those shown.
    void setMarks(const QList<Mark> &tinted, const QRectF &focus);
    const QList<Mark> &marks() const { return _tinted; }
    QRectF focusRect() const { return _focus; }

    static QColor tintColor() { return QColor(80, 140, 255, 60); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Mark> _tinted;
    QRectF _focus;
};
