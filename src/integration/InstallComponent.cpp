/*
 * Describes the two engine components for the installer. Each entry combines texts for the user
 * with a program and two argument lists, both derived from the install hint that the user also
 * sees, so the shown and the executed package names come from one string.
 */
#include "InstallComponent.h"

#include "core/AppConstants.h"
#include "core/Facilities.h"

#include <QStringList>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// The packages named in an "apt-get install ..." hint.
QStringList packages_of(const QString &hint)
{
    // "sudo apt-get install a b" gives {a, b}. Without the word "install", indexOf() returns -1
    // and mid(0) returns every word of the hint.
    QStringList words = hint.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype install = words.indexOf(QStringLiteral("install"));
    return words.mid(install + 1);
}

bool running_as_root()
{
#ifdef Q_OS_UNIX
    // The effective user counts, since that is what decides the process's rights.
    return geteuid() == 0;
#else
    return false;
#endif
}

// apt-get directly as root, otherwise behind the system's graphical
// privilege prompt. The program is never run through a shell.
void set_install_process(InstallComponent &component)
{
    // "-y" answers apt-get's confirmation in advance. shown_command has to be filled before this
    // call, as the package names are taken from it.
    const QStringList install = QStringList{QStringLiteral("install"), QStringLiteral("-y")}
                                + packages_of(component.shown_command);
    const QStringList mirror = QStringList{QStringLiteral("-o"), QStringLiteral("Acquire::http::Proxy=") + INSTALL_MIRROR}
                               + install;
    const QString apt = QStringLiteral("/usr/bin/apt-get");
    if (running_as_root()) {
        component.program = apt;
        component.arguments = install;
        component.mirror_arguments = mirror;
    } else {
        // pkexec takes the program to run as its first argument, so the apt-get path leads both
        // lists.
        component.program = QStringLiteral("pkexec");
        component.arguments = QStringList{apt} + install;
        component.mirror_arguments = QStringList{apt} + mirror;
    }
}
} // namespace

QList<InstallComponent> default_install_components()
{
    InstallComponent full;
    full.label = FULL_ENGINE_LABEL;
    full.check_text = FULL_ENGINE_LABEL + QStringLiteral(" (Recommended)");
    full.loaded = FULL_ENGINE_AVAILABLE();
    full.checked = true;
    full.tooltip = QStringLiteral("Full-featured PDF rendering engine, supports high-quality rendering and text extraction");
    full.description = QStringLiteral("Full-featured PDF rendering engine");
    full.shown_command = FULL_ENGINE_INSTALL_HINT;
    set_install_process(full);

    InstallComponent basic;
    basic.label = BASIC_ENGINE_LABEL;
    basic.check_text = BASIC_ENGINE_LABEL + QStringLiteral(" (Basic)");
    basic.loaded = BASIC_ENGINE_AVAILABLE();
    // Checked when it is all that is missing, so Start installs something.
    basic.checked = full.loaded;
    basic.tooltip = QStringLiteral("Basic PDF processing library, supports text extraction but limited rendering");
    basic.description = QStringLiteral("Basic PDF processing library");
    basic.shown_command = BASIC_ENGINE_INSTALL_HINT;
    set_install_process(basic);

    return {full, basic};
}
