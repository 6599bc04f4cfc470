#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small, well-formed PDF files written on the fly for tests: one Helvetica
// text line per page, an Info dictionary near the start of the file and a
// cross-reference table with exact offsets.
struct FixtureOptions
{
    int pages = 1;
    QString title;          // empty: no /Title in the Info dictionary
    QString author;         // empty: no /Author
    QStringList page_texts; // text drawn on page i; missing entries: "Page {i+1}"
    double width = 612, height = 792; // media box in points
    bool info_on_own_lines = true;    // Info entries one per line ("/Title (..)\n")
    QString subject;                  // empty: no /Subject
    QString creator;                  // empty: no /Creator
    QString producer;                 // empty: no /Producer
    QString user_password;            // not empty: RC4 40-bit encrypted with this password

    // Hostile variants, still with an exact cross-reference table:
    QByteArray count_text;    // not empty: written after the Pages node's "/Count " instead of the real count
    bool kids_loop = false;   // the Pages node lists itself among its /Kids
    int busy_operations = 0;  // extra drawing operators per page, to make rasterising slow
};

// Text values that are plain ASCII are written as literal strings (with
// "(", ")" and "\" escaped); anything else as UTF-16BE hexadecimal strings.
QByteArray makePdf(const FixtureOptions &options = {});
// Writes makePdf(options) to path; returns the path.
QString writePdf(const QString &path, const FixtureOptions &options = {});
// makePdf(options) without its last `bytes_cut` bytes.
QByteArray truncatedPdf(const FixtureOptions &options, int bytes_cut);
// Writes raw bytes to path; returns the path.
QString writeBytes(const QString &path, const QByteArray &bytes);
