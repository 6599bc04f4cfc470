#pragma once

#include "document/PageLabels.h"

#include <QSpinBox>

// The page number box of the page view. A number beyond the last page can
// be typed in full; Enter then goes to the last page and says so, instead of
// the box silently keeping the digits that fitted. Enter also tells the
// view, which gives the keys back to the page. In a document that labels
// its pages the box shows the page's label ("vii") and takes a label or a
// number; a label that several pages share stays on the page shown.
class PageNumberField : public QSpinBox
{
    Q_OBJECT

public:
    explicit PageNumberField(QWidget *parent = nullptr);

    // The document's labels; without labels the box shows page numbers.
    void setPageLabels(const PageLabels &labels);
    // The longest text the box shows for any page.
    QString widestText() const;
    // The page's label where the document gives labels, else its number.
    QString textFromValue(int value) const override;

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

Q_SIGNALS:
    // A number beyond the last page was corrected to the last page.
    void clampedToLast(qint64 typed, int last) const;
    // Enter on a text that is neither a page's label nor its number.
    void noSuchPage(const QString &typed) const;
    // Enter was pressed, after the value has been taken.
    void entered();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    int valueFromText(const QString &text) const override;

private:
    qint64 typed_number(const QString &input, bool *ok) const;
    bool showsLabels() const { return _labels.hasLabels(); }

    PageLabels _labels;
    QString _widest_label;
};
