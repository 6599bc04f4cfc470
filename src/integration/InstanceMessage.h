#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What one start of the reader asks of the reader already running: a file
// to show, maybe at a page, maybe at the place a TeX source line made. It
// comes from another process, so decoding takes nothing on trust: a path
// and numbers, nothing else, within a size limit.
struct InstanceMessage
{
    QString file; // absolute
    std::optional<int> page;
    // A named destination in the file: text, not longer than MAX_NAME.
    std::optional<QString> destination;
    static constexpr int MAX_NAME = 4096;
    struct SourcePlace
    {
        int line = 0;
        int column = 0;
        QString source; // absolute
    };
    std::optional<SourcePlace> source_place;

    // Longer messages are junk: a path and a few numbers are far shorter.
    static constexpr int MAX_BYTES = 64 * 1024;

    // One line of JSON, ending in '\n'.
    QByteArray encode() const;
    // The message in `line` (without its '\n'); null with `why` set when
    // the line is not one this program sends, or names no existing file.
    static std::optional<InstanceMessage> decode(const QByteArray &line, QString *why);
};
