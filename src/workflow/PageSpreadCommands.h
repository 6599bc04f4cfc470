#pragma once

#include "core/PdfEngine.h"
#include "view/SpreadLayout.h"

#include <QObject>
#include <QPointer>

class PDFView;
class QAction;
class QMenu;
class QWidget;

// View > Page Layout > "Two Pages", "Two Pages with Cover" and "Right to
// Left": which
// pages the page view shows side by side, in either scrolling mode. A file
// opens as its own /PageLayout asks (two columns or two pages, the odd
// pages left or right) until the reader chooses; the choice goes with the
// file's remembered place. The entries act on the page view in front.
class PageSpreadCommands : public QObject
{
    Q_OBJECT

public:
    explicit PageSpreadCommands(QObject *parent = nullptr);

    // The page view the entries act on and show (another tab came to front).
    void follow(PDFView *view);

    // The submenu, its entries owned by this object.
    QMenu *createMenu(QWidget *parent);
    // The spread a file asks for with its /PageLayout; one page per row
    // where it asks for none.
    static SpreadLayout::Options spreadOf(PdfPageLayout layout);
    // A file was opened: shown as it asks.
    void followFile(PdfPageLayout layout);

    void show_two_pages(bool on);
    void show_two_pages_with_cover(bool on);
    void read_right_to_left(bool on);

    QAction *twoPagesAction() const { return _two_pages; }
    QAction *coverAction() const { return _cover; }
    QAction *rightToLeftAction() const { return _right_to_left; }

private:
    void showChoice();

    QPointer<PDFView> _view;
    QMetaObject::Connection _view_changes;
    QAction *_two_pages;
    QAction *_cover;
    QAction *_right_to_left;
};
