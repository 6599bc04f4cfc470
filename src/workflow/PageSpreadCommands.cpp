/*
 * Three checkable menu entries set which pages the followed page view shows side by side. The view
 * holds the choice: an entry reads the view's spread, changes one part of it, hands it back, and
 * showChoice() then sets the ticks from what the view reports. follow() decides which view is
 * acted on and must come before the entries or followFile() have any effect.
 */
#include "PageSpreadCommands.h"

#include "view/PDFView.h"

#include <QAction>
#include <QMenu>

PageSpreadCommands::PageSpreadCommands(QObject *parent)
    : QObject(parent)
    , _two_pages(new QAction(QStringLiteral("&Two Pages"), this))
    , _cover(new QAction(QStringLiteral("Two Pages with &Cover"), this))
    , _right_to_left(new QAction(QStringLiteral("&Right to Left"), this))
{
    for (QAction *action : {_two_pages, _cover, _right_to_left})
        action->setCheckable(true);
    // Connected to triggered, which setChecked() does not emit, so showChoice() can set the ticks
    // without changing the view's spread again.
    connect(_two_pages, &QAction::triggered, this, &PageSpreadCommands::show_two_pages);
    connect(_cover, &QAction::triggered, this, &PageSpreadCommands::show_two_pages_with_cover);
    connect(_right_to_left, &QAction::triggered, this, &PageSpreadCommands::read_right_to_left);
    showChoice();
}

void PageSpreadCommands::follow(PDFView *view)
{
    if (view == _view)
        return;
    // Without this, the view left behind would go on refreshing the ticks. On the first call there
    // is no connection yet, and the disconnect does nothing.
    disconnect(_view_changes);
    _view = view;
    // A restored place brings its own spread: the ticks follow the view.
    if (view)
        _view_changes = connect(view, &PDFView::pageSpreadChanged, this, &PageSpreadCommands::showChoice);
    showChoice();
}

QMenu *PageSpreadCommands::createMenu(QWidget *parent)
{
    auto *menu = new QMenu(QStringLiteral("Page La&yout"), parent);
    menu->addActions({_two_pages, _cover});
    menu->addSeparator();
    menu->addAction(_right_to_left);
    return menu;
}

SpreadLayout::Options PageSpreadCommands::spreadOf(PdfPageLayout layout)
{
    switch (layout) {
    // Column and page layouts give the same spread, since the scrolling mode is not chosen here.
    case PdfPageLayout::TwoColumnLeft:
    case PdfPageLayout::TwoPageLeft:
        return {SpreadLayout::Pairing::Facing, false};
    case PdfPageLayout::TwoColumnRight:
    case PdfPageLayout::TwoPageRight:
        return {SpreadLayout::Pairing::Cover, false};
    default:
        return {};
    }
}

void PageSpreadCommands::followFile(PdfPageLayout layout)
{
    if (_view)
        _view->setPageSpread(spreadOf(layout));
}

// The two pairings exclude each other; turning one off shows one page per row.
void PageSpreadCommands::show_two_pages(bool on)
{
    if (!_view)
        return;
    // Starts from the view's present spread so that the reading direction survives a change of
    // pairing.
    SpreadLayout::Options spread = _view->pageSpread();
    spread.pairing = on ? SpreadLayout::Pairing::Facing : SpreadLayout::Pairing::Single;
    _view->setPageSpread(spread);
    // Clears the other pairing's tick: with the cover entry ticked, choosing this one makes the
    // pairing Facing and unticks it.
    showChoice();
}

void PageSpreadCommands::show_two_pages_with_cover(bool on)
{
    if (!_view)
        return;
    SpreadLayout::Options spread = _view->pageSpread();
    spread.pairing = on ? SpreadLayout::Pairing::Cover : SpreadLayout::Pairing::Single;
    _view->setPageSpread(spread);
    showChoice();
}

// Kept for when two pages are shown again, if none are now.
void PageSpreadCommands::read_right_to_left(bool on)
{
    if (!_view)
        return;
    SpreadLayout::Options spread = _view->pageSpread();
    spread.right_to_left = on;
    _view->setPageSpread(spread);
    showChoice();
}

void PageSpreadCommands::showChoice()
{
    // With no view the ticks show a default spread.
    const SpreadLayout::Options spread = _view ? _view->pageSpread() : SpreadLayout::Options{};
    _two_pages->setChecked(spread.pairing == SpreadLayout::Pairing::Facing);
    _cover->setChecked(spread.pairing == SpreadLayout::Pairing::Cover);
    _right_to_left->setChecked(spread.right_to_left);
}
