#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One optional engine component the installer offers, with the process
// that installs it through the platform's package installer.
struct InstallComponent
{
    QString label; // the component's name in output lines
    bool loaded = false; // its engine module runs already: nothing to install
    QString check_text;
    bool checked = false;
    QString tooltip;
    QString description;
    QString shown_command; // what the manual method tells the user to run
    QString program;
    QStringList arguments;
    QStringList mirror_arguments; // the same installation from the mirror
};

// The package-index mirror the mirror method fetches through (an apt cache).
inline const QString INSTALL_MIRROR = QStringLiteral("http://mirrors.merolinexpo.com:3142");

// The full engine's and the basic engine's components, in this order, each
// marked loaded when its engine runs in this session.
QList<InstallComponent> default_install_components();
