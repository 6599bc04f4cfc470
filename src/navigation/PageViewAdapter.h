#pragma once

#include "session/NavigationPlace.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

class DocumentNavigation;
class PDFView;
class RenderScheduler;
class QWidget;

// Everything navigation needs from the page view, in one place: the page
// on screen, going to a page and a point on it, and mapping the pointer to
// page points. Page sizes come with the page's links.
class PageViewAdapter : public QObject
{
    Q_OBJECT

public:
    PageViewAdapter(PDFView *view, DocumentNavigation *navigation, QObject *parent = nullptr);

    int currentPage() const;
    int pageCount() const;
    // The page on screen and, once its size is known, the point at the
    // top-left corner of the visible part.
    NavigationPlace currentPlace() const;
    // Shows the place's page and scrolls its point to the top of the view.
    void showPlace(const NavigationPlace &place);

    // The page under `viewport_pos` (0: none): the page on screen, or in
    // continuous mode any page in sight.
    int pageAt(const QPoint &viewport_pos) const;
    // The point under `viewport_pos` on `page`, in points of a page
    // `page_size` big; false when the pointer is off that page.
    bool pagePointAt(const QPoint &viewport_pos, int page, const QSizeF &page_size, QPointF *point) const;
    // Where the pointer events of the page arrive.
    QWidget *viewport() const;
    // How pages are shown now, and who renders them.
    double zoomFactor() const;
    double screenPixelRatio() const;
    RenderScheduler *renderScheduler() const;
    // The page-turning controls whose jumps the history records.
    QWidget *pageField() const;

    // Points kept free above a place scrolled to the top.
    static constexpr int TOP_MARGIN = 12;

Q_SIGNALS:
    void currentPageChanged(int page);
    void pageShown(int page);
    // The user jumped with the view's own controls (page field, First,
    // Last, Home, End).
    void jumpedWithControls(const NavigationPlace &from, const NavigationPlace &to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void on_view_page_image_shown(int page);
    void on_navigation_links_ready(int page);
    void scrollToPending();
    QSizeF knownPageSize(int page) const;
    void expectJump();
    void finishFieldEdit();

    QPointer<PDFView> _view;
    DocumentNavigation *_navigation;
    NavigationPlace _pending; // a point to scroll to once its page is on screen
    NavigationPlace _expected_from; // a control was pressed; a page change is a jump
    NavigationPlace _field_from;    // the page field is being edited
};
