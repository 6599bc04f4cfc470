// The outline and the links, as the sidebar and the page view get them:
// load, read the outline through the document's navigation reader, walk
// all of it through the sidebar's outline model, read the links of the
// first pages and resolve every target the way following one does. The
// first byte picks the engine mode (full or basic); the rest is the file.
// Every entry and link is checked against the limits the engines promise.
#include "FuzzCheck.h"
#include "FuzzEngines.h"
#include "FuzzEvents.h"
#include "FuzzInput.h"

#include "core/PdfEngine.h"
#include "document/PDFDocument.h"
#include "navigation/LinkFollower.h"
#include "navigation/OutlineModel.h"
#include "session/DocumentNavigation.h"
#include "session/NavigationPlace.h"

#include <QApplication>
#include <QMutexLocker>

#include <cmath>
#include <cstdlib>

namespace {
namespace Limits = PdfNavigationLimits;

// Pages whose links are read: the page view asks for the pages in sight.
constexpr int LINK_PAGES = 4;
// Pages whose outline section is looked up, as the sidebar follows the page.
constexpr int SECTION_PAGES = 64;

bool finitePoint(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

// Where choosing the entry or clicking the link goes, as the sidebar and
// the link follower build it; invalid when it goes nowhere.
NavigationPlace placeOf(int page, const QPointF &position, bool has_position, int page_count)
{
    FUZZ_CHECK(page >= 0 && page <= page_count);
    if (has_position)
        FUZZ_CHECK(finitePoint(position) && position.x() >= 0 && position.y() >= 0);
    if (page <= 0)
        return {};
    return has_position ? NavigationPlace::at(page, position) : NavigationPlace::onPage(page);
}

struct OutlineTally
{
    int entries = 0;
    int depth = 0;
};

void checkEntries(const QList<PdfOutlineEntry> &entries, int depth, int page_count, OutlineTally *tally)
{
    FUZZ_CHECK(depth < Limits::MAX_OUTLINE_DEPTH || entries.isEmpty());
    tally->depth = std::max(tally->depth, depth + 1);
    for (const PdfOutlineEntry &entry : entries) {
        FUZZ_CHECK(++tally->entries <= Limits::MAX_OUTLINE_ENTRIES);
        // Cut short, the title ends with an ellipsis past the limit.
        FUZZ_CHECK(entry.title.size() <= Limits::MAX_TITLE_LENGTH + 1);
        const NavigationPlace place = placeOf(entry.page, entry.position, entry.has_position, page_count);
        FUZZ_CHECK(place.isValid() == entry.isEnabled());
        checkEntries(entry.children, depth + 1, page_count, tally);
    }
}

// Every row of the sidebar's model under `parent`, as the tree view reads
// it; returns the rows seen.
int walkModel(const OutlineModel &model, const QModelIndex &parent, int depth)
{
    FUZZ_CHECK(depth <= Limits::MAX_OUTLINE_DEPTH);
    const int rows = model.rowCount(parent);
    int seen = 0;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        FUZZ_CHECK(index.isValid() && model.parent(index) == parent);
        const PdfOutlineEntry *entry = model.entryAt(index);
        FUZZ_CHECK(entry != nullptr);
        FUZZ_CHECK(index.data(Qt::DisplayRole).toString() == entry->title);
        FUZZ_CHECK(!index.data(Qt::ToolTipRole).toString().isEmpty());
        index.data(Qt::ForegroundRole);
        FUZZ_CHECK(index.data(OutlineModel::PageRole).toInt() == entry->page);
        index.data(OutlineModel::PositionRole);
        index.data(OutlineModel::HasPositionRole);
        index.data(OutlineModel::OpenRole);
        const Qt::ItemFlags flags = model.flags(index);
        FUZZ_CHECK(flags.testFlag(Qt::ItemIsSelectable) == entry->isEnabled());
        seen += 1 + walkModel(model, index, depth + 1);
    }
    FUZZ_CHECK(!model.index(rows, 0, parent).isValid());
    return seen;
}

void checkOutline(const QList<PdfOutlineEntry> &outline, int page_count)
{
    OutlineTally tally;
    checkEntries(outline, 0, page_count, &tally);
    OutlineModel model;
    model.setOutline(outline);
    FUZZ_CHECK(walkModel(model, QModelIndex(), 0) == tally.entries);
    // The section of each page the reader turns to is at or before it.
    for (int page = 0; page <= std::min(page_count, SECTION_PAGES) + 1; ++page) {
        const QModelIndex section = model.sectionOf(page);
        if (!section.isValid())
            continue;
        const PdfOutlineEntry *entry = model.entryAt(section);
        FUZZ_CHECK(entry && entry->isEnabled() && entry->page <= page);
    }
}

void checkLinks(const PdfPageLinks &links, int page_count)
{
    FUZZ_CHECK(links.links.size() <= Limits::MAX_PAGE_LINKS);
    const QRectF page(QPointF(0, 0), links.page_size);
    for (const PdfLink &link : links.links) {
        // Only a box on the page is a link the pointer can meet.
        FUZZ_CHECK(!link.rect.isEmpty() && page.adjusted(-0.01, -0.01, 0.01, 0.01).contains(link.rect));
        FUZZ_CHECK(link.uri.size() <= Limits::MAX_URI_LENGTH);
        const QString tip = LinkFollower::describe(link);
        FUZZ_CHECK(!tip.isEmpty());
        if (!link.isInternal()) {
            FUZZ_CHECK(link.page == 0);
            // Only web and mail addresses may ever be opened.
            const QUrl url = LinkFollower::openableAddress(link.uri);
            if (url.isValid()) {
                const QString scheme = url.scheme().toLower();
                FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https")
                      || scheme == QLatin1String("mailto"));
            }
            continue;
        }
        placeOf(link.page, link.position, link.has_position, page_count);
    }
}

int enginePageCount(PDFDocument &document)
{
    QMutexLocker locker(&document.engineLock());
    PdfEngineDocument *engine_document = document.engineDocument();
    int count = 0;
    QString error;
    if (!engine_document || !engine_document->pageCount(&count, &error))
        return document.pageCount();
    return std::max(count, document.pageCount());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    FuzzEngines::load();
    FuzzInput::silenceConsoleLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return -1;
    settle_facilities(FuzzEngines::choose(data[0]));
    const QString path = FuzzInput::write(data + 1, size - 1);

    PDFDocument document;
    if (!FuzzInput::load(&document, path))
        return 0;
    const int page_count = enginePageCount(document);
    {
        DocumentNavigation navigation(&document);
        navigation.readOutline();
        runEventsUntil([&] { return navigation.outlineKnown(); });
        checkOutline(navigation.outline(), page_count);

        if (navigation.readsLinks()) {
            for (int page = 1; page <= std::min(document.pageCount(), LINK_PAGES); ++page) {
                std::shared_ptr<const PdfPageLinks> links;
                runEventsUntil([&] { return (links = navigation.links(page)) != nullptr; });
                checkLinks(*links, page_count);
            }
        }
    }
    document.close();
    return 0;
}
