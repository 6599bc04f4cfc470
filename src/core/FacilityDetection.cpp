/*
 * Builds the Facilities value for start-up and turns it into console lines. detect() starts the
 * basic engine's probe first, loads the full engine while the child runs, and then picks how the
 * basic engine comes in; print and tray support are compile-time answers from Qt's configuration.
 * Nothing here stores the result, so the queries see it only after settle_facilities().
 */
#include "FacilityDetection.h"

#include "AppConstants.h"
#include "EngineModuleLoader.h"
#include "Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QtPrintSupport/qtprintsupportglobal.h>
#include <QtWidgets/qtwidgetsglobal.h>

Facilities FacilityDetection::detect(const QStringList &moduleFolders)
{
    const EngineModuleLoader loader(moduleFolders);
    return detect(loader, loader.startProbe(BASIC_ENGINE_MODULE));
}

Facilities FacilityDetection::detect(const EngineModuleLoader &loader, std::unique_ptr<ModuleProbe> basic_check)
{
    Facilities found;
    // Beside the full engine the basic one is only a fallback: it is checked
    // (beside the full engine's loading) but loaded, with its libraries of
    // some MiB, on first use.
    found.full_engine = loader.load(FULL_ENGINE_MODULE);
    // Without the full engine the basic one is needed at once and loaded directly; a basic_check
    // left unused still waits for its child when it is destroyed.
    found.basic_engine = found.full_engine ? loader.loadDeferred(BASIC_ENGINE_MODULE, std::move(basic_check))
                                           : loader.load(BASIC_ENGINE_MODULE);
    found.print = print_support_built_in();
    found.tray = tray_support_built_in();
    return found;
}

QStringList FacilityDetection::report_lines(const Facilities &facilities)
{
    QStringList lines;
    if (facilities.full_engine)
        lines << QStringLiteral("PDF rendering module: %1 available").arg(FULL_ENGINE_LABEL);
    else
        lines << QStringLiteral("Warning: %1 not installed, will use fallback mode").arg(FULL_ENGINE_LABEL);
    if (facilities.basic_engine)
        lines << QStringLiteral("PDF processing module: %1 available").arg(BASIC_ENGINE_LABEL);
    else
        lines << QStringLiteral("Warning: %1 not installed, will use basic mode").arg(BASIC_ENGINE_LABEL);
    if (!facilities.print)
        lines << QStringLiteral("Warning: Print functionality not available");
    return lines;
}

void FacilityDetection::report(const Facilities &facilities)
{
    for (const QString &line : report_lines(facilities))
        Logger::plain(line);
}

QString FacilityDetection::executable_folder(const char *argv0)
{
#ifdef Q_OS_LINUX
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.canonicalFilePath();
    // The link leads to the real binary even when it was started through a symlink; an empty
    // target falls through to argv0.
    if (!target.isEmpty())
        return QFileInfo(target).absolutePath();
#endif
    if (!argv0 || !*argv0)
        return QString();
    const QString program = QString::fromLocal8Bit(argv0);
    // A bare name was found through PATH; its folder is unknown here.
    if (!program.contains(QLatin1Char('/')) && !program.contains(QLatin1Char('\\')))
        return QString();
    // A relative path counts from the current folder: bin/reader started in /opt gives /opt/bin,
    // so this must run before the folder changes.
    return QFileInfo(QDir::current(), program).absolutePath();
}

// Printing counts as present only when Qt has the printer class and both dialogs.
bool FacilityDetection::print_support_built_in()
{
#if QT_CONFIG(printer) && QT_CONFIG(printdialog) && QT_CONFIG(printpreviewdialog)
    return true;
#else
    return false;
#endif
}

bool FacilityDetection::tray_support_built_in()
{
#if QT_CONFIG(systemtrayicon)
    return true;
#else
    return false;
#endif
}
