// Opening and closing documents: the central area, the document state and
// the commands, handlers and events that keep it in step with the model.

#include "TarvikPDFReader.h"

#include "DocumentTab.h"

#include "app/FirstFrameHold.h"
#include "app/StartPage.h"
#include "core/AppConstants.h"
#include "core/Facilities.h"
#include "core/Logger.h"
#include "document/EarlyPreparation.h"
#include "document/PDFAnalyzer.h"
#include "document/PDFDocument.h"
#include "document/PreparedDocument.h"
#include "navigation/NamedDestinationOpener.h"
#include "navigation/PlaceNavigator.h"
#include "navigation/ReaderNavigation.h"
#include "session/DocumentSession.h"
#include "ui/DropForwarder.h"
#include "ui/UiPrompts.h"
#include "view/FitModeKeeper.h"
#include "view/PageControlBar.h"
#include "view/PDFView.h"
#include "view/SteadyLabel.h"
#include "workflow/DocumentPath.h"
#include "workflow/DocumentReloader.h"
#include "workflow/DocumentTabs.h"
#include "workflow/ReaderPreferences.h"
#include "workflow/DocumentTitle.h"
#include "workflow/FileSizeText.h"
#include "workflow/FullScreenMode.h"
#include "workflow/PageSpreadCommands.h"
#include "workflow/PlaceMemory.h"
#include "workflow/UnsavedChangesGuard.h"
#include "workflow/WelcomeLabel.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QSettings>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <exception>

namespace {
constexpr int FIT_AFTER_OPEN_DELAY_MS = 100;

QString failureMessage(const std::exception &failure) { return QString::fromLocal8Bit(failure.what()); }

// Name of the engine in force, as the status line after an open gives it.
QString openedEngineName()
{
    if (FULL_ENGINE_AVAILABLE())
        return FULL_ENGINE_LABEL;
    if (BASIC_ENGINE_AVAILABLE())
        return BASIC_ENGINE_LABEL;
    return QStringLiteral("virtual mode");
}

// A URL that is not a local file has an empty path and never is one.
bool isPdfPath(const QString &local_path) { return !local_path.isEmpty() && PDFAnalyzer::mayBePdf(local_path); }

// Offered before the load, the page rendered while the window was built is
// in the view's cache when the view asks for it: no render task starts, and
// none is left running beside the first paint.
void offerFirstPage(PDFView &view, const QString &file_path, const EarlyPreparation::FirstPage &first_page)
{
    if (first_page.image.isNull())
        return;
    const PageRasterKey key{1, first_page.zoom, first_page.device_pixel_ratio, true, first_page.colours};
    view.offerFirstPage(file_path, key, RenderScheduler::toPixmap(first_page.image, key));
}
} // namespace

void TarvikPDFReader::create_central_widget()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);
    document_tabs = new DocumentTabs(central);
    layout->addWidget(document_tabs);

    welcome_label = new WelcomeLabel(central);
    welcome_label->setTextFormat(Qt::RichText);
    welcome_label->setAlignment(Qt::AlignCenter);
    welcome_label->setCursor(Qt::ArrowCursor);
    update_welcome_display();
    // The welcome text is taller than a default-sized window: let it scroll
    // rather than cut off its lower part.
    welcome_page = new QScrollArea(central);
    welcome_page->setFrameShape(QFrame::NoFrame);
    welcome_page->setWidgetResizable(true);
    welcome_page->setWidget(welcome_label);

    view_stack = new QStackedWidget(central);
    view_stack->addWidget(welcome_page);
    view_stack->setCurrentWidget(welcome_page);
    layout->addWidget(view_stack, 1);
}

void TarvikPDFReader::create_pdf_view()
{
    pdf_document = new PDFDocument(this);
    session = new DocumentSession(*pdf_document, this);
    pdf_view = new PDFView(*session, this);
    // The first page of a file appears once, already fitted to the width;
    // the fit scheduled after an open then finds nothing to change.
    pdf_view->setFitWidthOnLoad(true);
    pdf_view->setDocument(pdf_document);
    view_stack->addWidget(pdf_view);
    // What a tab behind the front one says is not about the page on screen.
    DocumentSession *own = session;
    const auto in_front = [this, own] { return session == own; };
    const auto status = [this, in_front](const QString &text) {
        if (in_front())
            status_label->setText(text);
    };
    connect(session, &DocumentSession::currentPageChanged, this, [this, in_front](int page) {
        if (in_front())
            on_page_changed(page);
    });
    connect(session, &DocumentSession::pageLabelsChanged, this, [this, in_front] {
        if (!in_front() || !is_pdf_loaded)
            return;
        hold_page_info_size();
        if (!page_info_label->text().isEmpty())
            on_page_changed(session->currentPage());
    });
    connect(session, &DocumentSession::zoomChanged, this, [this, in_front](double factor) {
        if (in_front())
            on_zoom_changed(factor);
    });
    connect(session, &DocumentSession::statusMessage, this, status);
    connect(session, &DocumentSession::busyStarted, this, &TarvikPDFReader::show_loading);
    connect(session, &DocumentSession::busyEnded, this, &TarvikPDFReader::hide_loading);
    connect(pdf_view, &PDFView::viewClosed, this, [this, in_front] {
        if (in_front())
            on_view_closed();
    });
    connect(pdf_view, &PDFView::fitModeChanged, this, [this, in_front] {
        if (in_front())
            on_zoom_changed(session->zoomFactor());
    });
    connect(pdf_view, &PDFView::handToolChanged, this, [this, in_front](bool on) {
        if (in_front())
            (on ? hand_tool_action : selection_tool_action)->setChecked(true);
    });
    // Files dropped on the page itself are opened like those dropped on the frame.
    new DropForwarder(pdf_view->graphicsView()->viewport(), this);
    connect(pdf_view, &PDFView::notice, this, status);
    document_reloader = new DocumentReloader(*session, this, this);
    connect(document_reloader, &DocumentReloader::reloaded, this, [this, in_front] {
        if (in_front())
            on_document_reloaded();
    });
    connect(document_reloader, &DocumentReloader::statusMessage, this, status);

    if (document_tabs->count() > 1)
        return;
    if (FULL_ENGINE_AVAILABLE())
        Logger::info(QStringLiteral("Using %1 PDF rendering engine").arg(FULL_ENGINE_LABEL));
    else if (BASIC_ENGINE_AVAILABLE())
        Logger::info(QStringLiteral("Using %1 PDF processing engine (basic mode)").arg(BASIC_ENGINE_LABEL));
    else
        Logger::warning(QStringLiteral("Using virtual PDF mode"));
}

void TarvikPDFReader::show_pdf_engine_status()
{
    if (FULL_ENGINE_AVAILABLE())
        status_label->setText(QStringLiteral("PDF rendering engine: %1 loaded").arg(FULL_ENGINE_LABEL));
    else if (BASIC_ENGINE_AVAILABLE())
        status_label->setText(QStringLiteral("PDF processing engine: %1 loaded (basic mode)").arg(BASIC_ENGINE_LABEL));
    else
        status_label->setText(QStringLiteral("Warning: No PDF engine, using virtual mode"));
}

void TarvikPDFReader::update_file_info()
{
    if (current_file.isEmpty()) {
        file_info_label->clear();
        return;
    }
    const QString name = DocumentPath::fileName(current_file);
    const QString engine = FULL_ENGINE_AVAILABLE() ? FULL_ENGINE_LABEL : QStringLiteral("Basic mode");
    const QFileInfo info(current_file);
    if (!info.exists()) {
        file_info_label->setText(QStringLiteral("%1 | %2").arg(name, engine));
        return;
    }
    file_info_label->setText(QStringLiteral("%1 | %2 | %3 pages | %4")
                                 .arg(name, FileSizeText::format(info.size()))
                                 .arg(total_pages)
                                 .arg(engine));
}

void TarvikPDFReader::open_file(const QString &file_path)
{
    QString path = file_path;
    try {
        if (path.isEmpty()) {
            const QString start_dir = settings->value(QStringLiteral("last_open_dir"), QString()).toString();
            path = UiPrompts::getOpenFileName(this, QStringLiteral("Open PDF File"), start_dir,
                                              QStringLiteral("PDF Files (*.pdf);;All Files (*.*)"));
        }
        if (path.isEmpty())
            return;
        settings->setValue(QStringLiteral("last_open_dir"), QFileInfo(path).absolutePath());
    } catch (const std::exception &failure) {
        UiPrompts::critical(this, QStringLiteral("Error"),
                            QStringLiteral("Unable to open file:\n%1\n\nError: %2").arg(path, failureMessage(failure)));
        return;
    }
    load_pdf_file(path);
}

void TarvikPDFReader::load_pdf_file(const QString &file_path)
{
    // A file open in another tab is shown there rather than read again;
    // the one on screen is read again (a new version of it).
    DocumentTab *open = tab_showing(file_path);
    if (open && open != current_tab) {
        show_tab(open);
        add_to_recent_files(file_path);
        return;
    }
    if (open) {
        load_in_current_tab(file_path);
        return;
    }
    if (is_pdf_loaded && ReaderPreferences::load(*settings).open_in_new_tabs) {
        open_in_new_tab(file_path, -1, std::nullopt);
        return;
    }
    load_in_current_tab(file_path);
}

void TarvikPDFReader::load_in_current_tab(const QString &file_path)
{
    if (!unsaved_guard->mayLeave())
        return;
    try {
        Logger::info(QStringLiteral("Loading PDF file: %1").arg(file_path));
        show_loading(QStringLiteral("Opening %1...").arg(DocumentPath::fileName(file_path)));
    } catch (const std::exception &failure) {
        UiPrompts::critical(this, QStringLiteral("Error"),
                            QStringLiteral("Unable to open file:\n%1\n\nError: %2").arg(file_path, failureMessage(failure)));
        return;
    }

    try {
        const QFileInfo info(file_path);
        if (!info.exists()) {
            hide_loading();
            UiPrompts::warning(this, QStringLiteral("Open Failed"), QStringLiteral("File does not exist"));
            return;
        }
        if (info.isFile() && info.size() == 0) {
            hide_loading();
            UiPrompts::warning(this, QStringLiteral("Open Failed"), QStringLiteral("File is empty"));
            return;
        }

        // The document on screen stays until the new one is ready to be shown.
        const QString path = DocumentPath::normalised(file_path);
        const auto ask_password = [this](const QString &file_name, const std::function<bool(const QString &)> &attempt) {
            return UiPrompts::askPassword(this, file_name, attempt);
        };
        EarlyPreparation::FirstPage first_page;
        std::shared_ptr<PreparedDocument> prepared =
            early_preparation ? early_preparation->take(path, &first_page) : nullptr;
        if (prepared)
            offerFirstPage(*pdf_view, prepared->filePath(), first_page);
        else
            pdf_view->withdrawFirstPageOffer(); // a preview of a version that changed since
        bool loaded = false;
        {
            // The offer lasts for this load only, however it ends.
            const auto withdraw_offer = qScopeGuard([this] { pdf_view->withdrawFirstPageOffer(); });
            const QScopedValueRollback<bool> opening(opening_file, true);
            loaded = pdf_document->load(path, ask_password, prepared);
        }
        if (!loaded) {
            hide_loading();
            if (pdf_document->loadCancelled()) {
                status_label->setText(QStringLiteral("Opening %1 cancelled").arg(DocumentPath::fileName(path)));
                return;
            }
            UiPrompts::warning(this, QStringLiteral("Open Failed"),
                               QStringLiteral("Unable to open PDF file: %1").arg(pdf_document->errorString()));
            return;
        }

        current_file = path;
        total_pages = pdf_document->pageCount();
        hold_page_info_size();
        is_pdf_loaded = true;
        // Shown again, the view asks for its first page now.
        view_stack->setCurrentWidget(pdf_view);
        update_file_info();
        add_to_recent_files(path);
        document_tabs->setPath(document_tabs->indexOf(current_tab), path);
        const QString name = DocumentPath::fileName(path);
        update_window_title();
        close_action->setEnabled(true);
        close_btn->setEnabled(true);
        // As the file asks, unless its remembered place says otherwise.
        page_spreads->followFile(pdf_document->pageLayout());
        const bool restored_zoom = restore_page_position() && place_memory->restoredZoom();
        Logger::info(QStringLiteral("PDF loaded successfully: %1 pages").arg(total_pages));
        // The fit is for the page as it opened: a zoom the reader chose in
        // the meantime stays, however soon the first page arrived.
        const double opened_zoom = pdf_view->zoomFactor();
        // A page that opened fitted to the width is not fitted and drawn
        // again, nor is a zoom brought back from the last reading.
        if (!restored_zoom) {
            QTimer::singleShot(FIT_AFTER_OPEN_DELAY_MS, this, [this, opened_zoom] {
                if (pdf_view->zoomFactor() == opened_zoom && pdf_view->fitInForce() != PDFView::Fit::Width)
                    fit_to_width();
            });
        }
        hide_loading();
        status_label->setText(QStringLiteral("Opened %1, %2 pages, using %3 engine")
                                  .arg(name)
                                  .arg(total_pages)
                                  .arg(openedEngineName()));
    } catch (const std::exception &failure) {
        const QString message = failureMessage(failure);
        if (!is_pdf_loaded)
            view_stack->setCurrentWidget(welcome_page);
        hide_loading();
        Logger::error(QStringLiteral("Error loading PDF file: %1").arg(message));
        UiPrompts::critical(
            this, QStringLiteral("Error"),
            QStringLiteral("Error loading PDF file:\n%1\n\nPlease check file path and permissions.").arg(message));
    }
}

void TarvikPDFReader::close_current_file()
{
    if (!is_pdf_loaded || current_file.isEmpty())
        return;
    // Unsaved changes ask their own question, which decides the close.
    if (session->changes().hasUnsavedChanges()) {
        if (!unsaved_guard->mayLeave())
            return;
    } else if (!confirm_close()) {
        return;
    }
    close_open_file();
}

bool TarvikPDFReader::confirm_close()
{
    const QString question = QStringLiteral("Are you sure you want to close the current file?\n\n%1")
                                 .arg(DocumentPath::fileName(current_file));
    return UiPrompts::question(this, QStringLiteral("Close File"), question, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No)
           == QMessageBox::Yes;
}

void TarvikPDFReader::close_open_file()
{
    remember_closed_tab();
    if (document_tabs->count() > 1) {
        remove_front_tab();
        status_label->setText(QStringLiteral("Closed current file"));
        return;
    }
    show_loading(QStringLiteral("Closing file..."));
    try {
        pdf_document->close();
        on_view_closed();
        Logger::info(QStringLiteral("PDF file closed"));
        update_welcome_display();
        QApplication::processEvents();
    } catch (const std::exception &failure) {
        const QString message = failureMessage(failure);
        Logger::error(QStringLiteral("Error closing file: %1").arg(message));
        hide_loading();
        UiPrompts::critical(this, QStringLiteral("Error"), QStringLiteral("Error closing file:\n%1").arg(message));
        return;
    }
    hide_loading();
}

void TarvikPDFReader::on_document_reloaded()
{
    total_pages = pdf_document->pageCount();
    hold_page_info_size();
    on_page_changed(session->currentPage());
    update_file_info();
    update_window_title();
}

void TarvikPDFReader::on_view_closed()
{
    // A new version of the same file takes the old one's place: the window
    // keeps its document state.
    if (pdf_document->isReloading())
        return;
    current_file.clear();
    total_pages = 0;
    is_pdf_loaded = false;
    // The new document's page area follows within the same open: putting
    // the welcome page up in between would only cost time.
    if (!opening_file)
        view_stack->setCurrentWidget(welcome_page);
    update_file_info();
    page_info_label->clear();
    SteadyLabel::release(page_info_label);
    zoom_label->setText(QStringLiteral("100%"));
    setWindowTitle(app_title());
    close_action->setEnabled(false);
    close_btn->setEnabled(false);
    document_tabs->setPath(document_tabs->indexOf(current_tab), QString());
    status_label->setText(QStringLiteral("Closed current file"));
}

// Room for the widest text the page status shows in this document.
void TarvikPDFReader::hold_page_info_size()
{
    if (session->pageLabels().hasLabels())
        SteadyLabel::holdSizeFor(page_info_label, QStringLiteral("%1 (%2 of %2)")
                                                      .arg(pdf_view->page_input->widestText())
                                                      .arg(total_pages));
    else
        SteadyLabel::holdSizeFor(page_info_label, QStringLiteral("Page %1/%1").arg(total_pages));
}

void TarvikPDFReader::on_page_changed(int page)
{
    const QString labelled = PageControlBar::labelledPageText(session->pageLabels(), page, total_pages);
    page_info_label->setText(labelled.isEmpty() ? QStringLiteral("Page %1/%2").arg(page).arg(total_pages) : labelled);
    if (page_status.isEmpty() || page == page_status_page)
        return;
    if (status_label->text() == page_status)
        status_label->setText(QStringLiteral("Ready"));
    page_status.clear();
}

void TarvikPDFReader::show_page_status(const QString &text)
{
    status_label->setText(text);
    page_status = text;
    page_status_page = session->currentPage();
}

void TarvikPDFReader::hold_status_to_page(const QString &before)
{
    if (status_label->text() != before)
        show_page_status(status_label->text());
}

void TarvikPDFReader::on_zoom_changed(double factor)
{
    zoom_label->setText(FitModeKeeper::statusText(pdf_view->fitMode(), factor));
}

void TarvikPDFReader::zoom_in()
{
    if (is_pdf_loaded)
        pdf_view->zoom_in();
}

void TarvikPDFReader::zoom_out()
{
    if (is_pdf_loaded)
        pdf_view->zoom_out();
}

void TarvikPDFReader::fit_to_width()
{
    if (is_pdf_loaded)
        pdf_view->fit_to_width();
}

void TarvikPDFReader::fit_to_page()
{
    if (is_pdf_loaded)
        pdf_view->fit_to_page();
}

void TarvikPDFReader::use_hand_tool()
{
    pdf_view->setHandTool(true);
}

void TarvikPDFReader::use_selection_tool()
{
    pdf_view->setHandTool(false);
}

void TarvikPDFReader::go_to_page()
{
    if (is_pdf_loaded)
        pdf_view->focusPageNumber();
}

// Keys the focused widget left alone. The page keys mean what they mean on
// the page, wherever the focus is: a screen at a time, turning at a page's
// edge (a page that fits turns at once).
void TarvikPDFReader::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
        if (is_pdf_loaded && !pdf_view->handlePageKey(event))
            pdf_view->go_prev_page();
        break;
    case Qt::Key_PageDown:
        if (is_pdf_loaded && !pdf_view->handlePageKey(event))
            pdf_view->go_next_page();
        break;
    case Qt::Key_Space:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_J:
    case Qt::Key_K:
        if (!is_pdf_loaded || !pdf_view->handlePageKey(event)) {
            QMainWindow::keyPressEvent(event);
            return;
        }
        break;
    case Qt::Key_Home:
        if (is_pdf_loaded)
            navigation->navigator()->jumpToPage(1);
        break;
    case Qt::Key_End:
        if (is_pdf_loaded)
            navigation->navigator()->jumpToPage(pdf_view->pageCount());
        break;
    case Qt::Key_Escape:
        full_screen->setOn(false);
        use_selection_tool();
        break;
    case Qt::Key_H:
    case Qt::Key_S:
        if (event->modifiers() != Qt::NoModifier) {
            QMainWindow::keyPressEvent(event);
            return;
        }
        (event->key() == Qt::Key_H ? hand_tool_action : selection_tool_action)->trigger();
        break;
    default:
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TarvikPDFReader::wheelEvent(QWheelEvent *event)
{
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QMainWindow::wheelEvent(event);
        return;
    }
    if (event->angleDelta().y() > 0)
        zoom_in();
    else
        zoom_out();
    event->accept();
}

void TarvikPDFReader::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data && data->hasUrls()) {
        for (const QUrl &url : data->urls()) {
            if (isPdfPath(url.toLocalFile())) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    event->ignore();
}

void TarvikPDFReader::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasUrls())
        return;
    QStringList dropped;
    for (const QUrl &url : data->urls()) {
        if (const QString path = url.toLocalFile(); isPdfPath(path))
            dropped << path;
    }
    if (dropped.isEmpty())
        return;
    event->acceptProposedAction();
    open_file(dropped.takeFirst());
    // The others in tabs behind it, when files open in tabs.
    if (is_pdf_loaded && ReaderPreferences::load(*settings).open_in_new_tabs)
        open_files_when_shown(dropped);
}

void TarvikPDFReader::first_frame_coming()
{
    if (start_up_open_pending) {
        first_frame_hold->hold(first_frame_hold_ms);
        return;
    }
    preview_early_first_page();
}

// The open that follows finds the same image in the cache, so the page
// stays put.
void TarvikPDFReader::preview_early_first_page()
{
    if (!early_preparation || is_pdf_loaded || view_stack->currentWidget() != pdf_view)
        return;
    const EarlyPreparation::FirstPage first_page = early_preparation->renderedFirstPage();
    if (first_page.image.isNull())
        return;
    offerFirstPage(*pdf_view, early_preparation->filePath(), first_page);
    pdf_view->previewOfferedFirstPage(first_page.page_count);
}

void TarvikPDFReader::start_on_page_area_for(const QString &file_path)
{
    // Asked before the window is shown, it opens on the page area rather
    // than on a welcome page about to be replaced (a missing file is told
    // over the welcome page).
    if (!isVisible() && QFileInfo(file_path).isFile())
        view_stack->setCurrentWidget(pdf_view);
}

void TarvikPDFReader::open_file_when_shown(const QString &file_path, std::optional<int> page,
                                           std::optional<QString> destination)
{
    if (file_path.isEmpty())
        return;
    // Resolve now: the working directory is the one the program started in.
    const QString path = QFileInfo(file_path).absoluteFilePath();
    start_on_page_area_for(path);
    start_up_open_pending = true;
    QTimer::singleShot(0, this, [this, path, page, destination] {
        open_file(path);
        start_up_open_pending = false;
        if (!is_pdf_loaded) {
            view_stack->setCurrentWidget(welcome_page);
        } else if (page) {
            const StartPage start(*page, total_pages);
            pdf_view->setCurrentPage(start.page());
            if (!start.notice().isEmpty())
                status_label->setText(start.notice());
        }
        if (is_pdf_loaded && destination)
            connect(NamedDestinationOpener::start(*session, navigation->navigator(), *destination, this),
                    &NamedDestinationOpener::statusMessage, status_label, &QLabel::setText);
        first_frame_hold->release();
    });
}
