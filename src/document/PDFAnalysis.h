#pragma once

#include <QString>
#include <QVariantMap>

// The result of analysing one file.
struct PDFAnalysis
{
    bool valid = false;
    QString error;
    int page_count = 0;
    qint64 file_size = 0;
    QVariantMap metadata;
};
