#pragma once

#include <QString>

class QImage;

// Writes a page image to the file the user chose: the type picked in the
// save dialog supplies the extension a bare name lacks, and a failed write
// says why (folder missing or not writable, disk full) and leaves no file.
class ImageFileWriter
{
public:
    // `path` with the extension of `selected_filter` ("JPEG Image (*.jpg
    // *.jpeg)" gives ".jpg") when its own suffix names no image format;
    // unchanged otherwise, or when the filter names no single image type.
    static QString with_chosen_suffix(const QString &path, const QString &selected_filter);

    // Empty on success, otherwise the reason the file could not be written.
    static QString write(const QImage &image, const QString &path);

private:
    static QByteArray format_of(const QString &path);
    static QString open_failure(const QString &path, const QString &system_reason);
};
