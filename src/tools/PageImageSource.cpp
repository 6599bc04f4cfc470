/*
 * Decides between the pixmap already on screen and a fresh rendering of the current page. Fresh
 * rendering is chosen when the view is enlarging an older pixmap while a new one is pending and
 * the full engine can serve; if that fails, the pixmap on screen is returned after all.
 */
#include "PageImageSource.h"

#include "PageRasterJob.h"
#include "app/Facilities.h"
#include "app/Logger.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"
#include "view/PDFView.h"
#include "workflow/DocumentSession.h"

#include <QGraphicsView>

#include <cmath>

namespace {
// Rounding in the view's scale never counts as enlarging.
constexpr double ENLARGEMENT_TOLERANCE = 1.001;
}

double PageImageSource::on_screen_enlargement(const DocumentSession &session)
{
    const QGraphicsView *graphics_view = session.view().graphicsView();
    if (!graphics_view)
        return 1.0;
    // Uniform scale of the view, whatever quarter turn it also carries.
    const QTransform transform = graphics_view->transform();
    // A quarter turn moves the scale from m11 to m12: at 1.5 times the pair is (1.5, 0) upright
    // and (0, 1.5) turned, and both give 1.5.
    return std::hypot(transform.m11(), transform.m12());
}

QPixmap PageImageSource::current_page_image(const DocumentSession &session)
{
    const PDFView &view = session.view();
    const QPixmap on_screen = view.currentPixmap();
    const bool stand_in = !on_screen.isNull() && view.isRendering()
                          && on_screen_enlargement(session) > ENLARGEMENT_TOLERANCE;
    const bool can_render = FULL_ENGINE_AVAILABLE() && session.document().engineDocument();
    // Also the way out when there is no pixmap, so the caller gets a null one.
    if (!stand_in || !can_render)
        return on_screen;

    // As sharp as the raster the pending render will deliver.
    const double pixel_ratio = view.graphicsView()->viewport()->devicePixelRatioF();
    // Device pixels count as well: zoom 1.5 on a display with ratio 2 renders at 3 times
    // RASTER_SCALE_PER_ZOOM.
    const double scale = view.zoomFactor() * PDFRenderWorker::RASTER_SCALE_PER_ZOOM * pixel_ratio;
    const int page = session.currentPage();
    // A job for one page with a fixed scale; the page size offered to the callback is not needed.
    PageRasterJob job(session.source(), {page}, [scale](const QSizeF &) { return scale; });
    QImage fresh;
    const bool rendered = job.run([&fresh](const QImage &image, int) {
        fresh = image;
        return true;
    });
    if (!rendered) {
        Logger::warning(QStringLiteral("Page %1 could not be rendered afresh: %2")
                            .arg(page)
                            .arg(job.errorString()));
        return on_screen;
    }
    QPixmap sharp = QPixmap::fromImage(fresh);
    // Marks the pixels as device pixels, so the image keeps its logical size on a high-density
    // display instead of appearing enlarged by the ratio.
    sharp.setDevicePixelRatio(pixel_ratio);
    return sharp;
}
