#pragma once

#include "InstallComponent.h"

#include <QObject>

#include <atomic>
#include <memory>

// The items of the installer's method choice, in their order.
enum class InstallMethod { Automatic = 0, Manual = 1, Mirror = 2 };

// One installer run: installs the selected components one after the other
// on the worker thread. It never touches a widget: every output line and
// progress value leaves as a queued signal, in the order made.
class InstallRun : public QObject
{
    Q_OBJECT

public:
    // `method` is kept current by the GUI thread; each component reads it
    // as its turn begins.
    InstallRun(QList<InstallComponent> components, std::shared_ptr<const std::atomic_int> method, int time_limit_ms);

    // The install routine (worker thread).
    void do_install();

Q_SIGNALS:
    void appended(const QString &text);
    void progress_changed(int value);
    void ended();

private:
    // True when the component was installed.
    bool install_component(const InstallComponent &component, InstallMethod method);
    static QString summary(const QStringList &installed, const QStringList &failed, const QStringList &manual);

    const QList<InstallComponent> _components;
    const std::shared_ptr<const std::atomic_int> _method;
    const int _time_limit_ms;
};
