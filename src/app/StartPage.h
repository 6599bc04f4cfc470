#pragma once

#include <QString>

// The page a file opens at when the command line names one ("--page N" or
// "file.pdf#page=N"): the nearest page that exists, and what the status bar
// says when that is not the page asked for.
class StartPage
{
public:
    StartPage(int requested, int page_count);

    // 1-based; 1 for a document without pages.
    int page() const { return _page; }
    // e.g. "Page 999 does not exist; showing page 236 of 236"; empty when
    // the page asked for exists.
    QString notice() const;

private:
    int _requested;
    int _page_count;
    int _page;
};
