/*
 * Answers questions about an open document through poppler's C++ API: its text, with or without a
 * box per character, page sizes, metadata and outline. Page calls go through openPage, which turns
 * down a locked document or an index out of range before poppler creates the page, and hands
 * ownership of the page to the caller. A protected document therefore has to pass unlock before
 * its contents can be read. When a reading call fails it returns false with a message in the error
 * string, and rendering is answered that way too.
 */
#include "PopplerDocument.h"

#include "PopplerEngine.h"

#include <poppler-document.h>
#include <poppler-page.h>
#include <poppler-toc.h>

#include <algorithm>

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString toQString(const poppler::ustring &text)
{
    const poppler::byte_array utf8 = text.to_utf8();
    // The size is passed along because a byte array carries no terminating zero.
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

PdfTextBox toBox(const poppler::rectf &rect)
{
    return PdfTextBox{float(rect.left()), float(rect.top()), float(rect.right()),
                      float(rect.bottom())};
}

// Whether `next` starts a new line after a word whose box is `previous`:
// the two no longer overlap vertically by half of the smaller height.
bool startsNewLine(const poppler::rectf &previous, const poppler::rectf &next)
{
    // Negative when there is a gap between the two. Boxes spanning 100 to 110 and 104 to 116
    // overlap by 6, above half of 10, so the line goes on; with 108 to 118 the overlap is 2 and a
    // new line starts.
    const double overlap = std::min(previous.bottom(), next.bottom())
                           - std::max(previous.top(), next.top());
    return overlap < 0.5 * std::min(previous.height(), next.height());
}

// Adds one box for each UTF-16 unit, so that text and boxes keep equal lengths and share an index.
void appendWord(PdfPageText *layout, const poppler::text_box &word)
{
    const poppler::ustring text = word.text();
    for (size_t i = 0; i < text.size(); ++i) {
        layout->text.append(QChar(char16_t(text[i])));
        poppler::rectf box = word.char_bbox(i);
        // A character without an area of its own takes the box of its whole word.
        if (box.width() <= 0 || box.height() <= 0)
            box = word.bbox();
        layout->boxes.append(toBox(box));
    }
}

// The budget is shared by the whole recursion and is charged for an entry before its children are
// read. When it runs out, the entries gathered so far are kept; children at the depth limit are
// left out.
QList<PdfOutlineEntry> convertToc(const poppler::toc_item *item, int depth, int *budget)
{
    QList<PdfOutlineEntry> entries;
    if (depth >= PdfNavigationLimits::MAX_OUTLINE_DEPTH)
        return entries;
    for (const poppler::toc_item *child : item->children()) {
        if (!child || *budget <= 0)
            break;
        --*budget;
        PdfOutlineEntry entry;
        // The raw title is cut before cleaning, which bounds the work spent on a huge one.
        entry.title = PdfNavigationLimits::cleanTitle(
            toQString(child->title()).left(PdfNavigationLimits::MAX_RAW_TITLE_LENGTH));
        entry.is_open = child->is_open();
        entry.children = convertToc(child, depth + 1, budget);
        entries.append(std::move(entry));
    }
    return entries;
}

} // namespace

PopplerDocument::PopplerDocument(std::unique_ptr<poppler::document> document,
                                 const QByteArray &contents)
    : _contents(contents)
    , _document(std::move(document))
{
}

bool PopplerDocument::isLocked() const
{
    return _document->is_locked();
}

bool PopplerDocument::unlock(const QString &password)
{
    if (!_document->is_locked())
        return true;
    // The same UTF-8 bytes are offered as owner and as user password, so either one opens the
    // document.
    const std::string utf8 = password.toStdString();
    // poppler answers whether the document is still locked.
    return !_document->unlock(utf8, utf8);
}

bool PopplerDocument::isEncrypted() const
{
    return _document->is_locked() || _document->is_encrypted();
}

// Returns true when the document is refused, the reverse of fail, so callers stop on true.
bool PopplerDocument::refuseLocked(QString *error) const
{
    if (!_document->is_locked())
        return false;
    fail(error, QStringLiteral("The document is password protected"));
    return true;
}

PopplerDocument::~PopplerDocument() = default;

bool PopplerDocument::pageCount(int *count, QString *error)
{
    if (refuseLocked(error))
        return false;
    // A negative count from poppler is reported as an empty document.
    const int pages = _document->pages();
    *count = pages < 0 ? 0 : pages;
    return true;
}

bool PopplerDocument::metadata(QVariantMap *map, QString *error)
{
    if (refuseLocked(error))
        return false;
    QVariantMap result;
    for (const std::string &key : _document->info_keys())
        result.insert(QString::fromStdString(key), toQString(_document->info_key(key)));
    *map = result;
    return true;
}

std::unique_ptr<poppler::page> PopplerDocument::openPage(int pageIndex, QString *error)
{
    if (refuseLocked(error))
        return nullptr;
    if (pageIndex < 0 || pageIndex >= _document->pages()) {
        // Messages count pages from 1: index 5 of a 5-page document reads "Page 6". The sum is
        // made in 64 bits because the largest int plus 1 would overflow.
        fail(error, QStringLiteral("Page %1 does not exist (page count: %2)")
                        .arg(qint64(pageIndex) + 1)
                        .arg(_document->pages()));
        return nullptr;
    }
    // Has to come before the page is created, so that a message read after a failure does not stem
    // from an earlier call.
    PopplerEngine::clearLastMessage();
    std::unique_ptr<poppler::page> page(_document->create_page(pageIndex));
    if (!page)
        fail(error, PopplerEngine::lastMessage(QStringLiteral("Cannot read page %1").arg(pageIndex + 1)));
    return page;
}

bool PopplerDocument::pageText(int pageIndex, QString *text, QString *error)
{
    const std::unique_ptr<poppler::page> page = openPage(pageIndex, error);
    if (!page)
        return false;
    *text = toQString(page->text());
    return true;
}

bool PopplerDocument::pageTextLayout(int pageIndex, PdfPageText *layout, QString *error)
{
    const std::unique_ptr<poppler::page> page = openPage(pageIndex, error);
    if (!page)
        return false;
    PdfPageText result;
    const poppler::rectf crop = page->page_rect(poppler::crop_box);
    // A page turned by a quarter swaps the sides of its crop box: 595 by 842 becomes 842 by 595.
    const bool turned = page->orientation() == poppler::page::landscape
                        || page->orientation() == poppler::page::seascape;
    result.page_size = turned ? QSizeF(crop.height(), crop.width())
                              : QSizeF(crop.width(), crop.height());
    const std::vector<poppler::text_box> words = page->text_list();
    for (size_t i = 0; i < words.size(); ++i) {
        appendWord(&result, words[i]);
        const bool last = i + 1 == words.size();
        // The test for the last word comes first and keeps words[i + 1] within the list. The last
        // word gets a line break as well.
        if (last || startsNewLine(words[i].bbox(), words[i + 1].bbox())) {
            result.text.append(QLatin1Char('\n'));
            // Separators get an empty box to keep the indexes aligned: "ab", a space, "c" and a
            // line break make 5 characters and 5 boxes.
            result.boxes.append(PdfTextBox{});
        } else if (words[i].has_space_after()) {
            result.text.append(QLatin1Char(' '));
            result.boxes.append(PdfTextBox{});
        }
    }
    *layout = std::move(result);
    return true;
}

bool PopplerDocument::pageSize(int pageIndex, QSizeF *points, QString *error)
{
    const std::unique_ptr<poppler::page> page = openPage(pageIndex, error);
    if (!page)
        return false;
    const poppler::rectf box = page->page_rect();
    *points = QSizeF(box.width(), box.height());
    return true;
}

bool PopplerDocument::renderPage(int, double, PdfRenderCookie *, QImage *, QString *error)
{
    return fail(error, QStringLiteral("Rendering not supported by the basic engine"));
}

bool PopplerDocument::outline(QList<PdfOutlineEntry> *entries, QString *error)
{
    // Cleared before the lock check, so a refused call leaves no old entries behind.
    entries->clear();
    // poppler reads a locked document's catalogue through a null pointer.
    if (_document->is_locked()) {
        if (error)
            *error = QStringLiteral("The document is password protected");
        return false;
    }
    const std::unique_ptr<poppler::toc> toc(_document->create_toc());
    // A document without an outline is a success with an empty list.
    if (!toc || !toc->root())
        return true;
    int budget = PdfNavigationLimits::MAX_OUTLINE_ENTRIES;
    *entries = convertToc(toc->root(), 0, &budget);
    return true;
}
