#include "SmoothScroller.h"

#include "view/PageGraphicsView.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr double WHEEL_STEP = 120.0; // angle delta of one notch
// One frame of the glide, taken as the notch arrives.
constexpr int FIRST_FRAME_MS = 16;
} // namespace

SmoothScroller::SmoothScroller(QAbstractScrollArea *area)
    : QObject(area)
    , _area(area)
    , _viewport(area->viewport())
    , _animation(new QPropertyAnimation(area->verticalScrollBar(), "value", this))
{
    _animation->setDuration(DURATION_MS);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    _viewport->installEventFilter(this);
}

// The page view in continuous mode scrolls with a bar of its own.
QScrollBar *SmoothScroller::scrollBar() const
{
    if (auto *pages = qobject_cast<PageGraphicsView *>(_area); pages && pages->documentScrollBarShown())
        return pages->documentScrollBar();
    return _area->verticalScrollBar();
}

void SmoothScroller::setEnabled(bool enabled)
{
    _enabled = enabled;
    if (!enabled)
        _animation->stop();
}

void SmoothScroller::stop() { _animation->stop(); }

bool SmoothScroller::isScrolling() const { return _animation->state() == QAbstractAnimation::Running; }

bool SmoothScroller::eventFilter(QObject *watched, QEvent *event)
{
    if (_enabled && event->type() == QEvent::Wheel && watched == _viewport) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (glide(wheel)) {
            wheel->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool SmoothScroller::glide(const QWheelEvent *wheel)
{
    if (wheel->modifiers() != Qt::NoModifier || !wheel->pixelDelta().isNull() || wheel->angleDelta().y() == 0
        || wheel->angleDelta().x() != 0)
        return false;
    QScrollBar *bar = scrollBar();
    if (_animation->targetObject() != bar) {
        _animation->stop();
        _animation->setTargetObject(bar);
    }
    // Steps as the scroll area takes them: lines per notch, at most a page.
    const int lines = std::min(QApplication::wheelScrollLines() * bar->singleStep(), bar->pageStep());
    const double notches = wheel->angleDelta().y() / WHEEL_STEP;
    // Successive notches add up while the glide is under way.
    const int from = isScrolling() ? _animation->endValue().toInt() : bar->value();
    const int target = std::clamp(from - static_cast<int>(notches * lines), bar->minimum(), bar->maximum());
    if (target == bar->value() && !isScrolling())
        return false;
    _animation->stop();
    _animation->setStartValue(bar->value());
    _animation->setEndValue(target);
    _animation->start();
    // The animation's first tick comes a frame later: the page answers the
    // wheel now instead.
    _animation->setCurrentTime(FIRST_FRAME_MS);
    return true;
}
