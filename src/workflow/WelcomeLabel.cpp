#include "WelcomeLabel.h"

WelcomeLabel::WelcomeLabel(QWidget *parent)
    : QLabel(parent)
{
}

void WelcomeLabel::setContent(const QString &style_sheet, const QString &html)
{
    _style_sheet = style_sheet;
    _html = html;
    _content_pending = true;
    if (isVisible())
        applyContent();
}

void WelcomeLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    // Applied once the event loop is back: opening a file shows this page
    // only for the moment between closing one document and showing the next.
    if (_content_pending) {
        QMetaObject::invokeMethod(this, [this] {
            if (isVisible())
                applyContent();
        }, Qt::QueuedConnection);
    }
}

void WelcomeLabel::paintEvent(QPaintEvent *event)
{
    applyContent(); // painted before the queued call came
    QLabel::paintEvent(event);
}

void WelcomeLabel::applyContent()
{
    if (!_content_pending)
        return;
    _content_pending = false;
    setStyleSheet(_style_sheet);
    if (_html.isEmpty())
        clear();
    else
        setText(_html);
}
