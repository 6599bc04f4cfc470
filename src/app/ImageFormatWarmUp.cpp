#include "ImageFormatWarmUp.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

ImageFormatWarmUp::ImageFormatWarmUp()
{
    // Qt hands the plugins it loads here over to the GUI thread.
    _loading = std::jthread([] {
        QByteArray signature("\x89PNG\r\n\x1a\n", 8);
        QBuffer buffer(&signature);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.canRead();
    });
}
