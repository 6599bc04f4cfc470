#pragma once

#include "document/PageColours.h"

#include <QHash>
#include <QImage>
#include <QObject>

#include <memory>

class PDFDocument;
class PDFRenderWorker;
class QEventLoop;
class QThreadPool;

// Renders pages the way the page view does: one PDFRenderWorker per page,
// registered with the document, started on the view's pool, its image
// taken from the queued render_finished signal on this (GUI) thread.
class PageRenderer
{
public:
    PageRenderer(PDFDocument &document, QThreadPool &pool, double zoom = 1.0,
                 const PageColours &colours = PageColours());
    void setColours(const PageColours &colours) { _colours = colours; }

    // Renders `page` and waits for its image. False when nothing arrived
    // within `timeoutMs`.
    bool render(int page, QImage *image, int timeoutMs = 120000);

    // Starts a task without waiting; the caller cancels or waits for it.
    std::shared_ptr<PDFRenderWorker> start(int page);
    // Waits for the image of a task from start(); false on timeout.
    bool waitFor(const std::shared_ptr<PDFRenderWorker> &worker, QImage *image, int timeoutMs);

private:
    PDFDocument &_document;
    QThreadPool &_pool;
    double _zoom;
    PageColours _colours;
    QObject _receiver;                          // lives on this thread: queued delivery
    QHash<const PDFRenderWorker *, QImage> _results;
    QEventLoop *_waiting = nullptr;
};
