#pragma once

#include <QString>

class QLabel;
class QProgressDialog;
class QWidget;

// The update check. This build has no source of release information, so
// it says which version runs and where newer ones are published. Given a
// latest version (`latest_version`, from a release source), it shows a short
// progress dialog and then compares the two.
class UpdateChecker
{
public:
    UpdateChecker(QWidget *window, QLabel *status_label);

    void run();

    QString current_version;
    QString latest_version; // empty: not known
    QString site;
    int step_pause_ms = 200;

private:
    void check(QProgressDialog *progress);
    void report();
    void report_without_release_source();

    QWidget *_window;
    QLabel *_status_label;
};
