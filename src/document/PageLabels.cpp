/*
 * Translates between page numbers and the labels that a document's ranges give them, in both
 * directions and by arithmetic on the ranges alone. The constructor first brings the ranges into a
 * fixed form: inside the document, sorted, one per first page. rangeOf() needs that order for its
 * binary search, and pageFor() needs it to take the start of the next range as the end of the
 * current one. label() and pageFor() both write numbers through formatNumber(), so a typed label
 * counts only when spelled as it would be shown; parseNumber() alone accepts more.
 */
#include "PageLabels.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int MAX_ROMAN = 4999;
// Letters are repeated at most this often (see letters()).
constexpr int MAX_LETTER_REPEAT = 1000;

QString roman(int number)
{
    // Values must stay in descending order with the subtractive pairs among them, because the loop
    // takes the largest that fits each time: 1994 becomes m, cm, xc, iv.
    static const std::pair<int, const char *> digits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                          {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                          {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                          {1, "i"}};
    QString text;
    for (const auto &[value, letters] : digits) {
        while (number >= value) {
            text += QLatin1String(letters);
            number -= value;
        }
    }
    return text;
}

// A to Z, then AA to ZZ, AAA to ZZZ and so on: the letter repeated.
QString letters(int number)
{
    // Counting from number - 1 puts the step after z: 26 gives one "z", 27 gives "aa" and 53 gives
    // "aaa".
    const int repeat = (number - 1) / 26 + 1;
    if (repeat > MAX_LETTER_REPEAT)
        return QString();
    return QString(repeat, QChar(u'a' + (number - 1) % 26));
}

// The first number `style` cannot write; 0 when it writes them all.
qint64 firstUnwritable(char style)
{
    switch (style) {
    case 'r':
    case 'R':
        return MAX_ROMAN + 1;
    case 'a':
    case 'A':
        // The last number written is 26000, a thousand times z.
        return qint64(26) * MAX_LETTER_REPEAT + 1;
    default:
        return 0;
    }
}

} // namespace

PageLabels::PageLabels(QList<PdfPageLabelRange> ranges, int page_count)
    : _ranges(std::move(ranges))
    , _page_count(std::max(0, page_count))
{
    // Kept only what addresses a page, in order, one range per first page.
    _ranges.erase(std::remove_if(_ranges.begin(), _ranges.end(),
                                 [this](const PdfPageLabelRange &range) {
                                     return range.first_page_index < 0 || range.first_page_index >= _page_count;
                                 }),
                  _ranges.end());
    // Stable, so that among ranges with the same first page the one given first stays in front and
    // is the one std::unique keeps.
    std::stable_sort(_ranges.begin(), _ranges.end(), [](const PdfPageLabelRange &a, const PdfPageLabelRange &b) {
        return a.first_page_index < b.first_page_index;
    });
    _ranges.erase(std::unique(_ranges.begin(), _ranges.end(),
                              [](const PdfPageLabelRange &a, const PdfPageLabelRange &b) {
                                  return a.first_page_index == b.first_page_index;
                              }),
                  _ranges.end());
    // Judged on the cleaned list: a range dropped above must not make plain page numbers look like
    // labels.
    _meaningful = !_ranges.isEmpty() && !rangesAreNumbers();
}

// One decimal range from the first page, counted from 1 without a prefix:
// the labels are the page numbers.
bool PageLabels::rangesAreNumbers() const
{
    if (_ranges.size() != 1)
        return false;
    const PdfPageLabelRange &range = _ranges.first();
    return range.first_page_index == 0 && range.style == 'D' && range.prefix.isEmpty() && range.start == 1;
}

int PageLabels::rangeOf(int page) const
{
    const int index = page - 1;
    // Finds the first range that starts after the page; the one before it holds the page. With
    // ranges starting at indexes 0 and 4, page 4 falls in range 0 and page 5 in range 1. A page
    // before the first range, or an empty list, gives -1.
    const auto after = std::upper_bound(_ranges.begin(), _ranges.end(), index,
                                        [](int wanted, const PdfPageLabelRange &range) {
                                            return wanted < range.first_page_index;
                                        });
    return int(after - _ranges.begin()) - 1;
}

QString PageLabels::label(int page) const
{
    const int range_index = rangeOf(page);
    if (page < 1 || page > _page_count || range_index < 0)
        return QString::number(page);
    const PdfPageLabelRange &range = _ranges.at(range_index);
    // A range without a style has no numbers, so all its pages share the prefix as their label.
    if (range.style == 0)
        return range.prefix;
    // For a range at index 4 that starts at 1, page 7 has number 1 + (6 - 4) = 3. The sum is taken
    // in 64 bits and capped before it is narrowed to int.
    const qint64 number = qint64(range.start) + (page - 1 - range.first_page_index);
    return range.prefix + formatNumber(int(std::min<qint64>(number, PdfPageLabelLimits::MAX_START * 2LL)), range.style);
}

int PageLabels::pageFor(const QString &text) const
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return 0;
    // Ranges are tried in page order and the first match wins, so a label found on several pages
    // leads to the earliest.
    for (int i = 0; i < _ranges.size(); ++i) {
        const PdfPageLabelRange &range = _ranges.at(i);
        const int first = range.first_page_index + 1;
        // The next range's 0-based first index equals the 1-based number of the page before it: a
        // range starting at index 4 makes page 4 the last one here.
        const int last = i + 1 < _ranges.size() ? _ranges.at(i + 1).first_page_index : _page_count;
        if (!wanted.startsWith(range.prefix))
            continue;
        if (range.style == 0) {
            if (wanted == range.prefix)
                return first;
            continue;
        }
        if (wanted == range.prefix) {
            // Past the numbers its style writes, a page is its prefix alone.
            const qint64 unwritable = firstUnwritable(range.style);
            // A Roman range starting at 4998 on page 10 writes 4998 and 4999, so page 12 is the
            // first with the bare prefix. A start already past the limit gives the range's first
            // page. Decimal ranges report 0 and never match here.
            const qint64 page = qint64(first) + std::max<qint64>(0, unwritable - range.start);
            if (unwritable > 0 && page <= last)
                return int(page);
            continue;
        }
        const int number = parseNumber(wanted.mid(range.prefix.size()), range.style);
        // Text that is no number parses to 0 and is dropped here too when the range starts at 1 or
        // higher.
        if (number < range.start)
            continue;
        // The reverse of label(): in a range that starts at 1 on page 5, "iii" is 5 + (3 - 1) =
        // page 7.
        const qint64 page = qint64(first) + (number - range.start);
        // The number must be written as this range writes it ("iv", not "iiii").
        if (page <= last && formatNumber(number, range.style) == wanted.mid(range.prefix.size()))
            return int(page);
    }
    // Plain page numbers come last, so a label wins over them: if page 7 is labelled "3", typing 3
    // leads to page 7.
    bool ok = false;
    const int page = wanted.toInt(&ok);
    return ok && page >= 1 && page <= _page_count ? page : 0;
}

QString PageLabels::formatNumber(int number, char style)
{
    if (number < 1)
        return QString();
    switch (style) {
    case 'D':
        return QString::number(number);
    case 'r':
        return number <= MAX_ROMAN ? roman(number) : QString();
    case 'R':
        return number <= MAX_ROMAN ? roman(number).toUpper() : QString();
    case 'a':
        return letters(number);
    case 'A':
        return letters(number).toUpper();
    default:
        return QString();
    }
}

int PageLabels::parseNumber(const QString &text, char style)
{
    if (text.isEmpty())
        return 0;
    switch (style) {
    case 'D': {
        bool ok = false;
        const int number = text.toInt(&ok);
        // toInt() also accepts a sign, so the first character must be a digit: "+5" is no label
        // number.
        return ok && number >= 1 && text.front().isDigit() ? number : 0;
    }
    case 'r':
    case 'R': {
        // Mixed case such as "Iv" is refused; the whole text must be in the case of the style.
        if (text != (style == 'R' ? text.toUpper() : text.toLower()))
            return 0;
        static const QString values = QStringLiteral("ivxlcdm");
        static const int worth[] = {1, 5, 10, 50, 100, 500, 1000};
        int total = 0;
        const QString lower = text.toLower();
        for (int i = 0; i < lower.size(); ++i) {
            const int here = values.indexOf(lower.at(i));
            if (here < 0)
                return 0;
            const int next = i + 1 < lower.size() ? values.indexOf(lower.at(i + 1)) : -1;
            // A digit before a larger one is subtracted: "xiv" is 10 - 1 + 5 = 14. Positions in
            // `values` rise with worth, so comparing them is enough. Odd spellings such as "iiii"
            // also pass, which is why pageFor() writes the number again to compare.
            total += next > here ? -worth[here] : worth[here];
            // Ends a long text early, before the total could overflow; the exact limit is checked
            // after the loop.
            if (total > MAX_ROMAN + 1000)
                return 0;
        }
        return total >= 1 && total <= MAX_ROMAN ? total : 0;
    }
    case 'a':
    case 'A': {
        const QChar letter = text.front();
        const bool right_case = style == 'A' ? letter.isUpper() : letter.isLower();
        // Only one letter from a to z, repeated, is a number: "cc" gives 1 * 26 + 2 + 1 = 29,
        // while "ab" gives 0.
        if (!right_case || letter.toLower() < u'a' || letter.toLower() > u'z'
            || text != QString(text.size(), letter))
            return 0;
        return (text.size() - 1) * 26 + (letter.toLower().unicode() - u'a') + 1;
    }
    default:
        return 0;
    }
}
