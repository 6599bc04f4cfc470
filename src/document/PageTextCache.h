#pragma once

#include "core/PdfEngine.h"

#include <QString>

#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "DocumentMemoryBudget.h"

// Page texts read once, kept for the next search and for selection. Two
// byte budgets: plain texts (what a search needs) are cheap and kept for
// many pages; texts with character boxes (what highlighting and selection
// need) are large and kept for the pages used last. Thread-safe.
class PageTextCache
{
public:
    static constexpr qint64 DEFAULT_TEXT_BUDGET = DocumentMemoryBudget::PAGE_TEXTS;
    static constexpr qint64 DEFAULT_LAYOUT_BUDGET = DocumentMemoryBudget::PAGE_TEXT_LAYOUTS;

    explicit PageTextCache(qint64 text_budget = DEFAULT_TEXT_BUDGET,
                           qint64 layout_budget = DEFAULT_LAYOUT_BUDGET);

    // `page` is zero-based.
    void insert(int page, const std::shared_ptr<const PdfPageText> &layout);
    bool text(int page, QString *text);
    std::shared_ptr<const PdfPageText> layout(int page);

    qint64 bytes() const;
    int pages() const;
    void clear();

private:
    struct Entry
    {
        QString text;
        std::shared_ptr<const PdfPageText> layout;
        std::list<int>::iterator text_use;
        std::list<int>::iterator layout_use;
    };

    static qint64 textCost(const QString &text);
    void touchText(Entry &entry);
    void dropLayout(Entry &entry);
    void trim();

    const qint64 _text_budget;
    const qint64 _layout_budget;
    // A standard mutex: ThreadSanitizer follows it, not Qt's futex-based one.
    mutable std::mutex _mutex;
    std::unordered_map<int, Entry> _entries;
    std::list<int> _text_uses;   // most recently used first
    std::list<int> _layout_uses; // most recently used first
    qint64 _text_bytes = 0;
    qint64 _layout_bytes = 0;
};
