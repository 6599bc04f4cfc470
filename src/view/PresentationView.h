#pragma once

#include "session/PageRasterKey.h"

#include <QHash>
#include <QPixmap>
#include <QSizeF>
#include <QWidget>

class DocumentSession;
class RenderClient;

// The document as slides: one page at a time on a black screen, fitted to
// it, asked from the session's scheduler like any other view's pages (with
// the next page ahead). PageDown, Space, Right, Down, Enter, a left click and
// the wheel go on; PageUp, Backspace, Left, Up and a right click go back;
// Home and End; Esc or F5 end it, and `ended` tells the page it was on.
class PresentationView : public QWidget
{
    Q_OBJECT

public:
    PresentationView(DocumentSession &session, int first_page, QWidget *parent = nullptr);
    ~PresentationView() override;

    int currentPage() const { return _page; }
    void showPage(int page);
    // The image on screen (null until the first one arrives) and whether it
    // is the raster made for this screen rather than a stand-in.
    const QPixmap &shownImage() const { return _image; }
    bool showsExactImage() const { return !_image.isNull() && _shown_key == wantedKey(_page); }

Q_SIGNALS:
    void ended(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void step(int pages);
    void requestPages();
    void end();
    void on_client_image_ready(const PageRasterKey &key, const QPixmap &image);
    // The key that fills the screen with `page`, from its size as last seen
    // (or the first page's while it has not been seen).
    PageRasterKey wantedKey(int page) const;
    QSizeF pagePoints(int page) const;
    void learnSize(const PageRasterKey &key, const QPixmap &image);
    void take(const PageRasterKey &key, const QPixmap &image);

    DocumentSession &_session;
    RenderClient *_client;
    int _page = 1;
    QPixmap _image;
    PageRasterKey _shown_key;
    QHash<int, QSizeF> _sizes;
    QSizeF _typical_size;
    int _wheel = 0;
    bool _ended = false;
};
