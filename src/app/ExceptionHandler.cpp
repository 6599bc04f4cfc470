/*
 * Turns an exception into a type, a message and a report. Inside a catch block,
 * handleCurrentException() gathers these and passes them to the console and then to a box. An
 * exception that reaches std::terminate takes the other path, set up by install(): console only,
 * then abort.
 */
#include "ExceptionHandler.h"

#include "core/Logger.h"
#include "ui/UiPrompts.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace {
bool &installed()
{
    static bool flag = false;
    return flag;
}

QString build_report(const QString &context, const ExceptionHandler::Failure &failure)
{
    QString report;
    if (!context.isEmpty())
        report += context + QLatin1Char('\n');
    report += failure.type + QStringLiteral(": ") + failure.message;
    return report;
}

[[noreturn]] void report_and_abort()
{
    // A thrown failure with no handler on its stack: say what it was
    // before the process ends.
    if (std::current_exception()) {
        try {
            // currentFailure() needs an exception being handled, so this one is thrown again and
            // caught at once.
            throw;
        } catch (...) {
            const ExceptionHandler::Failure failure = ExceptionHandler::currentFailure();
            Logger::plain(QStringLiteral("Program exception:\n") + build_report(QString(), failure));
        }
    }
    std::abort();
}
} // namespace

void ExceptionHandler::install()
{
    installed() = true;
    std::set_terminate(report_and_abort);
}

bool ExceptionHandler::isInstalled() { return installed(); }

QString ExceptionHandler::demangle(const char *mangled_name)
{
    if (!mangled_name)
        return QStringLiteral("unknown");
    int status = 0;
    // The result is allocated with malloc, hence std::free once the QString has its copy.
    // "St13runtime_error" becomes "std::runtime_error"; a name that cannot be converted is
    // returned as it came.
    char *readable = abi::__cxa_demangle(mangled_name, nullptr, nullptr, &status);
    if (status != 0 || !readable)
        return QString::fromLatin1(mangled_name);
    const QString name = QString::fromLatin1(readable);
    std::free(readable);
    return name;
}

ExceptionHandler::Failure ExceptionHandler::currentFailure()
{
    Failure failure;
    const std::type_info *type = abi::__cxa_current_exception_type();
    failure.type = type ? demangle(type->name()) : QStringLiteral("unknown");
    try {
        // Throws the handled exception again to sort it by class. With none being handled, a bare
        // throw would call std::terminate.
        throw;
    } catch (const std::exception &error) {
        failure.message = QString::fromUtf8(error.what());
    } catch (...) {
        failure.message = QStringLiteral("no message available");
    }
    return failure;
}

void ExceptionHandler::handleCurrentException(const QString &context)
{
    const Failure failure = currentFailure();
    exception_handler(failure.type, failure.message, build_report(context, failure));
}

void ExceptionHandler::exception_handler(const QString &type, const QString &message, const QString &report)
{
    // The console comes first, so the report is already out if the box throws.
    Logger::plain(QStringLiteral("Program exception:\n") + report);
    try {
        UiPrompts::exception(type, message, report);
    } catch (...) {
        // The box itself failed; the console line has been written.
    }
}
