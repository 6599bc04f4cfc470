#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QThreadPool>

#include <atomic>
#include <memory>

class PDFDocument;

// The document's one table of measured page sizes, shared by everything
// that shows its pages (the page view's layout, the thumbnails). It asks
// the engine on a thread of its own, a few pages at a time, for the pages a
// client is about to show: a long document is measured only where it is
// read. Answers for a document that has closed since are dropped.
class PageSizeProbe : public QObject
{
    Q_OBJECT

public:
    explicit PageSizeProbe(QObject *parent = nullptr);
    ~PageSizeProbe() override;

    void setDocument(PDFDocument *doc);
    // Measures the pages not asked for before; a page the engine cannot
    // measure is reported with an empty size, once.
    void measure(const QList<int> &pages);
    // Forgets every answer and question (the document changed).
    void reset();
    // The page's size in points as measured; empty while not known (or
    // when the engine could not measure it).
    QSizeF size(int page) const { return _sizes.value(page); }
    bool isMeasured(int page) const { return _sizes.contains(page); }
    const QHash<int, QSizeF> &measured() const { return _sizes; }

Q_SIGNALS:
    void pageMeasured(int page, const QSizeF &points);

private:
    void deliver(quint64 generation, int page, const QSizeF &points);

    PDFDocument *_document = nullptr;
    QThreadPool _pool;
    QSet<int> _asked;
    QHash<int, QSizeF> _sizes;
    // Shared with the tasks, which stop early once it moves on.
    std::shared_ptr<std::atomic<quint64>> _generation = std::make_shared<std::atomic<quint64>>(0);
};
