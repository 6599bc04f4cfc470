/*
 * Keeps two ranges: the unit the selection started on and the current span. Each extension
 * rebuilds the span from the starting unit, so it can shrink again or change sides. unitAround
 * finds a unit's bounds within one page's text, and rangeOn cuts the span down to one page.
 */
#include "TextSelection.h"

#include "core/PdfEngine.h"

#include <algorithm>

namespace {

bool isWordCharacter(QChar c)
{
    // Half of a surrogate pair cannot be classed as a letter by itself, so both halves count as
    // word characters and a word never ends inside a pair.
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_') || c.isSurrogate();
}

} // namespace

void TextSelection::clear()
{
    _anchor_first = _anchor_last = _first = _last = TextSpot{};
}

void TextSelection::start(const TextSpot &first, const TextSpot &last)
{
    _anchor_first = _first = first;
    _anchor_last = _last = last;
}

void TextSelection::extendTo(const TextSpot &first, const TextSpot &last)
{
    if (!_anchor_first.isValid()) {
        start(first, last);
        return;
    }
    if (first < _anchor_first) {
        _first = first;
        _last = _anchor_last;
    } else {
        _first = _anchor_first;
        // The larger end keeps the starting unit whole: started on 10 to 14 and extended to 11 to
        // 12, the selection still ends at 14.
        _last = std::max(last, _anchor_last);
    }
}

bool TextSelection::rangeOn(int page, int length, int *from, int *to) const
{
    if (!covers(page) || length <= 0)
        return false;
    *from = page == _first.page ? std::min(_first.index, length - 1) : 0;
    *to = page == _last.page ? std::min(_last.index, length - 1) : length - 1;
    return *from <= *to;
}

std::pair<int, int> TextSelection::unitAround(const PdfPageText &page_text, int index, SelectionUnit unit)
{
    const QString &text = page_text.text;
    if (index < 0 || index >= text.size())
        return {index, index};
    int first = index;
    int last = index;
    const QChar at = text.at(index);
    if (unit == SelectionUnit::Line) {
        if (at == QLatin1Char('\n'))
            return {index, index};
        while (first > 0 && text.at(first - 1) != QLatin1Char('\n'))
            --first;
        while (last + 1 < text.size() && text.at(last + 1) != QLatin1Char('\n'))
            ++last;
        return {first, last};
    }
    // A space or punctuation mark is no word, so it falls through and is taken as a single
    // character.
    if (unit == SelectionUnit::Word && isWordCharacter(at)) {
        while (first > 0 && isWordCharacter(text.at(first - 1)))
            --first;
        while (last + 1 < text.size() && isWordCharacter(text.at(last + 1)))
            ++last;
        return {first, last};
    }
    // Both halves of a surrogate pair.
    if (at.isLowSurrogate() && first > 0)
        --first;
    if (at.isHighSurrogate() && last + 1 < text.size())
        ++last;
    return {first, last};
}
