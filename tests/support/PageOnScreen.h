#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class PDFView;
class QScrollBar;
class QWidget;

// What the reader sees of a page view, in either scrolling mode, without
// the tests knowing how the view draws it: the area the pages are shown
// in, where a page is shown there, its pixels, the messages over the page
// and the scroll bar that moves through it.

// The area the pages are shown in: pointer and wheel input goes there.
QWidget *pageArea(const PDFView &view);
// The widget that takes the page keys (PageDown, Home...) when focused.
QWidget *pageKeyTarget(const PDFView &view);
QSize pageAreaSize(const PDFView &view);
// The page area's pixels as on screen.
QImage pageAreaImage(const PDFView &view);
// Where `page` (0: the current page) is shown in the page area, turned as
// shown; empty when it is not shown.
QRectF shownPageRect(const PDFView &view, int page = 0);
// Where something the page area draws (a selection, a search hit, in the
// drawing coordinates the text overlay reports) shows in the page area.
QRectF shownRect(const PDFView &view, const QRectF &drawn);
// Where a point of the page on screen shows, given in units of a page
// `page_size` large (the page as the text knows it, turned as shown).
QPointF shownPagePoint(const PDFView &view, const QPointF &point, const QSizeF &page_size);
// The scroll bar that moves up and down through what is shown.
QScrollBar *pageScrollBar(const PDFView &view);

// How far what the page area draws reaches, in its own drawing coordinates
// (the scene's), and how many pieces it is drawn from: both must stay small
// however long the document and whatever the zoom.
struct DrawnExtent
{
    double scroll_height = 0; // the height the page area scrolls through itself
    double drawn_height = 0;  // the height of everything drawn
    int pieces = 0;
};
DrawnExtent drawnExtent(const PDFView &view);

// A message drawn over the page ("Rendering page...").
struct ShownMessage
{
    QString text;
    QColor colour;
    QFont font;
    // Its middle, from the top-left corner of the page it is drawn over,
    // in the page's own pixels (at zoom 1.0, before any turn).
    QPointF centre_from_page_corner;
};
QList<ShownMessage> shownMessages(const PDFView &view);
// The one message shown, or an empty text.
QString shownMessageText(const PDFView &view);
