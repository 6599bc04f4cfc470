/*
 * Chooses an image format from a file name and writes the image in it, giving failures back as
 * text instead of throwing. format_of is the shared test: with_chosen_suffix uses it to decide
 * whether a name needs an extension, and write to pick the encoder.
 */
#include "ImageFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>

// Empty means Qt has no writer for the suffix: "scan.JPG" gives "jpeg", while "report.v2" gives
// nothing.
QByteArray ImageFileWriter::format_of(const QString &path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix.isEmpty() || !QImageWriter::supportedImageFormats().contains(suffix))
        return {};
    return suffix == "jpg" ? QByteArray("jpeg") : suffix;
}

QString ImageFileWriter::with_chosen_suffix(const QString &path, const QString &selected_filter)
{
    // A suffix that is no image type is kept and extended: "report.v2" with the JPEG filter
    // becomes "report.v2.jpg".
    if (path.isEmpty() || !format_of(path).isEmpty())
        return path;
    // The first pattern of the chosen type, such as "*.jpg"; "*.*" names none.
    static const QRegularExpression first_pattern(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = first_pattern.match(selected_filter);
    if (!match.hasMatch())
        return path;
    const QString extended = path + QLatin1Char('.') + match.captured(1);
    // The filter's extension is used only if it can be written; otherwise the name goes back as it
    // came.
    return format_of(extended).isEmpty() ? path : extended;
}

// Looks for a cause in the folder first and falls back to the system's own wording when the folder
// is there and writable.
QString ImageFileWriter::open_failure(const QString &path, const QString &system_reason)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        return QStringLiteral("The folder %1 does not exist").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isWritable())
        return QStringLiteral("The folder %1 is not writable").arg(QDir::toNativeSeparators(folder.filePath()));
    return system_reason;
}

QString ImageFileWriter::write(const QImage &image, const QString &path)
{
    const QByteArray format = format_of(path);
    if (format.isEmpty())
        return QStringLiteral("The name %1 has no image type; end it in .png or .jpg").arg(QFileInfo(path).fileName());
    QFile file(path);
    // Asked before open() creates the file, so a failed write removes only a file that this call
    // made.
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return open_failure(path, file.errorString());
    QImageWriter writer(&file, format);
    const bool written = writer.write(image);
    // A full disk shows only when the buffered bytes are flushed.
    const bool flushed = written && file.flush();
    if (written && flushed) {
        file.close();
        return {};
    }
    // A device error such as a full disk is the more exact cause; the writer's text serves when
    // the file itself reports none.
    const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
    file.close();
    if (!existed)
        file.remove();
    return reason;
}
