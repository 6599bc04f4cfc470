#pragma once

#include <QList>
#include <QString>

struct PdfPageText;

// The text a selection copies: the characters in reading order, a line
// per line of the page, a word broken at a line's end by a hyphen joined
// again ("exam-" + "ple": "example"), and an empty line where a paragraph
// ends (a wider gap than the lines' own, or a new column).
class SelectionText
{
public:
    // Characters [from, to] of one page, both included.
    static QString ofPage(const PdfPageText &text, int from, int to);
    // The parts of consecutive pages, joined as the lines within a page are
    // (a hyphenated word at a page's end goes on on the next).
    static QString joinPages(const QList<QString> &parts);

private:
    // How the line after `before` follows it: joined, a new line, or a new
    // paragraph.
    static void appendLine(QString *out, const QString &line, bool paragraph);
    static bool endsInBrokenWord(const QString &text, const QString &next);
};
