#pragma once

#include <QPixmap>
#include <QThreadPool>
#include <QWidget>

#include <memory>

class PDFDocument;
class PDFRenderWorker;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

// Shows the current page of the document model with a navigation and zoom bar.
class PDFView : public QWidget
{
    Q_OBJECT

public:
    explicit PDFView(QWidget *parent = nullptr);
    ~PDFView() override;

    void setDocument(PDFDocument *doc);
    bool setCurrentPage(int page);
    bool goToPage(int page);
    int currentPage() const { return _current_page; }
    int pageCount() const { return _total_pages; }
    void setZoomFactor(double factor);
    double zoomFactor() const { return _zoom_factor; }

    // The page image on screen (null when none) and the view that shows it.
    const QPixmap &currentPixmap() const { return _current_pixmap; }
    QGraphicsView *graphicsView() const { return graphics_view; }
    bool isRendering() const { return _is_rendering; }
    // How many render tasks the view has started so far.
    int renderRequestCount() const { return _render_request_count; }

public Q_SLOTS:
    void go_first_page();
    void go_prev_page();
    void go_next_page();
    void go_last_page();
    void zoom_in();
    void zoom_out();
    void fit_to_width();
    void fit_to_page();

Q_SIGNALS:
    void pageChanged(int page);
    void zoomChanged(double factor);
    void viewClosed();
    // A page image has just been put on screen (also a new raster of the same page).
    void pageImageShown(int page);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void on_document_loaded();
    void on_document_load_failed(const QString &error);
    void on_document_closed();
    void on_page_rendered(const QImage &image, int page_num);
    void on_page_input_changed(int value);
    void on_go_button_clicked();
    void on_zoom_slider_changed(int value);

private:
    // Implementation details are the view's own; fields named as in the
    // design so other code and tests can refer to them.
    void build_ui();
    void render_current_page();
    void show_loading_message();
    void show_error_message(const QString &text);
    void clear_scene_overlay();
    void clear_view();
    void update_display();
    void update_controls();
    void apply_display_scale();
    void preview_display_scale();
    void zoom_by_wheel(const QWheelEvent *event);
    void forward_wheel_to_graphics_view(QWheelEvent *event);
    void drop_current_worker();
    bool document_loaded() const;
    bool document_rasterises() const;
    QSizeF page_size_at_unit_zoom() const;
    QPointF viewport_centre_fraction() const;
    void centre_on_fraction(const QPointF &fraction);

    PDFDocument *_document = nullptr;
    int _current_page = 1;
    int _total_pages = 1;
    double _zoom_factor = 1.0;
    QPixmap _current_pixmap;
    int _last_rendered_page = 0;
    bool _is_rendering = false;
    std::shared_ptr<PDFRenderWorker> _current_worker;
    bool _scene_rect_set = false;
    // Results are accepted only from the task holding the current token;
    // superseded tasks may still deliver after their last cancellation check.
    quint64 _current_token = 0;
    quint64 _last_token = 0;
    int _render_request_count = 0;
    // Zoom at which the pending task's image, and the image on screen, are
    // shown pixel for pixel: the task's zoom for engine rasters, 1.0 for
    // placeholder pages, which have a fixed size.
    double _pending_image_zoom = 1.0;
    double _pixmap_zoom = 1.0;
    // Uniform scale currently applied to graphics_view on top of its reset.
    double _applied_scale = 1.0;
    bool _forwarding_wheel = false;

public:
    // Widgets are public so the main window's commands and the tests can
    // reach them, as the rest of the program does with its widgets.
    QThreadPool thread_pool;
    QGraphicsView *graphics_view = nullptr;
    QGraphicsScene *scene = nullptr;
    QGraphicsPixmapItem *pixmap_item = nullptr;
    QWidget *control_panel = nullptr;
    QLabel *page_info_label = nullptr;
    QPushButton *first_btn = nullptr;
    QPushButton *prev_btn = nullptr;
    QSpinBox *page_input = nullptr;
    QPushButton *go_btn = nullptr;
    QPushButton *next_btn = nullptr;
    QPushButton *last_btn = nullptr;
    QPushButton *zoom_out_btn = nullptr;
    QSlider *zoom_slider = nullptr;
    QPushButton *zoom_in_btn = nullptr;
    QLabel *zoom_label = nullptr;
    QPushButton *fit_width_btn = nullptr;
    QPushButton *fit_page_btn = nullptr;
};
