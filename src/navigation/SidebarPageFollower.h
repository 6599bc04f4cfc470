#pragma once

#include "view/PDFView.h"
#include "view/PageLayout.h"

#include <QObject>
#include <QPointer>

class QDockWidget;

// Opening or closing the sidebar changes the width of the page area; the
// page follows: a page fitted to the width (or as a whole) is fitted
// again, any other keeps the point that was in the middle of the view in
// the middle, wherever the pointer is. The same in both scrolling modes.
class SidebarPageFollower : public QObject
{
    Q_OBJECT

public:
    SidebarPageFollower(PDFView *view, QDockWidget *sidebar, QObject *parent = nullptr);

    // The sidebar is about to be shown or hidden: how the page sits now is
    // what the next resize of the page area keeps. (The dock's own close
    // button is seen without it.)
    void sidebarAboutToChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QPointer<PDFView> _view;
    QDockWidget *_sidebar;
    bool _pending = false;
    bool _follow_queued = false;
    PDFView::Fit _fit = PDFView::Fit::None;
    PageLayout::PagePoint _centre; // in the middle of the view before
};
