/*
 * Keeps finished page images in one list whose order is also the eviction order: view images from
 * most to least recently used, then background images in the same order. Lookups move an entry to
 * the front of its own group, and making room cuts from the tail. The byte count always equals the
 * sum of the entries' stored sizes, so each change to the list adjusts it too.
 */
#include "PageRasterCache.h"

#include <algorithm>

PageRasterCache::PageRasterCache(qint64 byte_limit)
    : _byte_limit(std::max<qint64>(0, byte_limit))
{
}

void PageRasterCache::setByteLimit(qint64 byte_limit)
{
    _byte_limit = std::max<qint64>(0, byte_limit);
    evictTo(_byte_limit);
}

qint64 PageRasterCache::bytesOf(const QPixmap &image)
{
    // Widening the width first keeps the product in 64 bits; 1000 x 2000 pixels at 32 bits give
    // 8,000,000 bytes. A null pixmap gives 0.
    return qint64(image.width()) * image.height() * std::max(1, image.depth()) / 8;
}

bool PageRasterCache::contains(const PageRasterKey &key) const
{
    return std::any_of(_entries.begin(), _entries.end(),
                       [&key](const Entry &entry) { return entry.key == key; });
}

QPixmap PageRasterCache::find(const PageRasterKey &key)
{
    ++_lookups;
    const auto found = std::find_if(_entries.begin(), _entries.end(),
                                    [&key](const Entry &entry) { return entry.key == key; });
    if (found == _entries.end())
        return QPixmap();
    // Splicing relinks the node without copying the image, and leaves `found` valid for the
    // return.
    _entries.splice(found->background ? firstBackground() : _entries.begin(), _entries, found);
    return found->image;
}

QPixmap PageRasterCache::anyImageOf(int page, const PageColours &colours) const
{
    const auto found = std::find_if(_entries.begin(), _entries.end(), [page, &colours](const Entry &entry) {
        return entry.key.page == page && entry.key.colours == colours;
    });
    return found == _entries.end() ? QPixmap() : found->image;
}

void PageRasterCache::insert(const PageRasterKey &key, const QPixmap &image, bool background)
{
    const auto old = std::find_if(_entries.begin(), _entries.end(),
                                  [&key](const Entry &entry) { return entry.key == key; });
    // The old entry goes even when the new image is then refused, so a key never keeps an outdated
    // image.
    if (old != _entries.end())
        remove(old);
    const qint64 bytes = bytesOf(image);
    if (image.isNull() || bytes > _byte_limit)
        return;
    // Room is made before inserting, so the new image cannot evict itself: with a limit of 100 and
    // 30 bytes to add, entries leave until at most 70 remain.
    evictTo(_byte_limit - bytes);
    // Background images queue behind every page the view keeps: they are
    // the first to leave, and never push out a page rendered ahead.
    _entries.insert(background ? firstBackground() : _entries.begin(), Entry{key, image, bytes, background});
    _bytes_used += bytes;
}

void PageRasterCache::dropPagesOutside(int first, int last)
{
    for (auto entry = _entries.begin(); entry != _entries.end();) {
        // Taken before the removal, which invalidates `entry`.
        const auto next = std::next(entry);
        if (!entry->background && (entry->key.page < first || entry->key.page > last))
            remove(entry);
        entry = next;
    }
}

void PageRasterCache::keepOnly(int page)
{
    for (auto entry = _entries.begin(); entry != _entries.end();) {
        const auto next = std::next(entry);
        if (entry->background || entry->key.page != page)
            remove(entry);
        entry = next;
    }
}

void PageRasterCache::dropPage(int page)
{
    for (auto entry = _entries.begin(); entry != _entries.end();) {
        const auto next = std::next(entry);
        if (entry->key.page == page)
            remove(entry);
        entry = next;
    }
}

void PageRasterCache::clear()
{
    _entries.clear();
    _bytes_used = 0;
}

std::list<PageRasterCache::Entry>::iterator PageRasterCache::firstBackground()
{
    // Without background entries this is end(), so a first one lands behind the view's images.
    return std::find_if(_entries.begin(), _entries.end(), [](const Entry &entry) { return entry.background; });
}

void PageRasterCache::remove(std::list<Entry>::iterator entry)
{
    _bytes_used -= entry->bytes;
    _entries.erase(entry);
}

void PageRasterCache::evictTo(qint64 limit)
{
    while (!_entries.empty() && _bytes_used > limit)
        remove(std::prev(_entries.end()));
}
