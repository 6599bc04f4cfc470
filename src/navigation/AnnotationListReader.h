#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QRectF>
#include <QString>

#include <atomic>
#include <memory>

class PDFDocument;
class WorkerThread;
struct PdfAnnotation;
struct PdfPageText;

// One annotation as the list shows it.
struct AnnotationListEntry
{
    int page = 0; // 1-based
    int id = 0;
    QString type;
    QColor color;
    QString author;
    QString text; // the first words of its contents, else of the text it marks
    QRectF rect;  // page points, as shown; empty when unknown

    // What the list keeps of `annotation`, read from page `page` whose text
    // is `page_text` (may be null).
    static AnnotationListEntry from(int page, const PdfAnnotation &annotation, const PdfPageText *page_text);
    // The first words of `text`, on one line.
    static QString firstWords(const QString &text);
    // The characters of `page_text` under the marked pieces `quad_points`.
    static QString markedText(const PdfPageText &page_text, const QList<QPointF> &quad_points);

    static constexpr int FIRST_WORDS = 12;
    static constexpr int MAX_TEXT = 120;
};

Q_DECLARE_METATYPE(QList<AnnotationListEntry>)

// Reads the annotations of the open document, page by page, on a thread of
// its own: from the document the page view shows, under its engine lock,
// so that changes not saved yet are read too, and in short runs, so that a
// render never waits long for the lock and a page asked for again (it
// changed) is read between them. Results come on the thread that made the
// reader; those of a document gone since are dropped.
class AnnotationListReader : public QObject
{
    Q_OBJECT

public:
    explicit AnnotationListReader(PDFDocument &document, QObject *parent = nullptr);
    ~AnnotationListReader() override;

    // Reads every page of the open document from the first; what was being
    // read goes.
    void start();
    void stop();
    // Reads page `page` (1-based) again, before the pages still to come.
    void rereadPage(int page);
    bool isReading() const { return _reading; }
    // Blocks until no job runs (tests only).
    void waitForIdle();

    // Pages read in one run, at most; a run also ends after RUN_MS.
    static constexpr int RUN_PAGES = 64;
    static constexpr int RUN_MS = 15;

Q_SIGNALS:
    // Pages [first, last] were read (1-based) with these annotations.
    void pagesRead(int first, int last, const QList<AnnotationListEntry> &entries, int pages_total);
    void finished();
    // Nothing can be read: no engine document, or it cannot read annotations.
    void failed(const QString &error);

private:
    struct Walk;
    void postRun(const std::shared_ptr<Walk> &walk);
    bool readPage(int index, QList<AnnotationListEntry> *entries);

    PDFDocument &_document;
    std::shared_ptr<std::atomic<quint64>> _generation;
    bool _reading = false;
    // Last, so that it goes first: it waits for the job that posts to this.
    std::unique_ptr<WorkerThread> _worker;
};
