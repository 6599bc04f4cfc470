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
// The scroll bar that moves up and down through what is shown.
QScrollBar *pageScrollBar(const PDFView &view);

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
