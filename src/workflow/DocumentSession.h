#pragma once

#include <QObject>
#include <QString>

#include <memory>

class DocumentSource;
class PDFDocument;
class PDFView;
class PdfEngine;
class PdfEngineDocument;
class RenderScheduler;
class TextSearchEngine;

// The open document and what the reader keeps about it: the document model,
// the scheduler that renders its pages, its text for search and selection,
// the source every further engine handle is opened from (its version and
// password), and the page and zoom the reader is at, followed from the page
// view. The page tools work on a session rather than on the main window.
// The window has one session; it follows the document the window shows and
// is empty (isOpen() false) while none is open. Make it after the view has
// been given the document, so that it reads the view once the view has
// handled the document's signals.
class DocumentSession : public QObject
{
    Q_OBJECT

public:
    DocumentSession(PDFDocument &document, PDFView &view, QObject *parent = nullptr);
    ~DocumentSession() override;

    PDFDocument &document() const { return _document; }
    // The page view that shows the document (its image, rotation and zoom).
    PDFView &view() const { return _view; }
    RenderScheduler &renderScheduler() const;
    // Search and page texts, read from the session's own source.
    TextSearchEngine &textSearch() const { return *_text_search; }

    bool isOpen() const;
    QString filePath() const;
    int pageCount() const;
    bool isEncrypted() const;
    // 1-based; 1 while nothing is open.
    int currentPage() const { return _current_page; }
    double zoomFactor() const { return _zoom_factor; }

    // What further handles on the document are made from; null while
    // nothing is open.
    std::shared_ptr<const DocumentSource> source() const;
    // A new handle on the open document for a caller on its own thread;
    // refused when nothing is open or the file on disk is no longer the one
    // opened (unless it is held in memory).
    std::unique_ptr<PdfEngineDocument> openEngineHandle(PdfEngine *engine, QString *error) const;

    // What the tools tell the user outside their own dialogs; the window
    // shows it in its status bar.
    void showStatus(const QString &text);
    // A long step starts (a wait cursor and `text`) and ends ("Ready").
    void showBusy(const QString &text);
    void showIdle();

Q_SIGNALS:
    void currentPageChanged(int page);
    void zoomChanged(double factor);
    // The document shown now goes: closed, or replaced by another file or
    // by a new version of itself. Emitted while its path is still known.
    void documentLeaving(const QString &path, int page);
    void statusMessage(const QString &text);
    void busyStarted(const QString &text);
    void busyEnded();

private:
    void on_view_page_changed(int page);
    void on_view_zoom_changed(double factor);
    void on_document_loaded();
    void on_document_closed();

    PDFDocument &_document;
    PDFView &_view;
    TextSearchEngine *_text_search;
    // The file and page of the document on screen, kept so that they are
    // still known once the model has let the document go.
    QString _shown_path;
    int _current_page = 1;
    double _zoom_factor = 1.0;
};
