/*
 * Calls one stored function, logs an exception it throws, and then signals the end in either case.
 */
#include "InstallWorker.h"

#include "core/Logger.h"

#include <exception>
#include <utility>

InstallWorker::InstallWorker(std::function<void()> install_func) : install_func(std::move(install_func)) {}

void InstallWorker::run()
{
    // Qt does not support exceptions that leave a slot.
    try {
        install_func();
    } catch (const std::exception &error) {
        Logger::error(QStringLiteral("Install worker failed: ") + QString::fromLocal8Bit(error.what()));
    } catch (...) {
        Logger::error(QStringLiteral("Install worker failed"));
    }
    Q_EMIT finished();
}
