/*
 * Reads page text through a document handle opened for one run and closed on return. A single page
 * is returned as it is, while several pages are joined under numbered headings, with progress
 * after each one. The caller's text is written only on success in the loop over pages, so a failed
 * or cancelled run there leaves it unchanged. Cancelling is a flag that another thread may set,
 * checked before each page of that loop.
 */
#include "TextExtractor.h"

#include "core/Logger.h"
#include "core/PdfEngine.h"
#include "document/DocumentSource.h"

#include <memory>

TextExtractor::Choice TextExtractor::choice_from_text(const QString &text)
{
    if (text == QStringLiteral("All Pages"))
        return Choice::AllPages;
    if (text == QStringLiteral("Page Range"))
        return Choice::PageRange;
    // Any other text, including the dialog's "Current Page", ends here.
    return Choice::CurrentPage;
}

int TextExtractor::progress_percent(int done, int total)
{
    // The fraction is cut off, so 2 of 3 gives 66. The total must not be 0; the loop in extract
    // calls this only with at least one page.
    return static_cast<int>(static_cast<double>(done) / total * 100.0);
}

bool TextExtractor::extract(const Request &request, QString *text, QString *error)
{
    if (!request.engine) {
        *error = QStringLiteral("No PDF engine is available");
        return false;
    }
    if (!request.source) {
        *error = QStringLiteral("No document is open");
        return false;
    }
    std::unique_ptr<PdfEngineDocument> document = request.source->open(request.engine, error);
    if (!document)
        return false;

    if (request.choice == Choice::CurrentPage) {
        if (!document->pageText(request.current_page - 1, text, error))
            return false;
        Q_EMIT progressChanged(100);
        return true;
    }

    // These defaults describe an empty range. A range whose last page lies before its first also
    // skips the loop and succeeds with empty text.
    int first = 1;
    int last = 0;
    if (request.choice == Choice::PageRange) {
        first = request.first_page;
        last = request.last_page;
    } else if (!document->pageCount(&last, error)) {
        return false;
    }
    // A range was chosen from the pages the file had when it was opened, so
    // a page missing now is a failure; "All Pages" ends where the page tree
    // really ends, whatever count it claims.
    const bool stop_at_missing_page = request.choice == Choice::AllPages;
    // Both ends count: pages 3 to 7 make 5.
    const int pages = last - first + 1;

    QString result;
    for (int number = first; number <= last; ++number) {
        if (_cancelled.load())
            return false;
        const int index = number - 1;
        QString page_text;
        if (!document->pageText(index, &page_text, error)) {
            QSizeF ignored;
            QString size_error;
            // A page counts as missing only if its size cannot be read either, so a page that
            // exists but yields no text remains an error. A missing first page is an error too.
            const bool missing = index > 0 && !document->pageSize(index, &ignored, &size_error);
            if (!(stop_at_missing_page && missing))
                return false;
            // The zero-based index equals the number of the last page read: failing at page 5 logs
            // page 4.
            Logger::warning(QStringLiteral("Text extraction stopped after page %1: %2").arg(index).arg(*error));
            // The run still succeeds, so the page's error must not reach the caller.
            error->clear();
            Q_EMIT progressChanged(100);
            break;
        }
        result += QStringLiteral("\n--- Page %1 ---\n").arg(number);
        result += page_text;
        result += QLatin1Char('\n');
        Q_EMIT progressChanged(progress_percent(number - first + 1, pages));
    }
    *text = result;
    return true;
}
