#pragma once

#include <QByteArray>

// Inputs for the navigation benchmark: a long manual with a deep outline,
// and a very long document of light pages for the thumbnail list.
class NavigationInputWriter
{
public:
    // `pages` pages of text and an outline of `chapters` chapters, each
    // with `sections_per_chapter` sections, pointing into the pages.
    static QByteArray outlinedDocument(int pages, int chapters, int sections_per_chapter);
    // `pages` pages, each with its number in large type and a few shapes.
    static QByteArray longDocument(int pages);
};
