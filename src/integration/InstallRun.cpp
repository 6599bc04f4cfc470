/*
 * Works through the components in order, running each one's program as a child process and sorting
 * its label into installed, failed or manual for the closing summary. A failed component does not
 * stop the ones after it. The child is waited for in blocking calls, so the routine belongs on a
 * thread of its own, and its results leave as signals.
 */
#include "InstallRun.h"

#include <QProcess>

#include <exception>
#include <utility>

// Sharing ownership of the method value keeps it readable for as long as the run exists, whatever
// becomes of its other holder.
InstallRun::InstallRun(QList<InstallComponent> components, std::shared_ptr<const std::atomic_int> method,
                       int time_limit_ms)
    : _components(std::move(components)), _method(std::move(method)), _time_limit_ms(time_limit_ms)
{
}

void InstallRun::do_install()
{
    const qsizetype count = _components.size();
    QStringList installed;
    QStringList failed;
    QStringList manual;
    try {
        for (qsizetype i = 0; i < count; ++i) {
            const InstallComponent &component = _components.at(i);
            Q_EMIT appended(QStringLiteral("Installing %1...").arg(component.label));
            // Read once per turn, so a change made while a child runs applies from the next
            // component on.
            const auto method = static_cast<InstallMethod>(_method->load());
            if (method == InstallMethod::Manual) {
                Q_EMIT appended(QStringLiteral("Please manually run: ") + component.shown_command);
                manual << component.label;
                continue;
            }
            (install_component(component, method) ? installed : failed) << component.label;
            // Multiplying before dividing keeps the integer division useful: three components give
            // 33, 66 and 100.
            Q_EMIT progress_changed(static_cast<int>((i + 1) * 100 / count));
        }
        Q_EMIT appended(QLatin1Char('\n') + summary(installed, failed, manual));
    } catch (const std::exception &error) {
        Q_EMIT appended(QStringLiteral("Installation process error: ") + QString::fromLocal8Bit(error.what()));
    }
    // Also reached after a caught exception, so the bar is full and ended is sent in that case
    // too.
    Q_EMIT progress_changed(100);
    Q_EMIT ended();
}

// "Installation complete" only when every component was installed; any
// other run says what failed and what is left for the user to run.
QString InstallRun::summary(const QStringList &installed, const QStringList &failed, const QStringList &manual)
{
    const QString restart = QStringLiteral("Please restart the application for changes to take effect.");
    // Also the answer for a run without components; the dialog does not start one.
    if (failed.isEmpty() && manual.isEmpty())
        return QStringLiteral("Installation complete! ") + restart;
    const QString separator = QStringLiteral(", ");
    QStringList sentences;
    // With A installed and B failed the text reads "Installation failed: B. Installed: A." and
    // then the restart sentence.
    if (!failed.isEmpty())
        sentences << QStringLiteral("Installation failed: %1.").arg(failed.join(separator));
    if (!installed.isEmpty())
        sentences << QStringLiteral("Installed: %1.").arg(installed.join(separator));
    if (!manual.isEmpty())
        sentences << QStringLiteral("Not installed: %1; run the %2 shown above.")
                         .arg(manual.join(separator), manual.size() == 1 ? QStringLiteral("command")
                                                                         : QStringLiteral("commands"));
    // A run in which everything failed changed nothing, so it ends without asking for a restart.
    if (!installed.isEmpty() || !manual.isEmpty())
        sentences << restart;
    return sentences.join(QLatin1Char(' '));
}

// Each path that returns false has emitted its own line first, so the caller only has to sort the
// label.
bool InstallRun::install_component(const InstallComponent &component, InstallMethod method)
{
    const QString &module = component.label;
    try {
        // Started directly, never through a shell, with our environment and
        // working folder.
        QProcess process;
        process.setProgram(component.program);
        process.setStandardOutputFile(QProcess::nullDevice()); // only standard error is reported
        process.setArguments(method == InstallMethod::Mirror ? component.mirror_arguments : component.arguments);
        process.start();
        // -1 waits without a limit; false means the program could not be started, for instance
        // because it does not exist.
        if (!process.waitForStarted(-1)) {
            Q_EMIT appended(QStringLiteral("❌ %1 installation error: %2").arg(module, process.errorString()));
            return false;
        }
        // waitForFinished also returns false when the child has already ended, so the state tells
        // a real timeout from a quick exit.
        if (!process.waitForFinished(_time_limit_ms) && process.state() != QProcess::NotRunning) {
            process.kill();
            // Waits until the killed child is really gone before the QProcess is destroyed.
            process.waitForFinished(-1);
            Q_EMIT appended(QStringLiteral("❌ %1 installation timed out").arg(module));
            return false;
        }
        // The exit code means nothing after a crash, so the exit status is tested with it.
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
            Q_EMIT appended(QStringLiteral("✅ %1 installed successfully").arg(module));
            return true;
        }
        Q_EMIT appended(QStringLiteral("❌ %1 installation failed:").arg(module));
        Q_EMIT appended(QString::fromLocal8Bit(process.readAllStandardError()));
    } catch (const std::exception &error) {
        Q_EMIT appended(QStringLiteral("❌ %1 installation error: %2").arg(module, QString::fromLocal8Bit(error.what())));
    }
    return false;
}
