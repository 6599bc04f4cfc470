#pragma once

#include <QSizeF>

#include <vector>

// Which pages share a row of the page view: one page per row, facing pages
// (1–2, 3–4…) or a book with its cover alone (1, 2–3, 4–5…), read left to
// right or right to left. A landscape page (wider than tall, upright) takes
// a row of its own, and a lone page ends a row; the rows after it pair on
// from the page that follows.
//
// The rows are kept as runs of rows whose pages all have the same sizes,
// built from runs of equally sized pages: the table costs a few entries per
// run of page sizes, whatever the page count.
class SpreadLayout
{
public:
    enum class Pairing { Single, Facing, Cover };

    struct Options
    {
        Pairing pairing = Pairing::Single;
        // The row's first page is shown on the right.
        bool right_to_left = false;
        bool pairs() const { return pairing != Pairing::Single; }
        bool operator==(const Options &) const = default;
    };

    // Consecutive pages of one size (points, upright).
    struct PageRun
    {
        int first_page = 1;
        int count = 0;
        QSizeF points;
    };

    // Consecutive rows of `pages_per_row` pages each, every row's pages of
    // the sizes `points` (in reading order).
    struct RowRun
    {
        int first_page = 1;
        int pages_per_row = 1;
        int rows = 0;
        QSizeF points[2];
        double top = 0; // filled in by the layout: logical pixels, top of the first row
        int lastPage() const { return first_page + pages_per_row * rows - 1; }
    };

    // The rows of `page_count` pages whose sizes `runs` give, in page order
    // and covering every page once.
    static std::vector<RowRun> rowsOf(const std::vector<PageRun> &runs, int page_count, Options options);
    // Whether a page of `points` takes a row of its own.
    static bool standsAlone(const QSizeF &points) { return points.width() > points.height(); }
};
