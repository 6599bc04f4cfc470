#pragma once

#include <QString>

// Checks in a child process that an engine module loads and makes its
// engine, so that the module's libraries stay out of this process. The
// child starts with the object and the answer is collected later, so the
// caller's own work runs beside the check. Linux only: elsewhere the check
// is never run and the caller loads the module itself.
class ModuleProbe
{
public:
    enum class Result { MakesEngine, Fails, NotRun };

    explicit ModuleProbe(QString libraryPath);
    ~ModuleProbe();
    ModuleProbe(const ModuleProbe &) = delete;
    ModuleProbe &operator=(const ModuleProbe &) = delete;

    const QString &libraryPath() const { return _library_path; }
    // Waits for the child's answer; asked again, gives the same one.
    Result result();

private:
    const QString _library_path;
    long long _child = -1; // the child's process id; -1 when none runs
    Result _result = Result::NotRun;
};
