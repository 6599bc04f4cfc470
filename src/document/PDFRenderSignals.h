#pragma once

#include <QImage>
#include <QObject>

// Carries a render task's result; the task itself is not a QObject.
class PDFRenderSignals : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void render_finished(const QImage &image, int page_num);
};
