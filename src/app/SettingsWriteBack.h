#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QSettings;
class QTimer;
class QWindow;

// Writes the settings store to disk, now or, during a hold, once the hold
// ends. Start-up holds the writes until a moment after the window's first
// frame: the first write of a new settings file waits on the file system for
// tens of milliseconds, and the page should not wait with it. Values are in
// the store at once either way; only the file lags.
class SettingsWriteBack : public QObject
{
public:
    // Told whether the write failed (the store could not be written).
    using Written = std::function<void(bool failed)>;

    // How long the writes wait after the window's first frame: the open
    // that puts the page on screen goes first.
    static constexpr int AFTER_FIRST_FRAME_MS = 250;
    // The longest a hold lasts, should the window never be drawn.
    static constexpr int LONGEST_HOLD_MS = 2000;

    explicit SettingsWriteBack(QSettings *settings, QObject *parent = nullptr);
    ~SettingsWriteBack() override;

    // Holds every write, Qt's own write-back included, until a moment after
    // the window's first frame is on screen.
    void holdUntilFirstFrame(QWindow *window);

    // Writes the store now, or when the hold ends; `written` is told then.
    void sync(Written written = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void release();
    void write();

    QPointer<QSettings> _settings;
    QTimer *_release_timer = nullptr;
    bool _holding = false;
    bool _write_due = false;
    QList<Written> _waiting;
};
