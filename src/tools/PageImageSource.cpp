#include "PageImageSource.h"

#include "core/Facilities.h"
#include "core/Logger.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "session/PageDisplay.h"
#include "session/RenderClient.h"
#include "session/RenderScheduler.h"

#include <QEventLoop>

namespace {
// Rounding in the view's scale never counts as enlarging.
constexpr double ENLARGEMENT_TOLERANCE = 1.001;

// Waits, handling events, for the scheduler's image of `key`; null when it
// fails or the document goes first.
QPixmap wait_for_image(DocumentSession &session, const PageRasterKey &key)
{
    RenderClient client(session.renderScheduler());
    const auto answers = client.want({{key, RenderClient::Priority::Visible}});
    if (!answers.empty())
        return answers.front().image;
    if (!client.wants(key))
        return QPixmap();
    QPixmap image;
    QEventLoop loop;
    QObject::connect(&client, &RenderClient::imageReady, &loop, [&](const PageRasterKey &, const QPixmap &ready) {
        image = ready;
        loop.quit();
    });
    QObject::connect(&client, &RenderClient::imageFailed, &loop, &QEventLoop::quit);
    QObject::connect(&session.document(), &PDFDocument::documentClosed, &loop, &QEventLoop::quit);
    loop.exec();
    return image;
}
} // namespace

double PageImageSource::on_screen_enlargement(const DocumentSession &session)
{
    const PageDisplay *display = session.display();
    return display ? display->shownEnlargement() : 1.0;
}

QPixmap PageImageSource::current_page_image(DocumentSession &session)
{
    const PageDisplay *display = session.display();
    if (!display)
        return QPixmap();
    const QPixmap on_screen = display->shownImage();
    const bool stand_in = !on_screen.isNull() && display->isRendering()
                          && on_screen_enlargement(session) > ENLARGEMENT_TOLERANCE;
    const bool can_render = FULL_ENGINE_AVAILABLE() && session.document().engineDocument();
    // Export and copy hand out the page's own colours, not the screen's.
    const bool recoloured = session.renderScheduler().pageColours().changesPixels();
    if ((!stand_in && !recoloured) || !can_render)
        return on_screen;

    // As sharp as the raster the pending render will deliver.
    const int page = session.currentPage();
    const PageRasterKey key{page, display->zoomFactor(), display->screenPixelRatio(), true, PageColours()};
    const QPixmap sharp = wait_for_image(session, key);
    if (sharp.isNull()) {
        Logger::warning(QStringLiteral("Page %1 could not be rendered afresh").arg(page));
        return on_screen;
    }
    return sharp;
}
