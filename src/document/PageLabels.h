#pragma once

#include "core/PdfEngine.h"

#include <QList>
#include <QString>

// The labels a document gives its pages ("iv", "A-3", "121"), from its label
// ranges: a page's label and the page a typed label names, both worked out
// from the ranges alone, so a document of any length is never walked page
// by page. Pages are 1-based here, as everywhere but the engine's calls.
class PageLabels
{
public:
    PageLabels() = default;
    // Ranges as the engine reads them (in page order, none past the end).
    PageLabels(QList<PdfPageLabelRange> ranges, int page_count);

    // Whether any page has a label other than its own number.
    bool hasLabels() const { return _meaningful; }
    // The ranges, in page order (for a caller that measures every label
    // without walking every page: a range's labels grow toward its end).
    const QList<PdfPageLabelRange> &ranges() const { return _ranges; }
    int pageCount() const { return _page_count; }
    // The label of `page`; its number as text where the document gives none.
    QString label(int page) const;
    // The page labelled `text` (the first such page), else the page whose
    // number `text` is; 0 when neither.
    int pageFor(const QString &text) const;

    // Numbers written in a range's style; empty for a number the style
    // cannot write (below 1, or a Roman number past 4999).
    static QString formatNumber(int number, char style);
    // The number `text` writes in `style`; 0 when it writes none.
    static int parseNumber(const QString &text, char style);

private:
    // The range `page` falls in; -1 before the first.
    int rangeOf(int page) const;
    bool rangesAreNumbers() const;

    QList<PdfPageLabelRange> _ranges;
    int _page_count = 0;
    bool _meaningful = false;
};
