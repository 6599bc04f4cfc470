/*
 * Tells the user whether a newer version exists, through message boxes and the status label if
 * there is one. With no latest version set, run() just names the running version and offers the
 * website. Otherwise it shows a progress dialog whose event loop starts the check, and the
 * versions are compared once that dialog is closed. Nothing here fetches latest_version, so it
 * must be set before run().
 */
#include "UpdateChecker.h"

#include "VersionComparison.h"

#include "core/AppConstants.h"
#include "ui/UiPrompts.h"
#include "ui/UrlOpener.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <exception>

UpdateChecker::UpdateChecker(QWidget *window, QLabel *status_label)
    : current_version(APP_VERSION), site(OFFICIAL_SITE), _window(window), _status_label(status_label)
{
}

void UpdateChecker::run()
{
    if (latest_version.isEmpty()) {
        report_without_release_source();
        return;
    }
    QProgressDialog progress(QStringLiteral("Checking for updates..."), QStringLiteral("Cancel"), 0, 100, _window);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // The check has to start inside the dialog's event loop, which the call below enters. With the
    // dialog as the timer's context, the check is dropped if the dialog is destroyed first.
    QTimer::singleShot(100, &progress, [this, &progress] { check(&progress); });
    UiPrompts::exec(&progress);
}

void UpdateChecker::check(QProgressDialog *progress)
{
    try {
        for (int i = 0; i < 5; ++i) {
            if (progress->wasCanceled())
                break;
            // Goes 0, 20, 40, 60, 80 and so stays below 100, where the dialog would reset and
            // close by itself.
            progress->setValue(i * 20);
            // The sleep below blocks the GUI thread, so a press on Cancel is handled here and seen
            // at the next step.
            QApplication::processEvents();
            QThread::msleep(step_pause_ms);
        }
        progress->close();
        report();
    } catch (const std::exception &error) {
        progress->close();
        UiPrompts::warning(_window, QStringLiteral("Check Failed"),
                           QStringLiteral("Error checking for updates:\n") + QString::fromLocal8Bit(error.what()));
    }
}

void UpdateChecker::report()
{
    // A part that is not a number throws, and check() turns that into a warning. "6.3" is lower
    // than "6.3.0", so an update would be offered.
    if (VersionComparison::compare(current_version, latest_version) < 0) {
        const auto answer = UiPrompts::information(
            _window, QStringLiteral("New Version Available"),
            QStringLiteral("✨ New version v%1 available\nCurrent version v%2\n\n"
                           "Do you want to visit the official website to download now?")
                .arg(latest_version, current_version),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            UrlOpener::open(QUrl(site));
        return;
    }
    const QString latest = QStringLiteral("You have the latest version!");
    if (_status_label)
        _status_label->setText(latest);
    UiPrompts::information(_window, QStringLiteral("Check Complete"), latest);
}

// Nothing was looked up, so nothing is claimed about newer versions.
void UpdateChecker::report_without_release_source()
{
    if (_status_label)
        _status_label->setText(QStringLiteral("This is version v%1").arg(current_version));
    const auto answer = UiPrompts::information(
        _window, QStringLiteral("Check for Updates"),
        QStringLiteral("This is %1 v%2.\n\nThis build cannot look up newer versions by itself; "
                       "new versions are published at %3\n\nDo you want to visit the website now?")
            .arg(APP_NAME, current_version, site),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        UrlOpener::open(QUrl(site));
}
