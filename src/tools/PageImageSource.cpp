#include "PageImageSource.h"

#include "PageRasterJob.h"
#include "app/Facilities.h"
#include "app/Logger.h"
#include "app/TarvikPDFReader.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"
#include "view/PDFView.h"

#include <QGraphicsView>

#include <cmath>

namespace {
// Rounding in the view's scale never counts as enlarging.
constexpr double ENLARGEMENT_TOLERANCE = 1.001;
}

double PageImageSource::on_screen_enlargement(const TarvikPDFReader &window)
{
    if (!window.pdf_view || !window.pdf_view->graphics_view)
        return 1.0;
    // Uniform scale of the view, whatever quarter turn it also carries.
    const QTransform transform = window.pdf_view->graphics_view->transform();
    return std::hypot(transform.m11(), transform.m12());
}

QPixmap PageImageSource::current_page_image(const TarvikPDFReader &window)
{
    if (!window.pdf_view)
        return QPixmap();
    const QPixmap on_screen = window.pdf_view->currentPixmap();
    const bool stand_in = !on_screen.isNull() && window.pdf_view->isRendering()
                          && on_screen_enlargement(window) > ENLARGEMENT_TOLERANCE;
    const bool can_render = FULL_ENGINE_AVAILABLE() && window.pdf_document
                            && window.pdf_document->engineDocument();
    if (!stand_in || !can_render)
        return on_screen;

    // As sharp as the raster the pending render will deliver.
    const double pixel_ratio = window.pdf_view->graphics_view->viewport()->devicePixelRatioF();
    const double scale = window.pdf_view->zoomFactor() * PDFRenderWorker::RASTER_SCALE_PER_ZOOM * pixel_ratio;
    PageRasterJob job(window.current_file, {window.current_page}, [scale](const QSizeF &) { return scale; });
    QImage fresh;
    const bool rendered = job.run([&fresh](const QImage &image, int) {
        fresh = image;
        return true;
    });
    if (!rendered) {
        Logger::warning(QStringLiteral("Page %1 could not be rendered afresh: %2")
                            .arg(window.current_page)
                            .arg(job.errorString()));
        return on_screen;
    }
    QPixmap sharp = QPixmap::fromImage(fresh);
    sharp.setDevicePixelRatio(pixel_ratio);
    return sharp;
}
