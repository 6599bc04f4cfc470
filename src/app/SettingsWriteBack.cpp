/*
 * Puts off the disk writes of a settings store while a hold lasts and folds them into one. During
 * a hold, sync() and the event filter only mark a write as due. release(), reached from the timer
 * or the destructor, ends the hold and calls write(), which syncs once and tells the waiting
 * callbacks how it went.
 */
#include "SettingsWriteBack.h"

#include "app/FirstFrameHook.h"
#include "core/SettingsWriteCheck.h"

#include <QEvent>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include <utility>

SettingsWriteBack::SettingsWriteBack(QSettings *settings, QObject *parent)
    : QObject(parent)
    , _settings(settings)
    , _release_timer(new QTimer(this))
{
    _release_timer->setSingleShot(true);
    connect(_release_timer, &QTimer::timeout, this, &SettingsWriteBack::release);
    if (settings)
        settings->installEventFilter(this);
}

SettingsWriteBack::~SettingsWriteBack() { release(); }

void SettingsWriteBack::holdUntilFirstFrame(QWindow *window)
{
    if (!window || !_settings)
        return;
    _holding = true;
    _release_timer->start(LONGEST_HOLD_MS);
    // The callback checks a QPointer because the frame may come after this object is gone. It
    // restarts the same single-shot timer, so the 2000 ms limit gives way to 250 ms from the
    // frame.
    const QPointer<SettingsWriteBack> self(this);
    FirstFrameHook::install(window, [self] {
        if (self)
            self->_release_timer->start(AFTER_FIRST_FRAME_MS);
    });
}

void SettingsWriteBack::sync(Written written)
{
    if (written)
        _waiting.append(std::move(written));
    _write_due = true;
    if (!_holding)
        write();
}

bool SettingsWriteBack::eventFilter(QObject *watched, QEvent *event)
{
    // Qt writes a changed store back on its own in a posted update request.
    if (_holding && watched == _settings && event->type() == QEvent::UpdateRequest) {
        _write_due = true;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SettingsWriteBack::release()
{
    if (!_holding)
        return;
    _holding = false;
    _release_timer->stop();
    if (_write_due)
        write();
}

void SettingsWriteBack::write()
{
    _write_due = false;
    // The list is emptied before the callbacks run, so one that calls sync() again adds to a new
    // list and not to the one being walked.
    const QList<Written> waiting = std::exchange(_waiting, {});
    if (!_settings)
        return;
    _settings->sync();
    const bool failed = settings_write_failed(*_settings);
    for (const Written &told : waiting)
        told(failed);
}
