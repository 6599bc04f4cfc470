#pragma once

#include <QString>

class QLabel;
class QProgressDialog;
class QWidget;

// The update check: a short progress dialog, then a comparison of this
// version with the newest published one (both compiled in; no network).
class UpdateChecker
{
public:
    UpdateChecker(QWidget *window, QLabel *status_label);

    void run();

    QString current_version;
    QString latest_version;
    int step_pause_ms = 200;

private:
    void check(QProgressDialog *progress);
    void report();

    QWidget *_window;
    QLabel *_status_label;
};
