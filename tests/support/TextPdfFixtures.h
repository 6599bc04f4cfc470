#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// Test PDFs whose text is known character by character: every line is
// drawn at x = 72 points with a 20-point font whose glyphs are all 12
// points wide, line i (from 0) with its baseline TEXT_TOP + i x 30 points
// below the page's top. Characters are drawn through a two-byte font with
// a ToUnicode map, so any Unicode text works (accents, CJK); U+FB01 and
// U+FB02 are drawn as one ligature glyph that maps back to "fi" and "fl".
struct TextFixture
{
    QList<QStringList> pages; // the lines of each page
    // A second column's lines, drawn after the first column's, from
    // TEXT_RIGHT_COLUMN (pages without one may be left out).
    QList<QStringList> right_columns;
    double width = 612, height = 792;
    int rotate = 0;           // the pages' /Rotate
};

constexpr double TEXT_LEFT = 72;
constexpr double TEXT_TOP = 100;
constexpr double TEXT_SIZE = 20;
constexpr double TEXT_ADVANCE = 12;
constexpr double TEXT_LINE_STEP = 30;
constexpr double TEXT_RIGHT_COLUMN = 330;

QByteArray makeTextPdf(const TextFixture &fixture);
