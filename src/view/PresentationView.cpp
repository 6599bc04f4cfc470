/*
 * Shows one page at a time, fitted to a black window. Keys, clicks and the wheel all lead to
 * showPage(), which sets the page and asks the render client for it and the next one. Rasters come
 * back either in the answer to that request or later by signal, and both ways end in the same
 * handler. That handler learns the page's real size from the raster, which in turn decides the
 * zoom of later requests. Every way out goes through end().
 */
#include "PresentationView.h"

#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "session/RenderClient.h"
#include "session/RenderScheduler.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {
// Logical pixels per point at zoom 1.0, as every raster of the reader.
constexpr double PIXELS_PER_POINT = 1.5;
// However large the screen, a slide's raster stays of a reasonable size.
constexpr double MAX_ZOOM = 8.0;
constexpr double MIN_ZOOM = 0.05;
// A letter page, for a document whose first page's size is not known.
const QSizeF FALLBACK_POINTS(612, 792);
} // namespace

PresentationView::PresentationView(DocumentSession &session, int first_page, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , _session(session)
    , _client(new RenderClient(session.renderScheduler(), RenderClient::Kind::Pages, this))
    , _page(std::clamp(first_page, 1, std::max(1, session.pageCount())))
{
    // Qt no longer clears the background, so paintEvent() has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("Presentation"));
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::StrongFocus);
    const QSizeF first = session.document().firstPageSize();
    _typical_size = first.isEmpty() ? FALLBACK_POINTS : first;
    connect(_client, &RenderClient::imageReady, this, &PresentationView::on_client_image_ready);
    // The slide shown stays until it comes in the new colours.
    connect(&session.renderScheduler(), &RenderScheduler::pageColoursChanged, this, &PresentationView::requestPages);
    // The document going ends the presentation: there is nothing left to show.
    connect(&session, &DocumentSession::documentLeaving, this, &PresentationView::end);
}

PresentationView::~PresentationView() = default;

void PresentationView::showPage(int page)
{
    const int count = _session.pageCount();
    // Without pages the upper bound would be below the lower one, which std::clamp does not allow.
    if (count < 1)
        return;
    // Stepping past either end stays there: on page 10 of 10, step(1) asks for 11 and gets 10.
    _page = std::clamp(page, 1, count);
    requestPages();
    update();
}

void PresentationView::step(int pages)
{
    showPage(_page + pages);
}

QSizeF PresentationView::pagePoints(int page) const
{
    return _sizes.value(page, _typical_size);
}

PageRasterKey PresentationView::wantedKey(int page) const
{
    const QSizeF points = pagePoints(page);
    // The tighter side decides, so the whole page fits. A 612 x 792 page is 918 x 1188 pixels at
    // zoom 1; in a 1920 x 1080 window the ratios are 2.09 and 0.91, and 0.91 is taken.
    const double zoom = std::clamp(std::min(width() / (points.width() * PIXELS_PER_POINT),
                                            height() / (points.height() * PIXELS_PER_POINT)),
                                   MIN_ZOOM, MAX_ZOOM);
    PageRasterKey key = _session.renderScheduler().keyFor(page, zoom);
    key.device_pixel_ratio = devicePixelRatioF();
    return key;
}

// The page on screen first, then the next one, so that going on is at once.
void PresentationView::requestPages()
{
    std::vector<RenderClient::Want> wants{{wantedKey(_page), RenderClient::Priority::Visible}};
    if (_page < _session.pageCount())
        wants.push_back({wantedKey(_page + 1), RenderClient::Priority::Ahead});
    for (const RenderClient::Answer &answer : _client->want(wants))
        on_client_image_ready(answer.key, answer.image);
}

void PresentationView::on_client_image_ready(const PageRasterKey &key, const QPixmap &image)
{
    // Comes before the page check, so a page fetched ahead has its size known when its turn comes,
    // and before wantedKey() below, which reads that size.
    learnSize(key, image);
    if (key.page != _page)
        return;
    take(key, image);
    // A page of another size than guessed is asked again at its own fit.
    if (!(key == wantedKey(_page)))
        requestPages();
}

void PresentationView::take(const PageRasterKey &key, const QPixmap &image)
{
    _image = image;
    // Kept in step with the image: paintEvent() compares its page with the current one and leaves
    // the screen black rather than show another page's slide.
    _shown_key = key;
    update();
}

void PresentationView::learnSize(const PageRasterKey &key, const QPixmap &image)
{
    if (!key.raster || image.isNull() || key.zoom <= 0)
        return;
    // The reverse of wantedKey(): a raster 2160 pixels high at pixel ratio 2 and zoom 0.909 gives
    // 2160 / (2 * 0.909 * 1.5), about 792 points.
    const QSizeF points = QSizeF(image.size()) / (image.devicePixelRatio() * key.zoom * PIXELS_PER_POINT);
    _sizes.insert(key.page, points);
    // Pages not yet seen are guessed from page 1, or from the first page learned until page 1
    // arrives.
    if (key.page == 1 || _sizes.size() == 1)
        _typical_size = points;
}

void PresentationView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (_image.isNull() || _shown_key.page != _page)
        return;
    const QSizeF logical = QSizeF(_image.size()) / _image.devicePixelRatio();
    // Scales whatever raster is at hand, so after a resize the old one fills in until the new one
    // comes.
    const QSizeF fitted = logical.scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, _image, QRectF(_image.rect()));
}

void PresentationView::keyPressEvent(QKeyEvent *event)
{
    // Tested ahead of the switch, which ignores modifiers and would step forward.
    if (event->key() == Qt::Key_Space && event->modifiers() & Qt::ShiftModifier) {
        step(-1);
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Space:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_N:
        step(1);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_P:
        step(-1);
        break;
    case Qt::Key_Home:
        showPage(1);
        break;
    case Qt::Key_End:
        showPage(_session.pageCount());
        break;
    case Qt::Key_Escape:
    case Qt::Key_F5:
        end();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PresentationView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        step(1);
    else if (event->button() == Qt::RightButton)
        step(-1);
    event->accept();
}

void PresentationView::wheelEvent(QWheelEvent *event)
{
    // A notch a slide; a touchpad's small steps add up to one.
    constexpr int NOTCH = 120;
    _wheel += event->angleDelta().y();
    if (std::abs(_wheel) >= NOTCH) {
        step(_wheel < 0 ? 1 : -1);
        // Any excess is dropped, so one event moves one slide at most: four steps of -30 go
        // forward once, and a single -240 does too.
        _wheel = 0;
    }
    event->accept();
}

void PresentationView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    requestPages();
}

void PresentationView::closeEvent(QCloseEvent *event)
{
    end();
    QWidget::closeEvent(event);
}

void PresentationView::end()
{
    // Closing the window, a key and the document leaving can each get here; only the first emits
    // ended().
    if (_ended)
        return;
    _ended = true;
    _client->withdraw();
    Q_EMIT ended(_page);
    hide();
    // Deferred, since this may be running inside one of the widget's own event handlers.
    deleteLater();
}
