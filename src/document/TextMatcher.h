#pragma once

#include <QList>
#include <QString>
#include <QVector>

struct TextSearchOptions
{
    bool case_sensitive = false;
    bool whole_word = false;

    bool operator==(const TextSearchOptions &) const = default;
};

// One occurrence of the query in a page's text: UTF-16 units of that text.
struct TextHit
{
    int start = 0;
    int length = 0;

    bool operator==(const TextHit &) const = default;
};

// Finds a query in page texts. Both sides are compared with ligatures
// spelt out, every run of blanks and line breaks as one space, soft hyphens
// ignored, a word broken by a hyphen at a line end joined again and,
// unless case-sensitive, case folded. With "whole word", a
// match may not start or end inside a word; hyphens and punctuation end
// words, and Chinese and Japanese characters are words of their own.
class TextMatcher
{
public:
    TextMatcher(const QString &query, const TextSearchOptions &options);

    bool isEmpty() const { return _query.isEmpty(); }
    QList<TextHit> findAll(const QString &text) const;
    // Whether `text` holds at least one hit, without collecting them.
    bool contains(const QString &text) const;

private:
    // The comparable form of `text`; origins[i] is the unit of `text` that
    // unit i of the result came from.
    QString normalise(const QString &text, QVector<int> *origins) const;
    bool boundaryBefore(const QString &text, int start) const;
    bool boundaryAfter(const QString &text, int end) const;
    bool acceptable(const QString &text, const TextHit &hit) const;
    TextHit originalHit(const QString &text, const QVector<int> &origins, qsizetype at) const;

    TextSearchOptions _options;
    QString _query;
    bool _starts_in_word = false;
    bool _ends_in_word = false;
};
