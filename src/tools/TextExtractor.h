#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class DocumentSource;
class PdfEngine;

// Extracts the text of a document with an engine handle of its own,
// opened for the run and closed at its end. Works on any thread; progress
// is reported through a signal, which reaches a GUI-thread receiver queued.
class TextExtractor : public QObject
{
    Q_OBJECT

public:
    enum class Choice { CurrentPage, AllPages, PageRange };

    struct Request
    {
        // The open document's version and password.
        std::shared_ptr<const DocumentSource> source;
        Choice choice = Choice::CurrentPage;
        int current_page = 1; // 1-based
        int total_pages = 0;  // the count reported when the file was opened
        // "Page Range": the first and last page, 1-based and inclusive.
        int first_page = 1;
        int last_page = 0;
        PdfEngine *engine = nullptr;
        // "All Pages" walks the file's own page count.
        bool full_engine = false;
    };

    static Choice choice_from_text(const QString &text);
    // The integer part of (done / total) x 100, in double precision.
    static int progress_percent(int done, int total);

    // True with `text` filled; false with `error` set (or on cancel).
    bool extract(const Request &request, QString *text, QString *error);
    void cancel() { _cancelled.store(true); }
    bool wasCancelled() const { return _cancelled.load(); }

Q_SIGNALS:
    void progressChanged(int percent);

private:
    std::atomic<bool> _cancelled{false};
};
