/*
 * Turns a byte count into text in steps of 1024: 1023 gives "1023 B", 1536 gives "1.5 KB", and
 * gigabytes stay in MB.
 */
#include "FileSizeText.h"

namespace {
constexpr qint64 KILOBYTE = 1024;
constexpr qint64 MEGABYTE = 1024 * 1024;
} // namespace

QString FileSizeText::format(qint64 bytes)
{
    if (bytes < KILOBYTE)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < MEGABYTE)
        return QStringLiteral("%1 KB").arg(QString::number(double(bytes) / KILOBYTE, 'f', 1));
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / MEGABYTE, 'f', 1));
}
