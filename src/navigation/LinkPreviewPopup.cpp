/*
 * Shows a crop of a link's target page in a tool-tip window beside the pointer. showFor() asks the
 * render client for the page: an image it can answer with is shown at once, otherwise a waiting
 * message stands until the client signals success or failure. Those signals count only when their
 * key equals the current one, so a late answer for an earlier link changes nothing. Image and
 * message share one label, and a null _image means that a message is up.
 */
#include "LinkPreviewPopup.h"

#include "document/PDFRenderWorker.h"
#include "session/RenderClient.h"
#include "session/RenderScheduler.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// How far above the destination the region starts: the line it points at
// shows whole, with a little of what comes before.
constexpr double LEAD_FRACTION = 0.08;
// Logical pixels between the pointer and the popup.
constexpr int POINTER_GAP = 16;
} // namespace

LinkPreviewPopup::LinkPreviewPopup(RenderScheduler &scheduler, QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint)
    , _scheduler(scheduler)
    , _client(new RenderClient(scheduler, RenderClient::Kind::Pages, this))
    , _label(new QLabel(this))
{
    // Appearing must not take the keyboard focus from the window being read.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(_label);
    _label->setAlignment(Qt::AlignCenter);
    _label->setMargin(0);
    connect(_client, &RenderClient::imageReady, this, &LinkPreviewPopup::on_client_image_ready);
    connect(_client, &RenderClient::imageFailed, this, &LinkPreviewPopup::on_client_image_failed);
}

LinkPreviewPopup::~LinkPreviewPopup() = default;

// Works in logical pixels. For a 600 by 900 image at 1 pixel per point and a destination at (100,
// 400), the region is 600 wide and 300 tall. Its left would be 100 - 48 = 52 but is held at 0,
// since the full width is already shown; its top is 400 - 24 = 376.
QRect LinkPreviewPopup::regionFor(const QSize &image_size, double pixels_per_point, const PdfLink &link)
{
    if (image_size.isEmpty())
        return QRect();
    const int width = std::min(image_size.width(), MAX_WIDTH);
    const int height = std::clamp(int(std::lround(image_size.height() / 3.0)), 1,
                                  std::min(image_size.height(), MAX_HEIGHT));
    int left = 0;
    int top = 0;
    // Without a point or a usable scale the region stays at the top left of the page.
    if (link.has_position && pixels_per_point > 0) {
        const double x = link.position.x() * pixels_per_point;
        const double y = link.position.y() * pixels_per_point;
        left = int(std::lround(x - LEAD_FRACTION * width));
        top = int(std::lround(y - LEAD_FRACTION * height));
    }
    // Keeps the region inside the image at its full size: in a page 900 tall, a 300 tall region
    // starts at 600 at the latest. The upper bounds cannot be negative, as width and height were
    // limited to the image above.
    left = std::clamp(left, 0, image_size.width() - width);
    top = std::clamp(top, 0, image_size.height() - height);
    return QRect(left, top, width, height);
}

void LinkPreviewPopup::showFor(const PdfLink &link, double zoom, double pixel_ratio, const QPoint &global_pos)
{
    if (!link.isInternal() || link.page <= 0)
        return;
    // Link, position and key are set before the request, because showImage(), showMessage() and
    // the answer slots all read them.
    _link = link;
    _global_pos = global_pos;
    _image = QPixmap();
    _key = _scheduler.keyFor(link.page, zoom);
    if (_key.raster)
        _key.device_pixel_ratio = pixel_ratio;
    // The preview is what the reader waits for now: ahead of pages rendered ahead.
    const std::vector<RenderClient::Answer> answers = _client->want({{_key, RenderClient::Priority::Visible}});
    if (!answers.empty()) {
        showImage(answers.front().image);
        return;
    }
    showMessage(QStringLiteral("Rendering page %1...").arg(link.page));
}

void LinkPreviewPopup::dismiss()
{
    _client->withdraw();
    _link = PdfLink{};
    _image = QPixmap();
    hide();
}

QString LinkPreviewPopup::message() const
{
    return _image.isNull() ? _label->text() : QString();
}

void LinkPreviewPopup::on_client_image_ready(const PageRasterKey &key, const QPixmap &image)
{
    if (key == _key && _link.page > 0)
        showImage(image);
}

void LinkPreviewPopup::on_client_image_failed(const PageRasterKey &key)
{
    if (key == _key && _link.page > 0)
        showMessage(QStringLiteral("Page %1 could not be rendered").arg(_link.page));
}

void LinkPreviewPopup::showImage(const QPixmap &page_image)
{
    // An error recorded for the page wins over the image that came with it.
    const QString error = _scheduler.renderError(_key.page);
    if (!error.isEmpty()) {
        showMessage(QStringLiteral("Page %1 could not be rendered:\n%2").arg(_key.page).arg(error));
        return;
    }
    // The image is measured in device pixels: 1800 by 2400 at a ratio of 2 is 900 by 1200 logical.
    const double ratio = page_image.devicePixelRatio();
    const QSize logical = (QSizeF(page_image.size()) / ratio).toSize();
    const double pixels_per_point = _key.imageZoom() * PDFRenderWorker::RASTER_SCALE_PER_ZOOM;
    // A scale of 0 makes regionFor() ignore the destination, so an image without a raster key is
    // shown from its top left.
    const QRect region = regionFor(logical, _key.raster ? pixels_per_point : 0.0, _link);
    if (region.isEmpty()) {
        showMessage(QStringLiteral("Page %1 could not be rendered").arg(_key.page));
        return;
    }
    // Back to device pixels for the copy: at a ratio of 1.5, a region at top 101 and 300 tall
    // becomes top 151 and 450 tall. Rounding can reach past the edge by a pixel, hence the
    // intersection below.
    const QRect device(QPoint(int(std::floor(region.left() * ratio)), int(std::floor(region.top() * ratio))),
                       QSize(int(std::lround(region.width() * ratio)), int(std::lround(region.height() * ratio))));
    _image = page_image.copy(device.intersected(QRect(QPoint(0, 0), page_image.size())));
    _image.setDevicePixelRatio(ratio);
    // A QLabel holds either text or a pixmap and setting one drops the other, so the wanted one is
    // set last, here and in showMessage().
    _label->setText(QString());
    _label->setPixmap(_image);
    placeNear(_global_pos);
    Q_EMIT previewShown();
}

void LinkPreviewPopup::showMessage(const QString &text)
{
    _image = QPixmap();
    _label->setPixmap(QPixmap());
    _label->setText(text);
    _label->setMargin(8);
    placeNear(_global_pos);
    // The waiting message is not a result, so it is not announced. It is known by its first word:
    // the wording in showFor() and this test must change together.
    if (!text.startsWith(QStringLiteral("Rendering")))
        Q_EMIT previewShown();
}

// Below and right of the pointer, kept on its screen.
void LinkPreviewPopup::placeNear(const QPoint &global_pos)
{
    // The margin is part of the label's size, so it has to be set before adjustSize().
    _label->setMargin(_image.isNull() ? 8 : 0);
    adjustSize();
    QPoint corner = global_pos + QPoint(POINTER_GAP, POINTER_GAP);
    if (const QScreen *screen = QGuiApplication::screenAt(global_pos)) {
        const QRect area = screen->availableGeometry();
        // Too wide on the right, the popup flips to the pointer's left: at x 1900 on a screen
        // ending at 1919, a 600 wide popup moves to 1900 - 16 - 600 = 1284. The maximum keeps it
        // from leaving the screen on the other side.
        if (corner.x() + width() > area.right())
            corner.setX(std::max(area.left(), global_pos.x() - POINTER_GAP - width()));
        if (corner.y() + height() > area.bottom())
            corner.setY(std::max(area.top(), global_pos.y() - POINTER_GAP - height()));
    }
    move(corner);
    show();
}
