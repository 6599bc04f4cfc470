#pragma once

#include <QObject>

#include <functional>

// Runs one install routine on the thread it was moved to and reports its end.
class InstallWorker : public QObject
{
    Q_OBJECT

public:
    explicit InstallWorker(std::function<void()> install_func);

public Q_SLOTS:
    // Calls the routine, then emits finished, also when the routine failed.
    void run();

Q_SIGNALS:
    void finished();

private:
    std::function<void()> install_func;
};
