/*
 * Tells a finished PDF from one cut short by looking only at its tail and at the place the tail
 * points to. isWhole() reads both, while the helpers parse the bytes. A missing mark, an absent
 * number or a failed open or seek gives false.
 */
#include "PdfFileEnd.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <functional>

namespace {
constexpr qint64 TARGET_READ = 32;

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

qsizetype skipSpace(const QByteArray &data, qsizetype at)
{
    while (at < data.size() && isSpace(data.at(at)))
        ++at;
    // May be data.size(), where mid() gives an empty array, so callers compare without a bounds
    // check.
    return at;
}

// Digits from `at`; -1 when there are none.
qint64 readNumber(const QByteArray &data, qsizetype *at)
{
    const qsizetype start = *at;
    qint64 value = 0;
    // Stopping after 18 digits keeps the value within qint64.
    while (*at < data.size() && isDigit(data.at(*at)) && *at - start < 18)
        value = value * 10 + (data.at((*at)++) - '0');
    return *at > start ? value : -1;
}

// "xref" (a table) or "N G obj" (a cross-reference stream).
bool startsCrossReference(const QByteArray &data)
{
    qsizetype at = skipSpace(data, 0);
    if (data.mid(at, 4) == "xref")
        return true;
    if (readNumber(data, &at) < 0)
        return false;
    at = skipSpace(data, at);
    if (readNumber(data, &at) < 0)
        return false;
    at = skipSpace(data, at);
    return data.mid(at, 3) == "obj";
}

bool endsWhole(const QByteArray &tail, qint64 file_size, const std::function<QByteArray(qint64)> &read_at)
{
    // A PDF updated by appending holds several marks; the last one counts.
    const qsizetype mark = tail.lastIndexOf("startxref");
    if (mark < 0)
        return false;
    qsizetype at = skipSpace(tail, mark + 9);
    const qint64 offset = readNumber(tail, &at);
    if (offset < 0 || offset >= file_size)
        return false;
    at = skipSpace(tail, at);
    if (tail.mid(at, 5) != "%%EOF")
        return false;
    return startsCrossReference(read_at(offset));
}
} // namespace

bool PdfFileEnd::isWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // A file shorter than TAIL_SIZE is read whole, from 0.
    const qint64 tail_start = std::max<qint64>(0, size - TAIL_SIZE);
    if (!file.seek(tail_start))
        return false;
    const QByteArray tail = file.read(size - tail_start);
    // The offset counts from the start of the file and may lie before the tail, so the target is
    // read separately.
    return endsWhole(tail, size, [&file](qint64 offset) {
        return file.seek(offset) ? file.read(TARGET_READ) : QByteArray();
    });
}
