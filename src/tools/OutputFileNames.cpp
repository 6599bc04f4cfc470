/*
 * Builds proposed output paths from the document's own path; nothing is created or checked on
 * disk.
 */
#include "OutputFileNames.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString in_folder_of(const QString &file_path, const QString &name)
{
    return QFileInfo(file_path).dir().filePath(name);
}
} // namespace

QString OutputFileNames::stem(const QString &file_path)
{
    const QString name = QFileInfo(file_path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "archive.tar.gz" gives "archive.tar"; a name without a dot gives -1 here and stays whole.
    return dot > 0 ? name.left(dot) : name;
}

QString OutputFileNames::page_image(const QString &file_path, int page)
{
    // "/docs/report.pdf" with page 3 gives "/docs/report_page3.png".
    return in_folder_of(file_path, QStringLiteral("%1_page%2.png").arg(stem(file_path)).arg(page));
}

QString OutputFileNames::extracted_text(const QString &file_path)
{
    return in_folder_of(file_path, stem(file_path) + QStringLiteral("_extracted.txt"));
}
