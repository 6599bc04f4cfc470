#include "ThumbnailRenderer.h"

#include "app/Facilities.h"
#include "document/PDFDocument.h"
#include "document/PdfEngine.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

namespace {

QImage renderThumbnail(PDFDocument *document, int page, int width)
{
    QMutexLocker locker(&document->engineLock());
    PdfEngineDocument *engine_document = document->engineDocument();
    if (!engine_document)
        return {};
    QSizeF size;
    QString error;
    if (!engine_document->pageSize(page - 1, &size, &error) || size.width() < 1)
        return {};
    QImage image;
    const double scale = qMin(double(width) / size.width(), double(width) * 2 / size.height());
    if (!engine_document->renderPage(page - 1, scale, nullptr, &image, &error))
        return {};
    return image;
}

} // namespace

ThumbnailRenderer::ThumbnailRenderer(PDFDocument *document, QObject *parent)
    : QObject(parent)
    , _document(document)
{
    _pool.setMaxThreadCount(1);
    connect(document, &PDFDocument::documentLoaded, this, &ThumbnailRenderer::reset);
    connect(document, &PDFDocument::documentClosed, this, &ThumbnailRenderer::reset);
}

ThumbnailRenderer::~ThumbnailRenderer()
{
    ++_generation;
    _pool.clear();
    _pool.waitForDone();
}

void ThumbnailRenderer::reset()
{
    ++_generation;
    _images.clear();
    _wanted.clear();
    _busy_page = 0;
    _render_count = 0;
}

bool ThumbnailRenderer::rendersPages() const
{
    return FULL_ENGINE_AVAILABLE() && _document->isLoaded();
}

void ThumbnailRenderer::setPixelRatio(double ratio)
{
    if (ratio <= 0 || qFuzzyCompare(ratio, _pixel_ratio))
        return;
    _pixel_ratio = ratio;
    _images.clear();
}

QImage ThumbnailRenderer::thumbnail(int page)
{
    if (const QImage *image = _images.object(page))
        return *image;
    if (rendersPages() && page != _busy_page && !_wanted.contains(page)) {
        _wanted.append(page);
        startNext();
    }
    return {};
}

void ThumbnailRenderer::setPagesInSight(int first, int last)
{
    _wanted.removeIf([first, last](int page) { return page < first || page > last; });
}

void ThumbnailRenderer::startNext()
{
    if (_busy_page || _wanted.isEmpty())
        return;
    const int page = _wanted.takeFirst();
    _busy_page = page;
    const quint64 generation = _generation;
    PDFDocument *document = _document;
    const int width = qRound(THUMBNAIL_WIDTH * _pixel_ratio);
    // The destructor waits for the task; a queued call to a destroyed
    // receiver is dropped.
    _pool.start(
        [this, document, page, width, generation] {
            QThread::currentThread()->setPriority(QThread::LowestPriority);
            const QImage image = renderThumbnail(document, page, width);
            QMetaObject::invokeMethod(
                this, [this, generation, page, image] { accept(generation, page, image); },
                Qt::QueuedConnection);
        },
        QThread::LowestPriority);
}

void ThumbnailRenderer::accept(quint64 generation, int page, const QImage &image)
{
    if (generation != _generation)
        return;
    _busy_page = 0;
    ++_render_count;
    QImage shown = image;
    if (shown.isNull()) {
        // Unreadable page: a blank one stands in, so it is not asked for again.
        shown = QImage(1, 1, QImage::Format_RGB32);
        shown.fill(Qt::white);
    }
    shown.setDevicePixelRatio(_pixel_ratio);
    _images.insert(page, new QImage(shown), int(qMax<qint64>(1, shown.sizeInBytes() / 1024)));
    Q_EMIT thumbnailReady(page);
    startNext();
}
