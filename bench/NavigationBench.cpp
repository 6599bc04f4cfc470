/*
 * Times the sidebar in a real main window built by ReaderWindow, driven through the event loop.
 * NavigationBench::run first has the full engine settled, then writes two generated PDFs to a
 * temporary directory and hands them to timeOutline and timeThumbnails, which build a fresh window
 * for each run. Both load the file, poll with EventWait::until until the view or sidebar reports
 * what is wanted, and force a repaint before reading the clock, so the figures include painting.
 * The results are printed to stdout; a failed setup or thumbnail run goes to stderr and gives exit
 * code 1.
 */
#include "NavigationBench.h"

#include "BenchChild.h"
#include "EventWait.h"
#include "NavigationInputWriter.h"
#include "ProcessMemory.h"
#include "Statistics.h"
#include "document/PDFDocument.h"
#include "navigation/NavigationSidebar.h"
#include "navigation/OutlineModel.h"
#include "navigation/ReaderNavigation.h"
#include "navigation/ThumbnailModel.h"
#include "navigation/ThumbnailRenderer.h"
#include "session/DocumentSession.h"
#include "view/PDFView.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QListView>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <memory>

namespace {
constexpr int MANUAL_PAGES = 900;
constexpr int CHAPTERS = 100;
// Each chapter counts as an entry itself, so the total is 100 x (19 + 1) = 2,000; run() prints the
// same product.
constexpr int SECTIONS_PER_CHAPTER = 19; // 2,000 entries in all
constexpr int LONG_PAGES = 10000;
constexpr int LIST_JUMPS = 40;


// Works from nanoseconds to keep fractions of a millisecond: 2,500,000 ns gives 2.5.
double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// False when the file cannot be opened or when fewer bytes than given were accepted.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The main window's parts that matter here: the page view in the middle,
// the navigation with its sidebar on the left, on a 1600 x 1000 screen.
struct ReaderWindow
{
    // Members are built in this order and destroyed in reverse: settings needs the directory's
    // path, session needs document, and the window with its view must go before the session and
    // document they use.
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    PDFDocument document;
    DocumentSession session{document};
    QMainWindow window;
    // Owned by the window as its child, so it is never deleted here.
    PDFView *view = new PDFView(session, &window);
    // Stays null without the sidebar; sidebar() may then not be called.
    std::unique_ptr<ReaderNavigation> navigation;

    explicit ReaderWindow(bool with_sidebar)
    {
        window.setCentralWidget(view);
        view->setFitWidthOnLoad(true);
        view->setDocument(&document);
        if (with_sidebar)
            navigation = std::make_unique<ReaderNavigation>(&window, &document, view, &settings);
        window.resize(1500, 950);
        window.show();
        // The pending events of showing the window are handled first, so the sidebar is switched
        // on in a window that is already up, and before the caller loads a document.
        if (navigation) {
            QCoreApplication::processEvents();
            navigation->sidebarAction()->trigger();
        }
    }
    // The navigation holds pointers to the window, document, view and settings, so it is released
    // before any of them.
    ~ReaderWindow() { navigation.reset(); }
    NavigationSidebar *sidebar() const { return navigation->sidebar(); }
    // Both halves are needed: a pixmap may be there while a rendering is still under way, and
    // before loading nothing is rendering but there is no pixmap either.
    bool firstPageShown() const { return !view->currentPixmap().isNull() && !view->isRendering(); }
};

struct OutlineRun
{
    double first_page_ms = 0;
    // Remains -1 when the run had no sidebar or the outline did not arrive.
    double outline_after_first_page_ms = -1;
};

// The window is built before the clock starts, so only loading, rendering and painting are charged
// to the first page. On failure the fields not yet reached keep their defaults.
OutlineRun timeOutline(const QString &path, bool with_sidebar)
{
    OutlineRun run;
    ReaderWindow reader(with_sidebar);
    QElapsedTimer timer;
    timer.start();
    if (!reader.document.load(path) || !EventWait::until([&] { return reader.firstPageShown(); }))
        return run;
    // repaint() paints at once, where update() would only queue the painting and leave it out of
    // the time.
    reader.view->graphicsView()->viewport()->repaint();
    run.first_page_ms = elapsedMs(timer);
    if (!with_sidebar)
        return run;
    // A second clock starts once the first page is painted, so outline reading done before that
    // moment is not counted in this figure.
    QElapsedTimer after;
    after.start();
    if (!EventWait::until([&] { return !reader.sidebar()->outlineModel()->isEmpty(); }))
        return run;
    reader.sidebar()->outlineView()->viewport()->repaint();
    run.outline_after_first_page_ms = elapsedMs(after);
    return run;
}

// Every row the list shows has its image.
bool thumbnailsInSight(QListView *list)
{
    const QRect area = list->viewport()->rect();
    // Probes one pixel inside the top and bottom edges, halfway across, to find the first and last
    // visible rows. No row at the top means the list has nothing laid out there yet, which counts
    // as not ready and lets the caller go on polling.
    const QModelIndex first = list->indexAt(QPoint(area.width() / 2, 1));
    QModelIndex last = list->indexAt(QPoint(area.width() / 2, area.bottom() - 1));
    if (!first.isValid())
        return false;
    // Nothing at the bottom edge means the rows end above it, so the check runs to the last row of
    // the model.
    if (!last.isValid())
        last = list->model()->index(list->model()->rowCount() - 1, 0);
    for (int row = first.row(); row <= last.row(); ++row) {
        if (list->model()->index(row, 0).data(Qt::DecorationRole).value<QPixmap>().isNull())
            return false;
    }
    return true;
}

struct ThumbnailRun
{
    // One entry per jump, from the scroll request to the painted thumbnails.
    QList<double> in_sight_ms;
    long rss_kb = 0;
    qint64 cache_bytes = 0;
    qint64 kept_bytes = 0;
    int rows_in_sight = 0;
    bool ok = false;
};

// Opens the document with the thumbnail tab in front, then makes LIST_JUMPS random jumps. Any wait
// that fails returns early with ok still false.
ThumbnailRun timeThumbnails(const QString &path, quint32 seed)
{
    ThumbnailRun run;
    ReaderWindow reader(true);
    reader.sidebar()->tabs()->setCurrentIndex(NavigationSidebar::THUMBNAIL_TAB);
    if (!reader.document.load(path) || !EventWait::until([&] { return reader.firstPageShown(); }))
        return run;
    QListView *list = reader.sidebar()->thumbnailView();
    // The thumbnails at the start of the list are awaited outside the timing, so the first jump
    // does not pay for them.
    if (!EventWait::until([&] { return thumbnailsInSight(list); }))
        return run;
    // A fixed seed repeats the same sequence of jumps each time the benchmark is started.
    QRandomGenerator random(seed);
    for (int jump = 0; jump < LIST_JUMPS; ++jump) {
        // bounded(n) yields 0 to n - 1, which matches the list's zero-based rows: 0 to 9,999 for
        // 10,000 pages.
        const int row = random.bounded(reader.view->pageCount());
        QElapsedTimer timer;
        timer.start();
        list->scrollTo(list->model()->index(row, 0), QAbstractItemView::PositionAtTop);
        if (!EventWait::until([&] { return thumbnailsInSight(list); }))
            return run;
        list->viewport()->repaint();
        run.in_sight_ms.append(elapsedMs(timer));
    }
    // An estimate from the height of row 0, with one added for a row cut off at the edge: 800
    // pixels with rows of 180 give 4 + 1 = 5.
    run.rows_in_sight = list->viewport()->height() / list->sizeHintForRow(0) + 1;
    // Memory is read while the window is still alive, so it includes the page cache and the
    // thumbnails gathered over the jumps.
    run.rss_kb = ProcessMemory::residentKb();
    run.cache_bytes = reader.view->pageCache().bytesUsed();
    run.kept_bytes = reader.navigation->thumbnails()->keptBytes();
    run.ok = true;
    return run;
}
} // namespace

int NavigationBench::run(int runs)
{
    QString error;
    if (!BenchChild::settleFullEngine(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir dir;
    const QString manual = dir.filePath(QStringLiteral("manual-900.pdf"));
    const QString long_document = dir.filePath(QStringLiteral("pages-10000.pdf"));
    if (!writeFile(manual, NavigationInputWriter::outlinedDocument(MANUAL_PAGES, CHAPTERS, SECTIONS_PER_CHAPTER))
        || !writeFile(long_document, NavigationInputWriter::longDocument(LONG_PAGES))) {
        std::fprintf(stderr, "cannot write the inputs in %s\n", qPrintable(dir.path()));
        return 1;
    }

    QList<double> bare_first, first, outline;
    for (int i = 0; i < runs; ++i) {
        // The runs without and with the sidebar alternate, so a slow drift of the machine touches
        // both medians alike.
        bare_first.append(timeOutline(manual, false).first_page_ms);
        const OutlineRun run = timeOutline(manual, true);
        first.append(run.first_page_ms);
        outline.append(run.outline_after_first_page_ms);
    }
    std::printf("outline (900 pages, %d entries), median of %d runs:\n", CHAPTERS * (SECTIONS_PER_CHAPTER + 1), runs);
    std::printf("  first page painted, no sidebar:          %8.1f ms\n", medianOf(bare_first));
    std::printf("  first page painted, sidebar on:          %8.1f ms\n", medianOf(first));
    std::printf("  outline in the sidebar after first page: %8.1f ms (max %.1f)\n", medianOf(outline),
                maximumOf(outline));

    QList<double> in_sight;
    // Keeps the latest run only: the memory figures and the row count printed below come from it,
    // while the jump times of all runs are pooled, 3 runs giving 120 samples.
    ThumbnailRun last;
    for (int i = 0; i < runs; ++i) {
        last = timeThumbnails(long_document, 1000 + i);
        if (!last.ok) {
            std::fprintf(stderr, "thumbnails in sight never all arrived\n");
            return 1;
        }
        in_sight += last.in_sight_ms;
    }
    std::printf("thumbnails (%d pages), %d jumps in the list x %d runs, about %d rows in sight:\n", LONG_PAGES,
                LIST_JUMPS, runs, last.rows_in_sight);
    std::printf("  all thumbnails in sight painted:         %8.1f ms median (max %.1f)\n", medianOf(in_sight),
                maximumOf(in_sight));
    std::printf("  page cache %.1f MB of %.0f MB, thumbnails kept beside it %.2f MB, resident %.1f MB\n",
                last.cache_bytes / 1048576.0, PDFView::PAGE_CACHE_BYTES / 1048576.0, last.kept_bytes / 1048576.0,
                last.rss_kb / 1024.0);
    return 0;
}
