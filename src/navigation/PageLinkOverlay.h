#pragma once

#include "LinkPreviewPopup.h"
#include "core/PdfEngine.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <memory>

class DocumentNavigation;
class LinkFollower;
class PageViewAdapter;

// Links on the pages in sight: over one the pointer becomes a pointing
// hand and a tool tip tells where it goes; resting on a link into the
// document shows a preview of its target; a click (press and release on
// the same link) follows it. Everywhere else the page behaves as before.
class PageLinkOverlay : public QObject
{
    Q_OBJECT

public:
    PageLinkOverlay(PageViewAdapter *view, DocumentNavigation *navigation, LinkFollower *follower,
                    QObject *parent = nullptr);

    // The link under `viewport_pos` on the page on screen, or null.
    const PdfLink *linkAt(const QPoint &viewport_pos) const;
    // The preview of the link under the pointer (null before the first).
    LinkPreviewPopup *preview() const { return _preview; }

    // How long the pointer rests on a link before its preview shows.
    static constexpr int PREVIEW_DELAY_MS = 300;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleMove(const QPoint &pos, const QPoint &global);
    void leaveLink();
    void showPreview();

    PageViewAdapter *_view;
    DocumentNavigation *_navigation;
    LinkFollower *_follower;
    std::shared_ptr<const PdfPageLinks> _links; // of the page on screen
    int _links_page = 0;
    const PdfLink *_hovered = nullptr;
    const PdfLink *_pressed = nullptr;
    std::shared_ptr<const PdfPageLinks> _pressed_links; // keeps _pressed alive
    QTimer _preview_delay;
    PdfLink _preview_link;
    QPoint _preview_at; // global
    QPointer<LinkPreviewPopup> _preview;
};
