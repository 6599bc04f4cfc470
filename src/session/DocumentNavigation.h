#pragma once

#include "core/PdfEngine.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

class PDFDocument;

// Reads the open document's outline and page links on a worker thread, so
// the page on screen never waits for them: the full engine's handle under
// the document's engine lock, the basic engine on a handle of its own, and
// nothing in virtual mode. Results arrive as signals on the GUI thread.
// While the document holds its renders (the file on disk may no longer be
// the version opened), nothing is read: requests wait and are made again
// once the document is sure of its file. Must be destroyed before the
// document it reads.
class DocumentNavigation : public QObject
{
    Q_OBJECT

public:
    explicit DocumentNavigation(PDFDocument *document, QObject *parent = nullptr);
    ~DocumentNavigation() override;

    // Starts reading the outline of the loaded document, once per document
    // (the window calls it when the first page is on screen).
    void readOutline();
    bool outlineKnown() const { return _outline_known; }
    const QList<PdfOutlineEntry> &outline() const { return _outline; }

    // The links of `page` (1-based) when read, else null; asks for them.
    std::shared_ptr<const PdfPageLinks> links(int page);
    // Whether this engine can tell links at all.
    bool readsLinks() const;

    // Pages whose links are kept.
    static constexpr int LINK_PAGES_KEPT = 32;

Q_SIGNALS:
    void outlineReady();
    void linksReady(int page);

private:
    void reset();
    void requestLinks(int page);
    void on_document_renders_held_changed(bool held);
    // Asks for `page`'s links again once the held renders are let go.
    void waitForLinks(int page);
    void acceptOutline(quint64 generation, const QList<PdfOutlineEntry> &entries, qint64 ms);
    void acceptLinks(quint64 generation, int page, const std::shared_ptr<const PdfPageLinks> &links);

    PDFDocument *_document;
    QThreadPool _pool;
    // Results of an earlier document are dropped when they arrive.
    quint64 _generation = 0;
    bool _outline_requested = false;
    bool _outline_known = false;
    QList<PdfOutlineEntry> _outline;
    QHash<int, std::shared_ptr<const PdfPageLinks>> _links;
    QList<int> _links_order; // oldest first
    QList<int> _links_pending;
    // Asked for while the document held its renders.
    bool _outline_waiting = false;
    QList<int> _links_waiting;
};
