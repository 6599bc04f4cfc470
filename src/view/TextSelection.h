#pragma once

#include <utility>

struct PdfPageText;

// A character of the document's text: its page (1-based) and its index in
// that page's text.
struct TextSpot
{
    int page = 0;
    int index = -1;

    bool isValid() const { return page > 0 && index >= 0; }
    friend bool operator==(const TextSpot &, const TextSpot &) = default;
    friend bool operator<(const TextSpot &a, const TextSpot &b)
    {
        return a.page != b.page ? a.page < b.page : a.index < b.index;
    }
};

// What one click takes: a character, a word (double click), a line
// (triple click).
enum class SelectionUnit { Character, Word, Line };

// The selected text, from one character to another on any pages, in the
// engine's reading order. It grows as an editor's does: from the unit it
// started on (kept whole) to the unit under the pointer, either way.
class TextSelection
{
public:
    bool isEmpty() const { return !_first.isValid(); }
    void clear();
    // Starts on the unit [first, last].
    void start(const TextSpot &first, const TextSpot &last);
    // Reaches out to the unit [first, last] from the one it started on.
    void extendTo(const TextSpot &first, const TextSpot &last);

    TextSpot first() const { return _first; }
    TextSpot last() const { return _last; }
    bool covers(int page) const { return !isEmpty() && page >= _first.page && page <= _last.page; }
    // The characters selected on `page` of `length` characters, both ends
    // included; false when none is.
    bool rangeOn(int page, int length, int *from, int *to) const;

    // The unit of `text` around character `index`, both ends included.
    static std::pair<int, int> unitAround(const PdfPageText &text, int index, SelectionUnit unit);

private:
    TextSpot _anchor_first;
    TextSpot _anchor_last;
    TextSpot _first;
    TextSpot _last;
};
