#pragma once

#include "DocumentChanges.h"
#include "RenderScheduler.h"
#include "document/PageLabels.h"

#include <QObject>
#include <QPixmap>
#include <QString>

#include <memory>

class DocumentSource;
class FormFields;
class PDFDocument;
class PageDisplay;
class PageLabelReader;
class PdfEngine;
class PdfEngineDocument;
class TextSearchEngine;

// The open document and what the reader keeps about it: the document model,
// the scheduler that renders its pages (with its pool and page cache), its
// text for search and selection, the source every further engine handle is
// opened from (its version and password), and the page and zoom the reader
// is at, as the view that shows it reports them. Views and page tools work
// on a session rather than on the main window or on each other. The window
// has one session; it follows the document the window shows and is empty
// (isOpen() false) while none is open.
class DocumentSession : public QObject
{
    Q_OBJECT

public:
    explicit DocumentSession(PDFDocument &document, QObject *parent = nullptr);
    ~DocumentSession() override;

    PDFDocument &document() const { return _document; }
    // Renders the document's pages for every view that shows them.
    RenderScheduler &renderScheduler() { return _scheduler; }
    const RenderScheduler &renderScheduler() const { return _scheduler; }

    // The view that shows the document registers itself here; null while
    // none does. Tools ask it for the image on screen and the view's turn.
    void setDisplay(PageDisplay *display);
    PageDisplay *display() const { return _display; }
    // The page image on screen; null when no view shows one.
    QPixmap shownPageImage() const;

    // The shown view reports where the reader is; the session tells the rest.
    void followShownPage(int page);
    void followShownZoom(double factor);
    // Search and page texts, read from the session's own source.
    TextSearchEngine &textSearch() const { return *_text_search; }

    bool isOpen() const;
    QString filePath() const;
    int pageCount() const;
    bool isEncrypted() const;
    // 1-based; 1 while nothing is open.
    int currentPage() const { return _current_page; }
    double zoomFactor() const { return _zoom_factor; }

    // The labels the document gives its pages (read in the background once
    // it is open; none until then, and for documents without labels).
    const PageLabels &pageLabels() const { return _page_labels; }

    // What further handles on the document are made from; null while
    // nothing is open.
    std::shared_ptr<const DocumentSource> source() const;
    // A new handle on the open document for a caller on its own thread;
    // refused when nothing is open or the file on disk is no longer the one
    // opened (unless it is held in memory).
    std::unique_ptr<PdfEngineDocument> openEngineHandle(PdfEngine *engine, QString *error) const;

    // Changes to the document not in its file yet (annotations); none after
    // every open, reload and close.
    DocumentChanges &changes() { return _changes; }
    const DocumentChanges &changes() const { return _changes; }
    // `base` (source() as taken on the GUI thread) while there are no
    // unsaved changes; otherwise a source of the document as it is now,
    // changes included, held in memory (and decrypted: it never reaches the
    // disk), for jobs that open handles of their own (printing). Reads the
    // whole file under the engine lock: for a thread other than the GUI's.
    std::shared_ptr<const DocumentSource> sourceWithChanges(const std::shared_ptr<const DocumentSource> &base) const;

    // The document's form fields, read in the background once it is open.
    FormFields &formFields() const { return *_form_fields; }

    // What the tools tell the user outside their own dialogs; the window
    // shows it in its status bar.
    void showStatus(const QString &text);
    // A long step starts (a wait cursor and `text`) and ends ("Ready").
    void showBusy(const QString &text);
    void showIdle();

Q_SIGNALS:
    void currentPageChanged(int page);
    void pageLabelsChanged();
    void zoomChanged(double factor);
    // The document shown now goes: closed, or replaced by another file or
    // by a new version of itself. Emitted while its path is still known.
    void documentLeaving(const QString &path, int page);
    void statusMessage(const QString &text);
    void busyStarted(const QString &text);
    void busyEnded();

private:
    void on_document_loaded();
    void on_document_closed();
    void on_labels_read(const std::shared_ptr<const DocumentSource> &source, const PageLabels &labels);

    PDFDocument &_document;
    // Declared before everything that may hold requests on it.
    RenderScheduler _scheduler;
    PageDisplay *_display = nullptr;
    DocumentChanges _changes;
    TextSearchEngine *_text_search;
    PageLabelReader *_label_reader;
    FormFields *_form_fields;
    PageLabels _page_labels;
    // The file and page of the document on screen, kept so that they are
    // still known once the model has let the document go.
    QString _shown_path;
    int _current_page = 1;
    double _zoom_factor = 1.0;
};
