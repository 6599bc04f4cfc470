/*
 * Keeps page texts in two least-recently-used orders, so a page can lose its character boxes and
 * still keep its plain text. An entry always stands in the text list, and in the layout list only
 * while it holds a layout; its iterators point at those places, and the byte totals follow each
 * change. The private helpers take no lock, so they must be called with the mutex held.
 */
#include "PageTextCache.h"

PageTextCache::PageTextCache(qint64 text_budget, qint64 layout_budget)
    : _text_budget(text_budget)
    , _layout_budget(layout_budget)
{
}

qint64 PageTextCache::textCost(const QString &text)
{
    return qint64(sizeof(Entry)) + text.size() * qint64(sizeof(QChar));
}

void PageTextCache::touchText(Entry &entry)
{
    // splice() moves the list node without copying it, so the stored iterator stays valid.
    _text_uses.splice(_text_uses.begin(), _text_uses, entry.text_use);
}

void PageTextCache::dropLayout(Entry &entry)
{
    if (!entry.layout)
        return;
    // The size is subtracted while the layout is still held. A caller's own reference keeps the
    // layout alive after this.
    _layout_bytes -= entry.layout->byteSize();
    _layout_uses.erase(entry.layout_use);
    entry.layout.reset();
}

void PageTextCache::insert(int page, const std::shared_ptr<const PdfPageText> &layout)
{
    if (!layout)
        return;
    const std::lock_guard<std::mutex> locker(_mutex);
    auto found = _entries.find(page);
    if (found == _entries.end()) {
        Entry entry;
        entry.text = layout->text;
        _text_uses.push_front(page);
        entry.text_use = _text_uses.begin();
        _text_bytes += textCost(entry.text);
        found = _entries.emplace(page, std::move(entry)).first;
    } else {
        // A page already cached keeps its text and its charge; only the layout is replaced.
        touchText(found->second);
        dropLayout(found->second);
    }
    Entry &entry = found->second;
    entry.layout = layout;
    _layout_uses.push_front(page);
    entry.layout_use = _layout_uses.begin();
    _layout_bytes += layout->byteSize();
    trim();
}

void PageTextCache::trim()
{
    // The page just added stays even when it alone is over a budget.
    while (_layout_bytes > _layout_budget && _layout_uses.size() > 1)
        dropLayout(_entries.at(_layout_uses.back()));
    // Evicting a text also drops its layout, since an entry cannot hold boxes alone. The charge is
    // taken off before erase() destroys the entry.
    while (_text_bytes > _text_budget && _text_uses.size() > 1) {
        const int page = _text_uses.back();
        Entry &entry = _entries.at(page);
        dropLayout(entry);
        _text_bytes -= textCost(entry.text);
        _text_uses.pop_back();
        _entries.erase(page);
    }
}

bool PageTextCache::text(int page, QString *text)
{
    const std::lock_guard<std::mutex> locker(_mutex);
    const auto found = _entries.find(page);
    if (found == _entries.end())
        return false;
    touchText(found->second);
    *text = found->second.text;
    return true;
}

std::shared_ptr<const PdfPageText> PageTextCache::layout(int page)
{
    const std::lock_guard<std::mutex> locker(_mutex);
    const auto found = _entries.find(page);
    if (found == _entries.end() || !found->second.layout)
        return nullptr;
    Entry &entry = found->second;
    // The text use is renewed too, because evicting the text would take the layout with it.
    touchText(entry);
    _layout_uses.splice(_layout_uses.begin(), _layout_uses, entry.layout_use);
    return entry.layout;
}

qint64 PageTextCache::bytes() const
{
    const std::lock_guard<std::mutex> locker(_mutex);
    return _text_bytes + _layout_bytes;
}

int PageTextCache::pages() const
{
    const std::lock_guard<std::mutex> locker(_mutex);
    return int(_entries.size());
}

void PageTextCache::clear()
{
    const std::lock_guard<std::mutex> locker(_mutex);
    _entries.clear();
    _text_uses.clear();
    _layout_uses.clear();
    _text_bytes = 0;
    _layout_bytes = 0;
}
