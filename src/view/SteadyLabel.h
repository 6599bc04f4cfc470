#pragma once

#include <QString>

class QFontMetrics;
class QLabel;

// A label whose text changes on every page turn asks its parent for a new
// layout each time, and a status bar answers that by repainting itself whole:
// a second paint after the page's own. Held at a fixed size that fits the
// widest text it will show, the label repaints only itself.
class SteadyLabel
{
public:
    // Fixes the label's size to what `pattern` needs in the label's own font
    // and style, each digit in it measured as the font's widest digit.
    static void holdSizeFor(QLabel *label, const QString &pattern);
    // Fixes only the height, for a label whose width is fixed already.
    static void holdHeight(QLabel *label);
    // Lets the label take the size its text asks for again.
    static void release(QLabel *label);

    static QString withWidestDigits(const QFontMetrics &metrics, QString pattern);
};
