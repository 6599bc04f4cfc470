// Page text as search and selection get it: load, read the first pages'
// text with character boxes through the text search engine (on its own
// handle and threads, as in the window), search for a word of the first
// page, and take a selection's text and rectangles the way the page view's
// text overlay does. The first byte picks the engine mode (full or basic),
// the second the search options and the selection; the rest is the file.
#include "FuzzCheck.h"
#include "FuzzEngines.h"
#include "FuzzEvents.h"
#include "FuzzInput.h"

#include "core/PdfEngine.h"
#include "document/PDFDocument.h"
#include "document/TextMatcher.h"
#include "document/TextSearchEngine.h"
#include "view/PageTextOverlay.h"
#include "view/SelectionText.h"


#include <cmath>
#include <cstdlib>
#include <optional>

namespace {
// Pages read and searched: the search visits no more than these.
constexpr int TEXT_PAGES = 3;
// Longest word taken from the page as the query.
constexpr int QUERY_LENGTH = 24;
// Cache budgets small enough for a few small pages to go over them.
constexpr qint64 SMALL_TEXT_BUDGET = 2048;
constexpr qint64 SMALL_LAYOUT_BUDGET = 4096;

bool finiteBox(const PdfTextBox &box)
{
    return std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.right)
           && std::isfinite(box.bottom);
}

void checkRects(const QList<QRectF> &rects)
{
    for (const QRectF &rect : rects)
        FUZZ_CHECK(std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
              && std::isfinite(rect.height()));
}

void checkLayout(const PdfPageText &layout)
{
    // One box for every UTF-16 unit; the overlay indexes boxes by unit.
    FUZZ_CHECK(layout.boxes.size() == layout.text.size());
    for (const PdfTextBox &box : layout.boxes)
        FUZZ_CHECK(finiteBox(box));
}

// The first run of letters or digits, as a reader would type it.
QString wordOf(const QString &text)
{
    QString word;
    for (QChar c : text) {
        if (c.isLetterOrNumber()) {
            word.append(c);
            if (word.size() >= QUERY_LENGTH)
                break;
        } else if (!word.isEmpty()) {
            break;
        }
    }
    if (!word.isEmpty() && word.back().isHighSurrogate())
        word.chop(1);
    return word.isEmpty() ? QStringLiteral("fi") : word;
}

// A selection from one character to another, as a drag makes it.
void selectOn(const PdfPageText &layout, uint8_t selector)
{
    const int size = int(layout.text.size());
    if (size == 0)
        return;
    const int anchor = (selector * 7) % size;
    const int cursor = size - 1 - (selector % size);
    const int start = std::min(anchor, cursor);
    const QString text = SelectionText::ofPage(layout, start, std::max(anchor, cursor));
    // Joined words lose their hyphen; a paragraph's end adds one empty line.
    FUZZ_CHECK(text.size() <= 2 * size);
    FUZZ_CHECK(SelectionText::joinPages({text, text}).size() <= 4 * size + 2);
    checkRects(PageTextOverlay::characterRects(layout, start, std::max(anchor, cursor) - start + 1));
    checkRects(PageTextOverlay::characterRects(layout, 0, size));
}

void checkHits(const QList<TextHit> &hits, const PdfPageText *layout)
{
    for (const TextHit &hit : hits) {
        FUZZ_CHECK(hit.start >= 0 && hit.length > 0);
        if (!layout)
            continue;
        FUZZ_CHECK(hit.start + hit.length <= layout->text.size());
        checkRects(PageTextOverlay::characterRects(*layout, hit.start, hit.length));
    }
}

TextSearchRequest requestFor(const QString &query, uint8_t options)
{
    TextSearchRequest request;
    request.query = query;
    request.options.case_sensitive = options & 1;
    request.options.whole_word = options & 2;
    request.backward = options & 4;
    request.from_hit = (options & 8) ? 0 : -1;
    request.from_page = 1 + ((options >> 4) & 7) % TEXT_PAGES;
    return request;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzEngines::startOffscreen(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return -1;
    settle_facilities(FuzzEngines::choose(data[0]));
    const uint8_t options = data[1];
    const QString path = FuzzInput::write(data + 2, size - 2);

    PDFDocument document;
    if (!FuzzInput::load(&document, path))
        return 0;
    const int pages = std::min(document.pageCount(), TEXT_PAGES);
    {
        TextSearchEngine search;
        // The engine the window's search follows the document with.
        PdfEngine *engine = facilities().full_engine ? facilities().full_engine : facilities().basic_engine;
        const bool small_cache = options & 0x80;
        if (small_cache)
            search.setCacheBudget(SMALL_TEXT_BUDGET, SMALL_LAYOUT_BUDGET);
        search.setDocument(document.source(), pages, engine);
        qint64 largest_page = 0;

        std::optional<std::shared_ptr<const PdfPageText>> page_text;
        QObject::connect(&search, &TextSearchEngine::pageTextReady, &search,
                         [&](int, const std::shared_ptr<const PdfPageText> &layout) { page_text = layout; });
        QString first_text;
        for (int page = 1; page <= pages; ++page) {
            page_text.reset();
            search.requestPageText(page);
            runEventsUntil([&] { return page_text.has_value(); });
            if (!*page_text)
                continue;
            checkLayout(**page_text);
            largest_page = std::max(largest_page, (*page_text)->byteSize());
            selectOn(**page_text, options);
            if (page == 1)
                first_text = (*page_text)->text;
        }

        std::optional<TextSearchResult> result;
        QObject::connect(&search, &TextSearchEngine::searchFinished, &search,
                         [&](const TextSearchResult &found) { result = found; });
        const TextSearchRequest request = requestFor(wordOf(first_text), options);
        search.find(request);
        runEventsUntil([&] { return result.has_value(); });
        if (result->outcome == TextSearchResult::Outcome::Found) {
            FUZZ_CHECK(result->page >= 1 && result->page <= pages);
            FUZZ_CHECK(result->hit_index >= 0 && result->hit_index < result->page_hits.size());
            if (result->layout)
                checkLayout(*result->layout);
            checkHits(result->page_hits, result->layout.get());
        }
        // The cache keeps to its budgets, but for the page it took last.
        if (small_cache)
            FUZZ_CHECK(search.cacheBytes() <= SMALL_TEXT_BUDGET + SMALL_LAYOUT_BUDGET + 2 * largest_page + 1024);
        // The matcher alone, on the same text, finds what the search saw.
        const TextMatcher matcher(request.query, request.options);
        checkHits(matcher.findAll(first_text), nullptr);
    }
    document.close();
    return 0;
}
