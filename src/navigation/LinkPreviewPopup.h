#pragma once

#include "core/PdfEngine.h"
#include "session/PageRasterKey.h"

#include <QFrame>
#include <QPixmap>
#include <QPoint>

class QLabel;
class RenderClient;
class RenderScheduler;

// A small window beside the pointer that shows where an internal link goes:
// the part of the target page from its destination down, about a third of
// a page tall, at the zoom the page is read at. The image comes from the
// session's scheduler ahead of everything else (the page view's own image
// when it has it); a page that cannot be rendered is said so.
class LinkPreviewPopup : public QFrame
{
    Q_OBJECT

public:
    explicit LinkPreviewPopup(RenderScheduler &scheduler, QWidget *parent = nullptr);
    ~LinkPreviewPopup() override;

    // Shows the target of `link` (internal) near `global_pos`, as a page is
    // shown at `zoom` on a screen of `pixel_ratio`.
    void showFor(const PdfLink &link, double zoom, double pixel_ratio, const QPoint &global_pos);
    // Hides the popup and withdraws its render.
    void dismiss();

    int targetPage() const { return _link.page; }
    // The region shown (null while it renders, or when it cannot be).
    QPixmap image() const { return _image; }
    // What the popup says instead of an image.
    QString message() const;

    // The part of a page image `image_size` logical pixels large, drawn at
    // `pixels_per_point`, that previews `link`'s destination: the page's
    // width (at most MAX_WIDTH, from the destination's left), a third of its
    // height (at most MAX_HEIGHT) from a little above the destination.
    static QRect regionFor(const QSize &image_size, double pixels_per_point, const PdfLink &link);

    static constexpr int MAX_WIDTH = 900;
    static constexpr int MAX_HEIGHT = 480;

Q_SIGNALS:
    // The image, or the message that there is none, is up.
    void previewShown();

private:
    void on_client_image_ready(const PageRasterKey &key, const QPixmap &image);
    void on_client_image_failed(const PageRasterKey &key);
    void showImage(const QPixmap &page_image);
    void showMessage(const QString &text);
    void placeNear(const QPoint &global_pos);

    RenderScheduler &_scheduler;
    RenderClient *_client;
    QLabel *_label;
    PdfLink _link;
    PageRasterKey _key;
    QPoint _global_pos;
    QPixmap _image;
};
