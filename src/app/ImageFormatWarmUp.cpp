#include "ImageFormatWarmUp.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

ImageFormatWarmUp::ImageFormatWarmUp()
{
    // Qt hands the plugins it loads here over to the GUI thread.
    _loading = std::thread([] {
        QByteArray signature("\x89PNG\r\n\x1a\n", 8);
        QBuffer buffer(&signature);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.canRead();
    });
}

ImageFormatWarmUp::~ImageFormatWarmUp()
{
    if (_loading.joinable())
        _loading.join();
}
