/*
 * Looks up one named field in the kernel's status text and returns its number in kB, or -1 when
 * the file or field is missing.
 */
#include "ProcessMemory.h"

#include <QByteArray>
#include <QFile>

long ProcessMemory::statusFieldKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the whole field name match, not just its beginning.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

long ProcessMemory::residentKb() { return statusFieldKb("VmRSS"); }

long ProcessMemory::peakResidentKb() { return statusFieldKb("VmHWM"); }
