#pragma once

#include <QString>

// Names the page tools propose for the files they write, next to the
// document they come from.
class OutputFileNames
{
public:
    // The file name without folder and without its last extension; a name
    // whose only dot is its first character keeps it whole (".hidden").
    static QString stem(const QString &file_path);
    // "{stem}_page{n}.png" in the document's folder.
    static QString page_image(const QString &file_path, int page);
    // "{stem}_extracted.txt" in the document's folder.
    static QString extracted_text(const QString &file_path);
};
