#include "StartupDetection.h"

#include "core/EngineModuleLoader.h"
#include "core/FacilityDetection.h"

#include <QThread>

#include <memory>
#include <utility>

StartupDetection::StartupDetection(const QString &executableFolder)
{
    // Qt takes the first thread that uses it for the main one: this one
    // claims that before the detecting thread makes any Qt object.
    QThread::currentThread();
    EngineModuleLoader loader(EngineModuleLoader::defaultSearchFolders(executableFolder));
    // The check's child process is forked here, while this is still the only
    // thread: a child forked beside a busy thread could inherit a lock held.
    std::unique_ptr<ModuleProbe> basic_check = loader.startProbe(BASIC_ENGINE_MODULE);
    _detecting = std::thread([this, loader = std::move(loader), basic_check = std::move(basic_check)]() mutable {
        _found = FacilityDetection::detect(loader, std::move(basic_check));
    });
}

StartupDetection::~StartupDetection()
{
    if (_detecting.joinable())
        _detecting.join();
}

void StartupDetection::settle()
{
    if (_detecting.joinable())
        _detecting.join();
    FacilityDetection::report(_found);
    settle_facilities(_found);
}
