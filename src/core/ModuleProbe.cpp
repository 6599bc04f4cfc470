/*
 * Forks a child that loads the module and calls its factory, with exit code 0 meaning that an
 * engine was made. The constructor does not wait; result() does, and so does destruction. A failed
 * fork leaves _child negative, so the answer stays NotRun.
 */
#include "ModuleProbe.h"

#include "PdfEngine.h"

#include <QFile>

#include <utility>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

ModuleProbe::ModuleProbe(QString libraryPath)
    : _library_path(std::move(libraryPath))
{
#ifdef Q_OS_LINUX
    const QByteArray file = QFile::encodeName(_library_path);
    const pid_t child = ::fork();
    if (child == 0) {
        // A module that crashes while loading takes only the child with it.
        void *handle = ::dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
        auto factory = handle ? reinterpret_cast<MerolinEngineFactory>(::dlsym(handle, MEROLIN_ENGINE_FACTORY_SYMBOL))
                              : nullptr;
        ::_exit(factory && factory() ? 0 : 1);
    }
    _child = child;
#endif
}

ModuleProbe::~ModuleProbe()
{
    result(); // no child is left behind unwaited
}

ModuleProbe::Result ModuleProbe::result()
{
#ifdef Q_OS_LINUX
    if (_child < 0)
        return _result;
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid_t(_child), &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A child can be waited for only once; clearing the id makes later calls, the destructor's
    // included, return the stored answer.
    _child = -1;
    if (waited < 0)
        _result = Result::NotRun;
    else
        _result = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Result::MakesEngine : Result::Fails;
#endif
    return _result;
}
