#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPropertyAnimation;

// The animated start-up panel shown while the main window is built.
class ModernSplashScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ModernSplashScreen(QWidget *parent = nullptr);

    // Moves the bar to `value` (0-100); a non-empty `text` replaces the
    // status line. Processes pending events so the splash repaints while the
    // caller keeps the GUI thread busy.
    void update_progress(int value, const QString &text = QString());

    static QPixmap create_app_icon();

Q_SIGNALS:
    // After every update_progress, with its arguments.
    void progressUpdated(int value, const QString &text);

private:
    void center_on_screen();
    void init_ui();
    void init_animation();

public:
    QWidget *background_container = nullptr;
    QLabel *icon_label = nullptr;
    QLabel *title_label = nullptr;
    QLabel *subtitle_label = nullptr;
    QLabel *version_label = nullptr;
    QProgressBar *progress_bar = nullptr;
    QLabel *status_label = nullptr;
    QLabel *copyright_label = nullptr;
    QPropertyAnimation *title_animation = nullptr;
    QPropertyAnimation *icon_animation = nullptr;
};
