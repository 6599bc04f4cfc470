#pragma once

#include <QObject>

class QAbstractScrollArea;
class QPropertyAnimation;
class QWheelEvent;

// Smooth scrolling for a scroll area: a plain mouse-wheel step glides the
// vertical scroll bar to its new value over a short animation instead of
// jumping there. Wheel events with modifiers (Ctrl zooms), touchpad pixel
// scrolling and steps the bar cannot take pass through unchanged.
class SmoothScroller : public QObject
{
    Q_OBJECT

public:
    static constexpr int DURATION_MS = 160;

    explicit SmoothScroller(QAbstractScrollArea *area);

    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    bool isScrolling() const;
    // Ends a glide under way where it is (say, when the document goes).
    void stop();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool glide(const QWheelEvent *wheel);
    class QScrollBar *scrollBar() const;

    QAbstractScrollArea *_area;
    // Kept apart: the viewport's events still arrive while the scroll area
    // itself is being torn down.
    QWidget *_viewport;
    QPropertyAnimation *_animation;
    bool _enabled = true;
};
