#pragma once

#include <QString>

// The last-resort handler for failures that nothing else caught: writes the
// report to the console and shows the "Program Exception" box. The program
// goes on afterwards.
class ExceptionHandler
{
public:
    // Also covers exceptions that end the process outside the event loop
    // (those are written to the console; no box, the thread may not be the
    // GUI thread).
    static void install();
    static bool isInstalled();

    // Reports the exception currently being handled; call only from inside
    // a catch block. `context` says where it was caught, if known.
    static void handleCurrentException(const QString &context = QString());

    // Console line and the "Program Exception" box.
    static void exception_handler(const QString &type, const QString &message, const QString &report);

    // The readable form of a compiler type name ("std::runtime_error").
    static QString demangle(const char *mangled_name);

    struct Failure
    {
        QString type;
        QString message;
    };
    // Type and message of the exception being handled (inside a catch block).
    static Failure currentFailure();
};
