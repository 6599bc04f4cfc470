#include "SettingsWriteBack.h"

#include "app/FirstFrameHook.h"
#include "app/SettingsWriteCheck.h"

#include <QEvent>
#include <QSettings>
#include <QTimer>
#include <QWindow>

SettingsWriteBack::SettingsWriteBack(QSettings *settings, QObject *parent)
    : QObject(parent)
    , _settings(settings)
    , _longest_hold(new QTimer(this))
{
    _longest_hold->setSingleShot(true);
    _longest_hold->setInterval(LONGEST_HOLD_MS);
    connect(_longest_hold, &QTimer::timeout, this, &SettingsWriteBack::release);
    if (settings)
        settings->installEventFilter(this);
}

SettingsWriteBack::~SettingsWriteBack() { release(); }

void SettingsWriteBack::holdUntilFirstFrame(QWindow *window)
{
    if (!window || !_settings)
        return;
    _holding = true;
    _longest_hold->start();
    // The hook runs just before the frame is drawn; the write waits for the
    // event after it.
    const QPointer<SettingsWriteBack> self(this);
    FirstFrameHook::install(window, [self] {
        if (self)
            QMetaObject::invokeMethod(self.data(), &SettingsWriteBack::release, Qt::QueuedConnection);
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
    _longest_hold->stop();
    if (_write_due)
        write();
}

void SettingsWriteBack::write()
{
    _write_due = false;
    const QList<Written> waiting = std::exchange(_waiting, {});
    if (!_settings)
        return;
    _settings->sync();
    const bool failed = settings_write_failed(*_settings);
    for (const Written &told : waiting)
        told(failed);
}
