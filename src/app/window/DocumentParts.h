#pragma once

#include <QPointer>
#include <QString>

class AnnotationShapeTool;
class AnnotationTool;
class DocumentReloader;
class DocumentSaver;
class DocumentSession;
class FindDialog;
class FormBar;
class FormTool;
class PageColourCommands;
class PageNumberOverlay;
class PageTextOverlay;
class PDFDocument;
class PDFView;
class PlaceMemory;
class ReaderBookmarks;
class ReaderLists;
class ReaderNavigation;
class ScrollModeCommand;
class SmoothScroller;
class SyncTexSearch;
class UnsavedChangesGuard;

// What the window has of one open document: the model, its session and
// page view, the document state and every tool made for it. The main
// window is these parts of the tab in front (switching tabs puts another
// tab's parts in), so the commands work on the document on screen.
struct DocumentParts
{
    PDFDocument *pdf_document = nullptr;
    // The open document with its page, zoom, text and source: what the
    // page tools work on.
    DocumentSession *session = nullptr;
    PDFView *pdf_view = nullptr;
    QString current_file;
    int total_pages = 0;
    bool is_pdf_loaded = false;

    // Text selection over the page view (src/tools).
    PageTextOverlay *text_overlay = nullptr;
    QPointer<FindDialog> find_dialog;
    // Outline, thumbnails, links and history (src/navigation).
    ReaderNavigation *navigation = nullptr;
    // The reader's own bookmarks, in the sidebar and the Bookmarks menu.
    ReaderBookmarks *bookmarks = nullptr;
    // The sidebar's lists of every search hit and every annotation (ListCommands.cpp).
    ReaderLists *lists = nullptr;
    PlaceMemory *place_memory = nullptr;
    DocumentReloader *document_reloader = nullptr;
    // Save, Save As and the question before unsaved changes go (SaveCommands.cpp).
    DocumentSaver *document_saver = nullptr;
    UnsavedChangesGuard *unsaved_guard = nullptr;
    // Highlights, underlines, strike-outs and notes (src/tools).
    AnnotationTool *annotation_tool = nullptr;
    // Filling in the form on the page, and the bar above it (FormCommands.cpp).
    FormTool *form_tool = nullptr;
    FormBar *form_bar = nullptr;
    // Free Text, Freehand, Rectangle and Ellipse, for the Annotate toolbar.
    AnnotationShapeTool *annotation_shapes = nullptr;
    SmoothScroller *smooth_scroller = nullptr;
    ScrollModeCommand *scroll_mode = nullptr;
    PageNumberOverlay *page_number_overlay = nullptr;
    // View > Page Colours, followed by every view of the pages.
    PageColourCommands *page_colours = nullptr;
    // Forward and inverse search with the file's .synctex.gz (src/integration).
    SyncTexSearch *synctex = nullptr;
};
