#pragma once

#include <QLabel>

// The label of the welcome page. Its content reaches the label when the page
// is really on screen: laying out the welcome text (its colour emoji above
// all) takes tens of milliseconds, wasted when a file opens at start and the
// page is never seen. While the label is on screen, content applies at once.
class WelcomeLabel : public QLabel
{
public:
    explicit WelcomeLabel(QWidget *parent = nullptr);

    void setContent(const QString &style_sheet, const QString &html);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyContent();

    QString _style_sheet;
    QString _html;
    bool _content_pending = false;
};
