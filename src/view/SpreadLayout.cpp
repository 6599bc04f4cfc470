/*
 * Turns runs of equally sized pages into runs of equal rows, walking the pages once in rising
 * order. Each step hands a block of rows to append, which lengthens the table's last run when the
 * block continues it and adds a new run otherwise.
 */
#include "SpreadLayout.h"

#include <algorithm>

namespace {
// Adds `rows` rows to the table, joining the last run where they match it.
void append(std::vector<SpreadLayout::RowRun> &table, int first_page, int per_row, int rows, const QSizeF &first,
            const QSizeF &second)
{
    // A run with a single page left to pair gives left / 2 = 0 rows.
    if (rows <= 0)
        return;
    if (!table.empty()) {
        SpreadLayout::RowRun &last = table.back();
        if (last.pages_per_row == per_row && last.points[0] == first && last.points[1] == second
            && last.lastPage() + 1 == first_page) {
            last.rows += rows;
            return;
        }
    }
    SpreadLayout::RowRun run;
    run.first_page = first_page;
    run.pages_per_row = per_row;
    run.rows = rows;
    run.points[0] = first;
    run.points[1] = second;
    table.push_back(run);
}
} // namespace

std::vector<SpreadLayout::RowRun> SpreadLayout::rowsOf(const std::vector<PageRun> &runs, int page_count,
                                                       Options options)
{
    std::vector<RowRun> table;
    if (!options.pairs()) {
        // Clipped to the page count: a run of 10 pages from page 5 in a document of 8 gives
        // min(10, 4) = 4 rows.
        for (const PageRun &run : runs)
            append(table, run.first_page, 1, std::min(run.count, page_count - run.first_page + 1), run.points,
                   QSizeF());
        return table;
    }
    size_t index = 0;
    int page = 1;
    // The page run that holds `page`.
    const auto run_of = [&runs, &index](int p) -> const PageRun & {
        // The index only moves forward, so pages must be asked for in rising order.
        while (index + 1 < runs.size() && runs[index].first_page + runs[index].count <= p)
            ++index;
        return runs[index];
    };
    if (runs.empty())
        return table;
    if (options.pairing == Pairing::Cover && page_count >= 1) {
        append(table, 1, 1, 1, run_of(1).points, QSizeF());
        page = 2;
    }
    while (page <= page_count) {
        const PageRun &run = run_of(page);
        const int run_last = std::min(page_count, run.first_page + run.count - 1);
        const int left = run_last - page + 1;
        if (standsAlone(run.points)) {
            append(table, page, 1, left, run.points, QSizeF());
            page = run_last + 1;
            continue;
        }
        // With pages 2 to 6 left in the run, left is 5: two rows take pages 2 to 5, and page 6
        // goes on to the code below.
        append(table, page, 2, left / 2, run.points, run.points);
        page += left / 2 * 2;
        if (page > run_last)
            continue;
        // One page of this run is left: it pairs with the next run's first
        // page unless that one stands alone or there is none.
        if (page < page_count) {
            // This may move the index to the next run, but `run` still refers to its own element.
            const QSizeF next = run_of(page + 1).points;
            if (!standsAlone(next)) {
                append(table, page, 2, 1, run.points, next);
                page += 2;
                continue;
            }
        }
        append(table, page, 1, 1, run.points, QSizeF());
        ++page;
    }
    return table;
}
