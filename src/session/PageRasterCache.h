#pragma once

#include "PageRasterKey.h"

#include <QPixmap>

#include <list>

// Finished page images, least recently used first out, bounded by the bytes
// of their pixels rather than by a number of pages: a page at 400 % on a
// high-DPI screen weighs as much as dozens of pages at fit width.
class PageRasterCache
{
public:
    explicit PageRasterCache(qint64 byte_limit);

    void setByteLimit(qint64 byte_limit);
    qint64 byteLimit() const { return _byte_limit; }
    qint64 bytesUsed() const { return _bytes_used; }
    int count() const { return static_cast<int>(_entries.size()); }

    bool contains(const PageRasterKey &key) const;
    // The image for key, marked as just used; a null pixmap when absent.
    QPixmap find(const PageRasterKey &key);
    // How many times find() has looked so far.
    int lookupCount() const { return _lookups; }
    // The most recently used image of `page` at any zoom in `colours`, or a
    // null pixmap: something to show scaled until the image for the zoom in
    // force comes.
    QPixmap anyImageOf(int page, const PageColours &colours = PageColours()) const;
    // Keeps image under key, replacing an older one, and drops the least
    // recently used images until the cache is within its limit. An image
    // larger than the whole limit is not kept.
    // Background images (thumbnails) are left alone by
    // dropPagesOutside, which follows the page on screen, and are the
    // first to go when room is needed.
    void insert(const PageRasterKey &key, const QPixmap &image, bool background = false);
    // Drops the page images of pages before `first` or after `last`.
    void dropPagesOutside(int first, int last);
    // Keeps the view's images of `page` only (thumbnails go too): a
    // document out of sight gives its share of memory back.
    void keepOnly(int page);
    // Drops every image of `page`, thumbnails too: the page has changed.
    void dropPage(int page);
    void clear();

    static qint64 bytesOf(const QPixmap &image);

private:
    struct Entry
    {
        PageRasterKey key;
        QPixmap image;
        qint64 bytes = 0;
        bool background = false;
    };

    void remove(std::list<Entry>::iterator entry);
    std::list<Entry>::iterator firstBackground();
    void evictTo(qint64 limit);

    qint64 _byte_limit;
    qint64 _bytes_used = 0;
    int _lookups = 0;
    // Most recently used first: the view's pages, then background images.
    std::list<Entry> _entries;
};
