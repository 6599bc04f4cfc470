#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QPrintPreviewWidget;
class PreviewPageCache;
class DocumentSession;
class DocumentSource;
class QWidget;

// Printing and print preview of the open document. With the full engine
// every chosen page is rendered afresh at the printer's resolution, or,
// printing to a PDF file, copied into it as it is by the engine; in
// the basic engine and virtual mode the placeholder page on screen is
// printed.
class PagePrinter
{
public:
    // Resolution caps of the fresh rasters, in dots per inch.
    static constexpr double MAX_PRINT_DPI = 600.0;
    static constexpr double MAX_PREVIEW_DPI = 150.0;
    // A page that cannot be copied into a PDF file goes in as a raster of
    // at most this resolution.
    static constexpr double MAX_FILE_RASTER_DPI = 300.0;

    // Dialogs and boxes show over `parent`.
    PagePrinter(DocumentSession &session, QWidget *parent);

    // The commands.
    void print_document();
    void print_preview();
    // Draws the pages on the preview's printer (and on the real one when
    // the user prints from the preview).
    void print_preview_page(QPrinter *printer);

    // A4 portrait, high resolution; the current page is the default range.
    static std::unique_ptr<QPrinter> make_printer();
    // The 1-based pages the printer's range names, in print order.
    static QList<int> chosen_pages(const QPrinter &printer, int current_page, int total_pages);
    // Pixels per point for a page of `page_points` so that it fills
    // `page_pixels` (device pixels at `device_dpi`) at no more than `max_dpi`.
    static double raster_scale(const QSizeF &page_points, const QSizeF &page_pixels, double device_dpi,
                               double max_dpi);
    // Draws `image` on an active painter: scaled by the smaller of the two
    // ratios and centred on the page, whose top-left is the painter's origin.
    static void draw_centred(QPainter &painter, const QSizeF &page_size, const QImage &image);

    // The preview's opening size: wide enough for its whole toolbar and
    // tall enough for a page, within `available` (the screen's free area).
    static QSize preview_opening_size(const QSize &toolbar_hint, const QRect &available);

    // Whether printing puts the annotations meant to print on the pages
    // (on by default; the print dialog's "Print annotations").
    void set_print_annotations(bool on) { _print_annotations = on; }
    bool prints_annotations() const { return _print_annotations; }

    enum class Outcome { Printed, NoPageImage, Cancelled, Failed };
    // Prints the chosen pages on an already set-up printer.
    Outcome print_pages(QPrinter *printer, QString *error);

private:
    bool renders_afresh() const;
    // What the job's own handles open: the document with its unsaved
    // annotations, copied in memory off the GUI thread.
    std::shared_ptr<const DocumentSource> source_with_changes() const;
    void add_preview_range(QPrintPreviewDialog &dialog, QPrinter &printer);
    void add_preview_cache(QPrintPreviewDialog &dialog, QPrinter &printer);
    // Puts a page from the cache on each sheet the preview laid out.
    void attach_preview_pages(QPrintPreviewWidget &preview, const QPrinter &printer);
    Outcome draw_blank_sheets(QPrinter *printer, int sheets, QString *error);
    void fit_preview_to_toolbar(QPrintPreviewDialog &dialog);
    void hide_previous_preview_pages(QPrinter *printer);
    void report_outcome(Outcome outcome, const QPrinter &printer, const QString &error);
    Outcome print_fresh_pages(QPrinter *printer, const QList<int> &pages, QString *error);
    Outcome write_pdf_file(QPrinter *printer, const QList<int> &pages, QString *error);
    Outcome print_page_on_screen(QPrinter *printer, QString *error);
    // Asks whether to go on without `page`; true when every later page
    // that fails is to be left out too.
    bool ask_skip_page(int page, const QString &message);

    DocumentSession &_session;
    QWidget *_parent;
    // The printer's output was opened (a file written over, from then on).
    bool _output_started = false;
    // The open preview's page images (owned by its dialog).
    PreviewPageCache *_preview_cache = nullptr;
    // The answer about the last page that could not be printed.
    bool _skip_page = false;
    // 1-based pages left out of the print.
    QList<int> _skipped_pages;
    bool _print_annotations = true;
};
