/*
 * Searches text by bringing query and text into the same comparable form and looking for one in
 * the other. The constructor normalises the query once; findAll() normalises each text along with
 * a map back to its original units. Every match is translated through that map, and the whole-word
 * test then runs on the original text, not on the normalised one. Hits therefore always count in
 * units of the text passed in.
 */
#include "TextMatcher.h"

namespace {

bool isIdeographic(char32_t code)
{
    switch (QChar::script(code)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return true;
    default:
        return false;
    }
}

// Letters, digits and combining marks make words; scripts written without
// spaces count every character as a word of its own.
bool isWordCharacter(char32_t code)
{
    // Has to come before the letter test, which is true for these characters as well.
    if (isIdeographic(code))
        return false;
    if (QChar::isLetterOrNumber(code) || code == U'_')
        return true;
    // Without the marks, an "e" followed by a combining accent would end the word there.
    const QChar::Category category = QChar::category(code);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining;
}

// `index` may name either half of a surrogate pair; both give the full character. An unpaired half
// is returned as it is.
char32_t codeAt(const QString &text, qsizetype index)
{
    const QChar unit = text.at(index);
    if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text.at(index + 1));
    if (unit.isLowSurrogate() && index > 0 && text.at(index - 1).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(index - 1), unit);
    return unit.unicode();
}

bool isLigature(char32_t code)
{
    return code >= 0xfb00 && code <= 0xfb06;
}

// Past a hyphen at `index` that breaks a word at the end of a line
// ("exam-\nple"): the index of the word's next letter; -1 for any other.
qsizetype afterLineEndHyphen(const QString &text, qsizetype index)
{
    const char16_t unit = text.at(index).unicode();
    if ((unit != u'-' && unit != 0x2010) || index == 0 || !text.at(index - 1).isLetter())
        return -1;
    qsizetype next = index + 1;
    bool line_break = false;
    while (next < text.size() && text.at(next).isSpace()) {
        line_break = line_break || text.at(next) == QLatin1Char('\n');
        ++next;
    }
    // Demanding a lower-case letter keeps the hyphen of "Jean-\nPaul", and demanding a line break
    // keeps that of "well-known".
    return line_break && next < text.size() && text.at(next).isLower() ? next : -1;
}

} // namespace

TextMatcher::TextMatcher(const QString &query, const TextSearchOptions &options)
    : _options(options)
{
    _query = normalise(query, nullptr);
    if (!_query.isEmpty()) {
        // A query such as "(cat" starts with no word character, so anything may stand before it
        // even with "whole word".
        _starts_in_word = isWordCharacter(codeAt(_query, 0));
        _ends_in_word = isWordCharacter(codeAt(_query, _query.size() - 1));
    }
}

// Each appended unit records its origin, so `origins` is as long as the result. A ligature gives
// several units one origin: "ﬁn" becomes "fin" with origins 0, 0, 1.
QString TextMatcher::normalise(const QString &text, QVector<int> *origins) const
{
    QString result;
    result.reserve(text.size());
    if (origins) {
        origins->clear();
        origins->reserve(text.size());
    }
    const bool fold = !_options.case_sensitive;
    const auto append = [&](QChar unit, int origin) {
        result.append(unit);
        if (origins)
            origins->append(origin);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        const int origin = int(i);
        if (unit.isSpace()) {
            // A run of blanks becomes one space that carries the origin of the first blank.
            if (!result.endsWith(QLatin1Char(' ')))
                append(QLatin1Char(' '), origin);
        } else if (unit.unicode() == 0x00ad) {
            // A soft hyphen only marks where a word may break.
        } else if (const qsizetype next = afterLineEndHyphen(text, i); next > 0) {
            // Hyphen and line break add nothing. In "exam-\nple" the hyphen is at 4 and `next` is
            // 6, so i becomes 5 and the loop's increment lands on the "p".
            i = next - 1; // the word goes on on the next line
        } else if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            char32_t code = QChar::surrogateToUcs4(unit, text.at(i + 1));
            if (fold)
                code = QChar::toCaseFolded(code);
            // Both halves get the origin of the first; originalHit() widens a hit that ends there.
            for (QChar folded : QString::fromUcs4(&code, 1))
                append(folded, origin);
            ++i;
        } else if (isLigature(unit.unicode())) {
            for (QChar letter : unit.decomposition())
                append(fold ? letter.toCaseFolded() : letter, origin);
        } else {
            append(fold ? unit.toCaseFolded() : unit, origin);
        }
    }
    return result;
}

bool TextMatcher::boundaryBefore(const QString &text, int start) const
{
    if (!_starts_in_word || start <= 0)
        return true;
    // Here "cat" in "concat" fails, as both "n" and "c" are word characters. Next to a Chinese
    // character it passes, since that is no word character here.
    const char32_t first = codeAt(text, start);
    const char32_t before = codeAt(text, start - 1);
    return !isWordCharacter(before) || !isWordCharacter(first);
}

bool TextMatcher::boundaryAfter(const QString &text, int end) const
{
    if (!_ends_in_word || end >= text.size())
        return true;
    const char32_t last = codeAt(text, end - 1);
    const char32_t after = codeAt(text, end);
    return !isWordCharacter(after) || !isWordCharacter(last);
}

bool TextMatcher::acceptable(const QString &text, const TextHit &hit) const
{
    if (!_options.whole_word)
        return true;
    return boundaryBefore(text, hit.start) && boundaryAfter(text, hit.start + hit.length);
}

TextHit TextMatcher::originalHit(const QString &text, const QVector<int> &origins,
                                 qsizetype at) const
{
    const int start = origins.at(at);
    // The end comes from the last matched unit, not from the query's length, as the two forms
    // differ in length. "example" found in "exam-\nple" ends at origin 8, giving start 0 and
    // length 9.
    int end = origins.at(at + _query.size() - 1) + 1;
    // A hit ending on the first half of a surrogate pair takes the pair.
    if (end < text.size() && text.at(end).isLowSurrogate())
        ++end;
    return TextHit{start, end - start};
}

QList<TextHit> TextMatcher::findAll(const QString &text) const
{
    QList<TextHit> hits;
    // indexOf() finds an empty string at every position, so this must return early.
    if (_query.isEmpty())
        return hits;
    QVector<int> origins;
    const QString haystack = normalise(text, &origins);
    const Qt::CaseSensitivity sensitivity = Qt::CaseSensitive; // folded already
    qsizetype at = haystack.indexOf(_query, 0, sensitivity);
    int covered_until = -1;
    while (at >= 0) {
        const TextHit hit = originalHit(text, origins, at);
        // Hits do not overlap: "aa" in "aaa" is found once.
        if (hit.start >= covered_until && acceptable(text, hit)) {
            hits.append(hit);
            covered_until = hit.start + hit.length;
        }
        // Moves on by one unit, not by the query's length, so a rejected match cannot hide an
        // overlapping good one. With "whole word", "a a" in "ba a a" is refused at 1 and accepted
        // at 3.
        at = haystack.indexOf(_query, at + 1, sensitivity);
    }
    return hits;
}

bool TextMatcher::contains(const QString &text) const
{
    if (_query.isEmpty())
        return false;
    // Any occurrence will do here, so no origins are needed; whole words need them to judge the
    // neighbours in the original text.
    if (!_options.whole_word)
        return normalise(text, nullptr).contains(_query);
    return !findAll(text).isEmpty();
}
