/*
 * Maps Qt's kernel type to a familiar system name and picks the matching release text.
 */
#include "OperatingSystem.h"

#include <QOperatingSystemVersion>
#include <QSysInfo>

// Kernel types without a case of their own are only capitalised: "freebsd" becomes "Freebsd".
QString OperatingSystem::name()
{
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QStringLiteral("winnt"))
        return QStringLiteral("Windows");
    if (kernel == QStringLiteral("linux"))
        return QStringLiteral("Linux");
    if (kernel == QStringLiteral("darwin"))
        return QStringLiteral("Darwin");
    // Other kernels: their own name with a capital, as uname spells most.
    return kernel.isEmpty() ? QStringLiteral("Unknown") : kernel.left(1).toUpper() + kernel.mid(1);
}

QString OperatingSystem::release()
{
    // Decided through name(), so both methods agree on what counts as Windows.
    if (name() == QStringLiteral("Windows"))
        return QString::number(QOperatingSystemVersion::current().majorVersion());
    return QSysInfo::kernelVersion();
}
