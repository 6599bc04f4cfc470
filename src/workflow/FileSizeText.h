#pragma once

#include <QString>

// Byte counts as the status bar and the properties dialog show them:
// "{n} B", "{x.y} KB" or "{x.y} MB".
class FileSizeText
{
public:
    static QString format(qint64 bytes);
};
