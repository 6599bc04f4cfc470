#pragma once

#include <QGraphicsView>

class QScrollBar;

// The graphics view of the page view. Besides Qt's own scroll bars it holds
// a vertical scroll bar that spans the whole document in continuous mode:
// the scene then holds only the pages in sight, so its coordinates stay
// small however long the document is, and this bar scrolls through the
// document in a range of its own.
class PageGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit PageGraphicsView(QGraphicsScene *scene, QWidget *parent = nullptr);

    QScrollBar *documentScrollBar() const { return _document_bar; }
    // Shows the document's scroll bar at the right edge (making room for it
    // beside the viewport) or hides it.
    void setDocumentScrollBarShown(bool shown);
    bool documentScrollBarShown() const { return _bar_shown; }

Q_SIGNALS:
    // The viewport changed size.
    void viewportResized();

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void placeDocumentScrollBar();

    QScrollBar *_document_bar;
    bool _bar_shown = false;
};
