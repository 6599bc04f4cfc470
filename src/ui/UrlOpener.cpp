/*
 * Opens addresses in a browser and reports whether that worked, either at once or through a
 * callback. The callback form uses the replacement opener or the desktop services where no
 * launcher program is expected; elsewhere it starts the launcher and lets its exit, its failure to
 * start or a timer answer, whichever comes first. On a failure, offerCopy() can offer the address
 * for the clipboard instead.
 */
#include "UrlOpener.h"

#include "UiPrompts.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>

#include <memory>
#include <utility>

namespace {
UrlOpener::Opener &replacement()
{
    static UrlOpener::Opener instance;
    return instance;
}

// Calls `done` once, and only while its context lives.
struct Answer
{
    // Turns null when the object is destroyed. A null context passed in looks the same, so the
    // callback would then not run.
    QPointer<QObject> context;
    UrlOpener::Done done;
    bool given = false;

    void give(bool opened)
    {
        if (given)
            return;
        // Set before the call, so a callback that leads back here cannot run a second time.
        given = true;
        if (context && done)
            done(opened);
    }
};

// Desktops that hand addresses to a launcher program: its exit status says
// whether a browser could be started, which the desktop services do not.
QString launcher()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
#else
    return QString();
#endif
}

// Separates a system that needs no launcher from one where it is not installed; launcher() returns
// empty text for both.
bool launcherExpected()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}
} // namespace

bool UrlOpener::open(const QUrl &url)
{
    if (replacement())
        return replacement()(url);
    return QDesktopServices::openUrl(url);
}

void UrlOpener::open(const QUrl &url, QObject *context, Done done)
{
    // Shared by the three handlers below, and freed when the last of them goes.
    auto answer = std::make_shared<Answer>();
    answer->context = context;
    answer->done = std::move(done);
    // On this path the callback runs before open() returns.
    if (replacement() || !launcherExpected()) {
        const bool opened = open(url);
        answer->give(opened);
        return;
    }
    const QString program = launcher();
    if (program.isEmpty()) {
        answer->give(false);
        return;
    }
    // Lives until the launcher ends, which may be after the answer.
    auto *process = new QProcess;
    process->setProgram(program);
    // Passed as one argument with no shell in between, so characters such as "&" need no quoting.
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        answer->give(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        // Only a failed start has no finished signal after it; a crash is answered and cleaned up
        // there.
        if (error != QProcess::FailedToStart)
            return;
        answer->give(false);
        process->deleteLater();
    });
    // A launcher still running by then counts as success. If it later exits with code 3, that
    // answer is ignored and only the clean-up runs. With the process as context, the timer does
    // nothing once the process is gone.
    QTimer::singleShot(LAUNCHER_PATIENCE_MS, process, [answer] { answer->give(true); });
    // Comes after the connections, because a failure can be reported during start() itself.
    process->start();
}

void UrlOpener::setOpener(Opener opener) { replacement() = std::move(opener); }

QString UrlOpener::failureText(const QUrl &url)
{
    return QStringLiteral("Could not open %1: no web browser could be started").arg(url.toString(QUrl::FullyEncoded));
}

void UrlOpener::offerCopy(QWidget *parent, const QUrl &url)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    // An address that would read as markup is shown as typed.
    QString told = failureText(url);
    if (Qt::mightBeRichText(told))
        told = told.toHtmlEscaped();
    const auto answer =
        UiPrompts::question(parent, QStringLiteral("Open Link"),
                            QStringLiteral("%1\n\nCopy the address to the clipboard to open it yourself?").arg(told),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Copies the encoded address, not the text made for display, which may be HTML-escaped.
    if (answer == QMessageBox::Yes)
        QGuiApplication::clipboard()->setText(address);
}
