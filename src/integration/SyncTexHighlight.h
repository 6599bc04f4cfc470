#pragma once

#include <QGraphicsObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

class PDFView;

// The place a forward search found, shown for a moment: the view turns to
// its page, scrolls it into sight and tints its boxes. The tint is an item
// of its own laid over the page item, so it follows zoom, turn and scroll.
class SyncTexHighlight : public QObject
{
    Q_OBJECT

public:
    explicit SyncTexHighlight(PDFView &view, QObject *parent = nullptr);
    ~SyncTexHighlight() override;

    // `boxes` in page points on `page`.
    void show(int page, const QList<QRectF> &boxes);
    // The tint is on screen.
    bool isShown() const;

    static constexpr int SHOWN_MS = 1500;
    static constexpr int MARGIN = 48;
    static constexpr int RETRY_MS = 50;
    // A page that takes longer than this to show gets no tint.
    static constexpr int GIVE_UP_MS = 5000;

private:
    void on_page_image_shown(int page);
    // Tints the boxes once the page is on screen; `keep_place`: without
    // scrolling them into sight again.
    void place(bool keep_place = false);
    void clear();

    PDFView &_view;
    int _page = 0;
    QList<QRectF> _boxes;
    QPointer<QGraphicsObject> _item;
    QTimer _hide;
    QTimer _retry;
    int _tries = 0;
};
