#pragma once

#include <QList>
#include <QString>

// Times MuPDF's own `mutool draw` on the same pages at the reader's
// resolution (zoom 1.0 = 1.5 x 72 = 108 dpi), RGB without alpha, rendering
// straight to a pixmap (-D, no display list, like the reader) and writing
// no file.
class MutoolBench
{
public:
    explicit MutoolBench(QString program = QStringLiteral("mutool"));

    bool available() const;

    // One run over every page, from `mutool draw -s t`: per-page times in
    // whole milliseconds as mutool prints them. Page 1 is drawn twice and
    // the first, cold drawing dropped, so that font loading is not charged
    // to the page as it is not charged in the reader's page pass either.
    QList<double> pageTimesMs(const QString &path, int pages, QString *error) const;
    // Wall-clock time of a whole `mutool draw` process drawing page 1 alone:
    // start, open, draw.
    double firstPageProcessMs(const QString &path, QString *error) const;
    // Seconds mutool needs for page 1, stopping at `limitSeconds`.
    double pageOneSeconds(const QString &path, int limitSeconds, bool *finished) const;
    // Writes every page as {outDir}/{base}-mutool-{page}.png.
    bool writePages(const QString &path, const QString &outDir, QString *error) const;

    static QStringList drawArguments();

private:
    bool runDraw(const QStringList &arguments, QByteArray *output, QString *error, int timeoutMs = 600000) const;

    QString _program;
};
