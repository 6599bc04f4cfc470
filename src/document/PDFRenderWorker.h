#pragma once

#include "PDFRenderSignals.h"

#include <QRunnable>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class PDFDocument;
class PdfRenderCookie;

// Produces the image of one page at one zoom on a pool thread: a MuPDF
// raster, a placeholder page, or an error page. Shared: the pool must not
// delete it (autoDelete is off); start it with start_on(pool, worker).
class PDFRenderWorker : public QRunnable
{
public:
    PDFRenderWorker(PDFDocument *pdf_doc, int page_num, double zoom_factor = 1.0);
    ~PDFRenderWorker() override;

    // Starts the task on `pool`, keeping it alive until run() returns.
    static void start_on(class QThreadPool &pool, const std::shared_ptr<PDFRenderWorker> &worker);

    void run() override;
    void cancel();
    bool isCancelled() const { return _is_cancelled.load(); }

    static QStringList wrap_text(const QString &text, int max_length);

    PDFDocument *const pdf_doc;
    const int page_num;
    const double zoom_factor;
    PDFRenderSignals *const signals; // built with QT_NO_KEYWORDS, so the name is free

private:
    void render_with_engine();
    void create_placeholder_image();
    void create_error_image(const QString &error_msg);
    void deliver(const QImage &image);

    std::atomic<bool> _is_cancelled{false};
    std::unique_ptr<PdfRenderCookie> _cookie;
};
