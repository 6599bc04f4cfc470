#pragma once

#include "core/PdfEngine.h"

#include <QObject>
#include <QPoint>

#include <memory>

class DocumentNavigation;
class LinkFollower;
class PageViewAdapter;

// Links on the page on screen: over one the pointer becomes a pointing
// hand and a tool tip tells where it goes; a click (press and release on
// the same link) follows it. Everywhere else the page behaves as before.
class PageLinkOverlay : public QObject
{
    Q_OBJECT

public:
    PageLinkOverlay(PageViewAdapter *view, DocumentNavigation *navigation, LinkFollower *follower,
                    QObject *parent = nullptr);

    // The link under `viewport_pos` on the page on screen, or null.
    const PdfLink *linkAt(const QPoint &viewport_pos) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleMove(const QPoint &pos, const QPoint &global);
    void leaveLink();

    PageViewAdapter *_view;
    DocumentNavigation *_navigation;
    LinkFollower *_follower;
    std::shared_ptr<const PdfPageLinks> _links; // of the page on screen
    int _links_page = 0;
    const PdfLink *_hovered = nullptr;
    const PdfLink *_pressed = nullptr;
    std::shared_ptr<const PdfPageLinks> _pressed_links; // keeps _pressed alive
};
