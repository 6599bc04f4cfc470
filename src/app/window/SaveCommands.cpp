// Save, Save As, and the question asked before unsaved changes would go.
#include "TarvikPDFReader.h"

#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "tools/AnnotationEditor.h"
#include "tools/AnnotationShapeTool.h"
#include "tools/AnnotationTool.h"
#include "tools/AnnotationToolbar.h"
#include "view/PDFView.h"
#include "workflow/DocumentReloader.h"
#include "workflow/DocumentSaver.h"
#include "workflow/UnsavedChangesGuard.h"

#include <QAction>
#include <QGraphicsView>
#include <QMenu>
#include <QToolButton>

void TarvikPDFReader::create_save_commands()
{
    document_saver = new DocumentSaver(*session, this, this);
    // Owned by the tab, which takes it over once its parts are made.
    unsaved_guard = new UnsavedChangesGuard(*session, *document_saver, this);
    DocumentSession *own = session;
    connect(&session->changes(), &DocumentChanges::unsavedChangesChanged, this, [this, own](bool unsaved) {
        if (session != own)
            return;
        mark_unsaved_in_title(unsaved);
        update_save_commands();
    });
    connect(pdf_document, &PDFDocument::documentLoaded, this, &TarvikPDFReader::update_save_commands);
    connect(pdf_document, &PDFDocument::documentClosed, this, &TarvikPDFReader::update_save_commands);
    // The saved file is the one on disk now: read it back at the same place.
    connect(document_saver, &DocumentSaver::saved, document_reloader, &DocumentReloader::reloadNow);
    // The copy takes the document's place in its tab.
    connect(document_saver, &DocumentSaver::savedCopy, this, &TarvikPDFReader::load_in_current_tab);
    document_reloader->setUnsavedChangesCheck([this] { return unsaved_guard->mayLeave(); });
    create_annotation_commands();
    create_form_commands();
}

void TarvikPDFReader::create_annotation_commands()
{
    annotation_tool = new AnnotationTool(*session, text_overlay, this, this);
    annotation_tool->attachTo(pdf_view->graphicsView()->viewport(), [this](const QPoint &viewport_pos) {
        const auto place = pdf_view->pagePointAt(viewport_pos);
        return std::make_pair(place.page, place.point);
    });
    // Keys of the window; the selection's context menu shows the markups.
    addActions(annotation_tool->actions());
    // Editing first, drawing over it: the tool that is on sees the pointer first.
    auto *editor = new AnnotationEditor(*session, *annotation_tool, this, this);
    editor->attachTo(pdf_view->graphicsView()->viewport(), [this](const QPoint &viewport_pos) {
        const auto place = pdf_view->pagePointAt(viewport_pos);
        return std::make_pair(place.page, place.point);
    });
    annotation_shapes = new AnnotationShapeTool(*session, *annotation_tool, this, this);
    annotation_shapes->attachTo(pdf_view->graphicsView()->viewport(), [this](const QPoint &viewport_pos) {
        const auto place = pdf_view->pagePointAt(viewport_pos);
        return std::make_pair(place.page, place.point);
    });
}

// One toolbar for the window, working the tools of the tab in front.
void TarvikPDFReader::create_annotation_toolbar()
{
    annotation_toolbar = new AnnotationToolbar(this);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, annotation_toolbar);
    annotation_toolbar->hide();
    view_menu->addSeparator();
    view_menu->addAction(annotation_toolbar->showAction());
}

void TarvikPDFReader::update_save_commands()
{
    save_action->setEnabled(document_saver->canSave());
    save_btn->setEnabled(document_saver->canSave());
    save_as_action->setEnabled(document_saver->canSaveAs());
}

void TarvikPDFReader::mark_unsaved_in_title(bool unsaved)
{
    QString title = windowTitle();
    if (title.startsWith(QLatin1Char('*')))
        title.remove(0, 1);
    setWindowTitle(unsaved ? QLatin1Char('*') + title : title);
}

void TarvikPDFReader::save_document()
{
    document_saver->save();
    update_save_commands();
}

void TarvikPDFReader::save_document_as()
{
    document_saver->saveAs();
    update_save_commands();
}
