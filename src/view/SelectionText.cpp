#include "SelectionText.h"

#include "core/PdfEngine.h"

#include <QRectF>

namespace {

constexpr QChar SOFT_HYPHEN(0x00ad);
constexpr QChar HYPHEN(0x2010);

// A line gap this many times the line's height or more ends a paragraph;
// lines set solid or with ordinary leading stay well below it.
constexpr double PARAGRAPH_GAP = 0.8;

struct Line
{
    QString text;
    QRectF box;
};

QList<Line> linesOf(const PdfPageText &page_text, int from, int to)
{
    QList<Line> lines;
    Line line;
    const auto finish = [&] {
        while (line.text.endsWith(QLatin1Char(' ')))
            line.text.chop(1);
        lines << line;
        line = Line{};
    };
    for (int i = from; i <= to; ++i) {
        const QChar c = page_text.text.at(i);
        if (c == QLatin1Char('\n')) {
            finish();
            continue;
        }
        line.text += c;
        if (i < page_text.boxes.size() && !page_text.boxes.at(i).isEmpty()) {
            const QRectF rect = page_text.boxes.at(i).rect();
            line.box = line.box.isEmpty() ? rect : line.box.united(rect);
        }
    }
    if (!line.text.isEmpty())
        finish();
    return lines;
}

bool startsParagraph(const QRectF &before, const QRectF &line)
{
    if (before.isEmpty() || line.isEmpty())
        return false;
    // Above the line before: the next column, or the next block of text.
    if (line.bottom() <= before.top())
        return true;
    return line.top() - before.bottom() > PARAGRAPH_GAP * before.height();
}

} // namespace

bool SelectionText::endsInBrokenWord(const QString &text, const QString &next)
{
    if (text.size() < 2 || next.isEmpty())
        return false;
    const QChar last = text.back();
    if (last == SOFT_HYPHEN)
        return true;
    if (last != QLatin1Char('-') && last != HYPHEN)
        return false;
    // "exam-" then "ple"; "Anglo-" then "Saxon" keeps its hyphen.
    return text.at(text.size() - 2).isLetter() && next.front().isLower();
}

void SelectionText::appendLine(QString *out, const QString &line, bool paragraph)
{
    if (out->isEmpty()) {
        *out = line;
        return;
    }
    if (endsInBrokenWord(*out, line)) {
        out->chop(1);
        *out += line;
        return;
    }
    *out += paragraph ? QStringLiteral("\n\n") : QStringLiteral("\n");
    *out += line;
}

QString SelectionText::ofPage(const PdfPageText &page_text, int from, int to)
{
    const int size = int(page_text.text.size());
    if (size == 0 || to < from)
        return QString();
    from = qBound(0, from, size - 1);
    to = qBound(from, to, size - 1);
    // Never half a surrogate pair.
    if (from > 0 && page_text.text.at(from).isLowSurrogate())
        --from;
    if (to + 1 < size && page_text.text.at(to + 1).isLowSurrogate())
        ++to;
    const QList<Line> lines = linesOf(page_text, from, to);
    QString out;
    QRectF before;
    for (const Line &line : lines) {
        // A selection that starts on a line's end adds no empty line.
        if (out.isEmpty() && line.text.isEmpty()) {
            before = line.box;
            continue;
        }
        appendLine(&out, line.text, startsParagraph(before, line.box));
        if (!line.box.isEmpty())
            before = line.box;
    }
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

QString SelectionText::joinPages(const QList<QString> &parts)
{
    QString out;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            appendLine(&out, part, false);
    }
    return out;
}
