#pragma once

#include <QSpinBox>

// The page number box of the page view. A number beyond the last page can
// be typed in full; Enter then goes to the last page and says so, instead of
// the box silently keeping the digits that fitted. Enter also tells the
// view, which gives the keys back to the page.
class PageNumberField : public QSpinBox
{
    Q_OBJECT

public:
    explicit PageNumberField(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

Q_SIGNALS:
    // A number beyond the last page was corrected to the last page.
    void clampedToLast(qint64 typed, int last) const;
    // Enter was pressed, after the value has been taken.
    void entered();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    qint64 typed_number(const QString &input, bool *ok) const;
};
