/*
 * Draws one page into an image on a pool thread and hands it over by signal. run() first tries the
 * document's open engine handle, falls back to a placeholder when there is none, and turns a
 * failed or throwing render into an error page. Each of these paths recolours its image and ends
 * in deliver(), which drops the result of a cancelled task. The engine handle belongs to the
 * PDFDocument and is touched only under its engineLock(). cancel() can be called while run() is
 * working: an atomic flag and the engine's cookie carry the request across.
 */
#include "PDFRenderWorker.h"

#include "PDFDocument.h"
#include "PageRecolour.h"
#include "core/AppConstants.h"
#include "core/Facilities.h"
#include "core/Logger.h"
#include "core/PdfEngine.h"

#include <QColor>
#include <QFont>
#include <QMutexLocker>
#include <QPainter>
#include <QRect>
#include <QThreadPool>

#include <exception>

namespace {

constexpr int GRID_STEP = 20;
constexpr int ERROR_LINE_LENGTH = 50;
constexpr int ERROR_LINES_SHOWN = 10;

QImage whitePage()
{
    QImage image(PDFRenderWorker::PAGE_IMAGE_WIDTH, PDFRenderWorker::PAGE_IMAGE_HEIGHT,
                 QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    return image;
}

// White space as str.split() sees it: QChar::isSpace plus the ASCII
// information separators.
bool isWordSeparator(QChar c)
{
    return c.isSpace() || (c.unicode() >= 0x1c && c.unicode() <= 0x1f);
}

// Runs of separators give no empty words, and text without any word gives an empty list.
QStringList splitWords(const QString &text)
{
    QStringList words;
    QString word;
    for (QChar c : text) {
        if (isWordSeparator(c)) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// Length in characters (code points), not UTF-16 units.
int characterCount(const QString &word)
{
    return static_cast<int>(word.toUcs4().size());
}

} // namespace

PDFRenderWorker::PDFRenderWorker(PDFDocument *pdf_doc, int page_num, double zoom_factor, const PageColours &colours)
    : pdf_doc(pdf_doc)
    , page_num(page_num)
    , zoom_factor(zoom_factor)
    , colours(colours)
    , signals(new PDFRenderSignals)
    , _full_engine(FULL_ENGINE_AVAILABLE())
    , _basic_engine(BASIC_ENGINE_AVAILABLE())
{
    setAutoDelete(false);
    // Without a full engine the cookie stays null, so cancel() tests it before use.
    if (PdfEngine *engine = facilities().full_engine)
        _cookie = engine->createCookie();
}

PDFRenderWorker::~PDFRenderWorker()
{
    // The last reference may go on a pool thread; the signals object
    // belongs to the GUI thread and is deleted there.
    signals->deleteLater();
}

void PDFRenderWorker::start_on(QThreadPool &pool, const std::shared_ptr<PDFRenderWorker> &worker, int priority)
{
    // The lambda holds its own shared_ptr, so the worker outlives run() even when every other
    // owner lets go of it meanwhile. The pool deletes its wrapper around the lambda, not the
    // worker itself.
    pool.start([worker] { worker->run(); }, priority);
}

void PDFRenderWorker::cancel()
{
    // The flag is set before the abort. A rasterisation that stops early then finds isCancelled()
    // true, and report_failure() stays silent instead of drawing an error page.
    _is_cancelled.store(true);
    if (_cookie)
        _cookie->abort(); // stops a rasterisation in progress early
}

void PDFRenderWorker::run()
{
    // A task cancelled while still queued ends here, before it takes the engine lock.
    if (isCancelled())
        return;
    QString failure;
    // No exception may leave run(), since on a pool thread it would bring the program down. Both
    // handlers turn it into a message for the error page.
    try {
        const EngineOutcome outcome =
            _full_engine ? render_with_engine(&failure) : EngineOutcome::NoEngineDocument;
        if (outcome == EngineOutcome::Delivered)
            return;
        // Failed falls through to report_failure() below, with the text the engine call was given
        // to fill.
        if (outcome == EngineOutcome::NoEngineDocument) {
            create_placeholder_image();
            return;
        }
    } catch (const std::exception &caught) {
        failure = QString::fromLocal8Bit(caught.what());
    } catch (...) {
        failure = QStringLiteral("Unexpected render failure");
    }
    report_failure(failure);
}

PDFRenderWorker::EngineOutcome PDFRenderWorker::render_with_engine(QString *failure)
{
    QImage image;
    QList<QRect> image_areas;
    {
        if (!pdf_doc)
            return EngineOutcome::NoEngineDocument;
        // Held for the whole rasterisation, because the handle is shared and its pointer is valid
        // only under this lock. The block ends before the recolouring, which needs only the
        // finished image.
        QMutexLocker locker(&pdf_doc->engineLock());
        PdfEngineDocument *engine_doc = pdf_doc->engineDocument();
        if (!engine_doc)
            return EngineOutcome::NoEngineDocument;
        // Page 1 is the engine's index 0; any number below 1 is passed as -1.
        const int page_index = page_num >= 1 ? page_num - 1 : -1;
        // Zoom 1.0 rasterises at 1.5 and zoom 2.0 at 3.0.
        const double scale = zoom_factor * RASTER_SCALE_PER_ZOOM;
        // Pictures are searched for only when the colours keep them. Otherwise image_areas stays
        // empty and the whole page is recoloured.
        const bool drawn = colours.keepsImages()
                               ? engine_doc->renderPageFindingImages(page_index, scale, _cookie.get(), &image,
                                                                     &image_areas, failure)
                               : engine_doc->renderPage(page_index, scale, _cookie.get(), &image, failure);
        if (!drawn)
            return EngineOutcome::Failed;
    }
    // Off the engine lock: the next page may start drawing meanwhile.
    if (!isCancelled())
        PageRecolour::apply(image, colours, image_areas);
    // Delivered is returned for a cancelled task too, though deliver() sends nothing then; it
    // keeps run() from going on to a placeholder or an error page.
    deliver(image);
    return EngineOutcome::Delivered;
}

void PDFRenderWorker::report_failure(const QString &message)
{
    // An aborted rasterisation can come back as a failure; a cancelled task is neither logged nor
    // shown as one.
    if (isCancelled())
        return;
    Logger::error(QStringLiteral("PDF render failed: %1").arg(message));
    try {
        create_error_image(message);
    } catch (...) {
        // Nothing is delivered; the view keeps waiting for its next request.
    }
}

QString PDFRenderWorker::placeholder_text(bool full_engine, bool basic_engine)
{
    // With the full engine present there is nothing to install, so the placeholder shows the page
    // number alone.
    if (full_engine)
        return QString();
    if (basic_engine)
        return QStringLiteral("Using basic PDF mode\n\nIt is recommended to install %1 for\n"
                              "better rendering:\n%2")
            .arg(FULL_ENGINE_LABEL, FULL_ENGINE_INSTALL_HINT);
    return QStringLiteral("PDF rendering engine not available\n\nPlease install PDF rendering "
                          "module:\n%1\n\nOr use the 'Install PDF Module' function in the menu")
        .arg(FULL_ENGINE_INSTALL_HINT);
}

void PDFRenderWorker::create_placeholder_image()
{
    QImage image = whitePage();
    {
        // The inner block ends the painter before PageRecolour::apply() writes to the same image's
        // scan lines.
        QPainter painter(&image);
        painter.setPen(QPen(QColor(240, 240, 240), 1));
        for (int y = 0; y < PAGE_IMAGE_HEIGHT; y += GRID_STEP)
            painter.drawLine(0, y, PAGE_IMAGE_WIDTH, y);
        for (int x = 0; x < PAGE_IMAGE_WIDTH; x += GRID_STEP)
            painter.drawLine(x, 0, x, PAGE_IMAGE_HEIGHT);

        painter.setPen(QColor(100, 100, 100));
        painter.setFont(QFont(QStringLiteral("Arial"), 20, QFont::Bold));
        painter.drawText(QRect(0, 100, 800, 100), Qt::AlignCenter,
                         QStringLiteral("Page %1").arg(page_num));

        const QString text = placeholder_text(_full_engine, _basic_engine);
        if (!text.isEmpty()) {
            painter.setFont(QFont(QStringLiteral("Arial"), 14));
            painter.drawText(QRect(100, 250, 600, 300), Qt::AlignCenter, text);
        }
    }
    PageRecolour::apply(image, colours);
    deliver(image);
}

void PDFRenderWorker::create_error_image(const QString &error_msg)
{
    QImage image = whitePage();
    {
        QPainter painter(&image);
        painter.setPen(QColor(255, 0, 0));
        painter.setFont(QFont(QStringLiteral("Arial"), 16));
        // Ten lines at most are drawn, with baselines from 200 to 470 in steps of 30. The rest is
        // left out of the picture, but the text key below still carries the full message.
        const QStringList lines = wrap_text(error_msg, ERROR_LINE_LENGTH);
        for (int i = 0; i < lines.size() && i < ERROR_LINES_SHOWN; ++i)
            painter.drawText(50, 200 + 30 * i, lines.at(i));
    }
    PageRecolour::apply(image, colours);
    // The text must not be empty: QImage::text() also returns an empty string for an image without
    // the key, and an error page could not be told from a normal one.
    image.setText(ERROR_TEXT_KEY, error_msg.isEmpty() ? QStringLiteral("Render failed") : error_msg);
    deliver(image);
}

void PDFRenderWorker::deliver(const QImage &image)
{
    // Emitted from the pool thread, so with an automatic connection a receiver living on another
    // thread gets the image through its event loop.
    if (!isCancelled())
        Q_EMIT signals->render_finished(image, page_num);
}

QStringList PDFRenderWorker::wrap_text(const QString &text, int max_length)
{
    QStringList lines;
    QStringList current;
    int counter = 0;
    for (const QString &word : splitWords(text)) {
        const int length = characterCount(word);
        // Each word counts one extra for the space after it. With a limit of 10, "aaaa bbb cc"
        // counts 5, then 9, then 12, so "cc" starts a new line.
        if (counter + length + 1 <= max_length) {
            current.append(word);
            counter += length + 1;
        } else {
            lines.append(current.join(QLatin1Char(' ')));
            // A word longer than the limit is never split; it becomes the start of its own line.
            // The count restarts without the extra space.
            current = QStringList{word};
            counter = length;
        }
    }
    if (!current.isEmpty())
        lines.append(current.join(QLatin1Char(' ')));
    return lines;
}
