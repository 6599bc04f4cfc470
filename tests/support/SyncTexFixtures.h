#pragma once

#include <QByteArray>
#include <QString>

// gzip-compressed bytes of `text`, as a TeX run writes its .synctex.gz.
QByteArray gzip(const QByteArray &text);
// The index a pdfLaTeX run writes, in SyncTeX's documented text form, for a
// two-page main.pdf: the main source ("./main.tex", as a run in the folder
// names it) and `chapter`. Line 5 of main.tex is on page 1, its box
// 72..372 x 390..402 (line 6 a hundred points lower); line 3 of the chapter
// is on page `chapter_page`, its box 90..290 x 290..302.
QByteArray synctexText(const QString &chapter, int chapter_page = 2);
