#include "PageImageSource.h"

#include "PageRasterJob.h"
#include "core/Facilities.h"
#include "core/Logger.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"
#include "session/DocumentSession.h"
#include "session/PageDisplay.h"

#include <cmath>

namespace {
// Rounding in the view's scale never counts as enlarging.
constexpr double ENLARGEMENT_TOLERANCE = 1.001;
}

double PageImageSource::on_screen_enlargement(const DocumentSession &session)
{
    const PageDisplay *display = session.display();
    return display ? display->shownEnlargement() : 1.0;
}

QPixmap PageImageSource::current_page_image(const DocumentSession &session)
{
    const PageDisplay *display = session.display();
    if (!display)
        return QPixmap();
    const QPixmap on_screen = display->shownImage();
    const bool stand_in = !on_screen.isNull() && display->isRendering()
                          && on_screen_enlargement(session) > ENLARGEMENT_TOLERANCE;
    const bool can_render = FULL_ENGINE_AVAILABLE() && session.document().engineDocument();
    if (!stand_in || !can_render)
        return on_screen;

    // As sharp as the raster the pending render will deliver.
    const double pixel_ratio = display->screenPixelRatio();
    const double scale = display->zoomFactor() * PDFRenderWorker::RASTER_SCALE_PER_ZOOM * pixel_ratio;
    const int page = session.currentPage();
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
    sharp.setDevicePixelRatio(pixel_ratio);
    return sharp;
}
