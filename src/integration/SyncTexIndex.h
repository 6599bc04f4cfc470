#pragma once

#include "SyncTexLibrary.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include "core/WorkerThread.h"

#include <memory>
#include <optional>

// The SyncTeX index of the PDF on screen: the name.synctex.gz beside
// name.pdf, read on a thread of its own when the PDF opens and again when
// the file changes (LaTeX writes it anew on each run).
class SyncTexIndex : public QObject
{
    Q_OBJECT

public:
    explicit SyncTexIndex(QObject *parent = nullptr);
    ~SyncTexIndex() override;

    static bool available() { return SyncTexLibrary::instance() != nullptr; }

    // Follows `pdf_path` from now on; empty: no document.
    void follow(const QString &pdf_path);
    QString pdfPath() const { return _pdf_path; }
    // The reading for the PDF followed is done (with or without an index).
    bool isReady() const { return _ready; }
    bool hasIndex() const { return _scanner != nullptr; }

    // The boxes on one page that line `line` of `source` made (the nearest
    // line with boxes when it has none); empty when the source is not in
    // the index. `source` is absolute, or relative to the PDF's folder.
    struct Place
    {
        int page = 0;
        QList<QRectF> boxes; // page points
    };
    std::optional<Place> forward(const QString &source, int line, int column) const;
    // The source line (its path absolute) behind `point` on `page`.
    std::optional<SyncTexLibrary::SourcePlace> inverse(int page, const QPointF &point) const;

    // Changes of the file are taken once it has been quiet this long.
    static constexpr int REREAD_DELAY_MS = 300;

Q_SIGNALS:
    // A reading for the PDF followed is done.
    void ready();

private:
    void read();
    void reread_if_changed();
    // What the index file on disk was when last read: size and time.
    QString fileStamp() const;
    void take(quint64 generation, std::shared_ptr<SyncTexLibrary::Scanner> scanner);
    void watch();

    QString _pdf_path;
    bool _ready = false;
    QString _stamp;
    quint64 _generation = 0;
    std::shared_ptr<SyncTexLibrary::Scanner> _scanner;
    QFileSystemWatcher _watcher;
    QTimer _reread;
    // Last: destroyed first, waiting for a reading under way.
    WorkerThread _reader;
};
