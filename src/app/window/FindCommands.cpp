// Find and select-all commands of the main window.
#include "TarvikPDFReader.h"
#include "tools/OpenDocumentCheck.h"

#include "document/TextSearchEngine.h"
#include "navigation/PlaceNavigator.h"
#include "navigation/ReaderNavigation.h"
#include "session/DocumentSession.h"
#include "tools/FindDialog.h"
#include "ui/UiPrompts.h"
#include "view/PDFView.h"
#include "view/PageTextOverlay.h"

#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>

void TarvikPDFReader::create_text_tools()
{
    text_overlay = new PageTextOverlay(pdf_view, &session->textSearch(), this);
}

void TarvikPDFReader::release_text_tools()
{
    // The find dialog and the text layer use the view and the session's
    // search, so they go first.
    delete find_dialog.data();
    delete text_overlay;
    text_overlay = nullptr;
}

FindDialog *TarvikPDFReader::open_find_dialog()
{
    // One dialog at a time, beside the window; it goes when closed.
    if (!find_dialog) {
        find_dialog = new FindDialog(*session, text_overlay, this);
        find_dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(find_dialog, &QDialog::finished, find_dialog, &QObject::deleteLater);
        connect(find_dialog, &FindDialog::findAllRequested, this, &TarvikPDFReader::find_all);
        connect(find_dialog, &FindDialog::hitPageAboutToShow, navigation->navigator(),
                &PlaceNavigator::expectJumpFromHere);
        // Beside the text rather than over it: at the window's top right.
        find_dialog->adjustSize();
        const QPoint corner = mapToGlobal(QPoint(width() - find_dialog->width() - 40, 90));
        find_dialog->move(corner);
    }
    return find_dialog;
}

void TarvikPDFReader::find_text()
{
    if (!require_open_document(*session, this))
        return;
    open_find_dialog();
    find_dialog->show();
    find_dialog->raise();
    find_dialog->activateWindow();
    find_dialog->find_input->setFocus();
    find_dialog->find_input->selectAll();
}

// F3 and Shift+F3: the last query's next hit without the dialog, which
// opens only when nothing was searched for yet.
void TarvikPDFReader::find_next_hit()
{
    if (require_open_document(*session, this) && !open_find_dialog()->step(false))
        find_text();
}

void TarvikPDFReader::find_previous_hit()
{
    if (require_open_document(*session, this) && !open_find_dialog()->step(true))
        find_text();
}

void TarvikPDFReader::select_all()
{
    if (!require_open_document(*session, this))
        return;
    if (!session->textSearch().hasEngine()) {
        status_label->setText(QStringLiteral(
            "Text selection needs a PDF engine: install one with Tools > \"Install PDF Module\""));
        return;
    }
    text_overlay->selectAll();
    // Ctrl+C copies the selection while the page has the focus.
    pdf_view->graphics_view->setFocus(Qt::OtherFocusReason);
    show_page_status(QStringLiteral("Selected all text on page %1 (Ctrl+C copies it)").arg(pdf_view->currentPage()));
}
