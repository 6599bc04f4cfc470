#pragma once

#include <QString>

// Text search timed against `mutool draw -F txt`, which extracts the text
// of every page: a word absent from the document (first search, then a
// second one in the same document, from the page text cache), and the
// first hit of a word on page 1 in a freshly opened document, and the list
// of every hit of a word on every page (first rows and the whole list) and
// of a letter with a hundred thousand hits and more.
class SearchBench
{
public:
    struct Figures
    {
        QString error;
        int pages = 0;
        double mutool_text_ms = 0;
        double first_search_ms = 0;
        double second_search_ms = 0;
        double first_hit_ms = 0;
        double list_first_rows_ms = 0;
        double list_all_ms = 0;
        int list_hits = 0;
        double many_all_ms = 0;
        int many_hits = 0;
    };

    static Figures measure(const QString &path, int runs, const QString &mutool);
    static int run(const QString &path, int runs, const QString &mutool);
};
