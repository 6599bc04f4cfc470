#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSize>

class PDFView;
class QDockWidget;

// Opening or closing the sidebar changes the width of the page area; the
// page follows: a page fitted to the width (or as a whole) is fitted
// again, any other keeps the point that was in the middle of the view in
// the middle, wherever the pointer is.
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
    enum class Fit { None, Width, Page };

    void follow();
    Fit currentFit() const;

    QPointer<PDFView> _view;
    QDockWidget *_sidebar;
    bool _pending = false;
    bool _follow_queued = false;
    Fit _fit = Fit::None;
    QPointF _centre; // scene point in the middle of the view before
};
