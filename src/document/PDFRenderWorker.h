#pragma once

#include "PDFRenderSignals.h"
#include "PageColours.h"

#include <QRunnable>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class PDFDocument;
class PdfRenderCookie;

// Produces the image of one page at one zoom on a pool thread: a MuPDF
// raster, a placeholder page, or an error page, in the colours asked for. Shared: the pool must not
// delete it (autoDelete is off); start it with start_on(pool, worker).
class PDFRenderWorker : public QRunnable
{
public:
    PDFRenderWorker(PDFDocument *pdf_doc, int page_num, double zoom_factor = 1.0,
                    const PageColours &colours = PageColours());
    ~PDFRenderWorker() override;

    // Starts the task on `pool`, keeping it alive until run() returns. Tasks
    // of higher priority leave the pool's queue first.
    static void start_on(class QThreadPool &pool, const std::shared_ptr<PDFRenderWorker> &worker,
                         int priority = 0);

    void run() override;
    void cancel();
    bool isCancelled() const { return _is_cancelled.load(); }

    static QStringList wrap_text(const QString &text, int max_length);
    // The explanation a placeholder page carries in the given engine mode.
    static QString placeholder_text(bool full_engine, bool basic_engine);

    static constexpr int PAGE_IMAGE_WIDTH = 800;
    static constexpr int PAGE_IMAGE_HEIGHT = 1000;
    static constexpr double RASTER_SCALE_PER_ZOOM = 1.5;
    // The text key under which an error page carries the failure's message.
    static constexpr QLatin1StringView ERROR_TEXT_KEY{"render-error"};

    PDFDocument *const pdf_doc;
    const int page_num;
    const double zoom_factor;
    const PageColours colours;
    PDFRenderSignals *const signals; // built with QT_NO_KEYWORDS, so the name is free

private:
    enum class EngineOutcome { NoEngineDocument, Delivered, Failed };

    EngineOutcome render_with_engine(QString *failure);
    void create_placeholder_image();
    void create_error_image(const QString &error_msg);
    void report_failure(const QString &message);
    void deliver(const QImage &image);

    std::atomic<bool> _is_cancelled{false};
    // The engine mode is fixed for the run; taken on the constructing thread.
    const bool _full_engine;
    const bool _basic_engine;
    std::unique_ptr<PdfRenderCookie> _cookie;
};
