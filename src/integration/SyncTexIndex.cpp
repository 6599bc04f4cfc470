/*
 * Keeps a parsed index in step with one PDF and answers lookups in both directions from it. A new
 * path or a changed file leads to read(), which posts the parsing to the worker; the result
 * returns by a queued call to take(), which stores it and emits ready(). A generation number ties
 * each result to the read that asked for it. While the same PDF is read again the old scanner
 * stays and still answers, though isReady() is false.
 */
#include "SyncTexIndex.h"

#include "core/Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
// Only the last suffix is dropped: paper.v2.pdf gives paper.v2.synctex.gz and paper.v2.synctex.
// The compressed name must stay first, as take() picks it by position.
QStringList indexFilesOf(const QString &pdf_path)
{
    const QFileInfo pdf(pdf_path);
    const QString base = pdf.dir().filePath(pdf.completeBaseName());
    return {base + QStringLiteral(".synctex.gz"), base + QStringLiteral(".synctex")};
}
} // namespace

SyncTexIndex::SyncTexIndex(QObject *parent)
    : QObject(parent)
{
    _reread.setSingleShot(true);
    _reread.setInterval(REREAD_DELAY_MS);
    connect(&_reread, &QTimer::timeout, this, &SyncTexIndex::reread_if_changed);
    // Each event restarts the single-shot timer, so a burst of writes ends in one check after the
    // last of them.
    connect(&_watcher, &QFileSystemWatcher::fileChanged, &_reread, qOverload<>(&QTimer::start));
    connect(&_watcher, &QFileSystemWatcher::directoryChanged, &_reread, qOverload<>(&QTimer::start));
}

SyncTexIndex::~SyncTexIndex() = default;

void SyncTexIndex::follow(const QString &pdf_path)
{
    const QString path = pdf_path.isEmpty() ? QString() : QFileInfo(pdf_path).absoluteFilePath();
    if (path == _pdf_path) {
        // The same PDF again (reloaded): the index too, if it changed.
        if (_ready && !path.isEmpty())
            reread_if_changed();
        return;
    }
    _pdf_path = path;
    // Another PDF must not be answered from the old index, so the scanner goes now and not when
    // its successor arrives.
    _scanner.reset();
    _reread.stop();
    read();
}

// Size and time of each index file that exists, so appearing, vanishing and rewriting all change
// the text. With neither file it is empty.
QString SyncTexIndex::fileStamp() const
{
    QString stamp;
    for (const QString &file : indexFilesOf(_pdf_path)) {
        const QFileInfo info(file);
        if (info.exists())
            stamp += QStringLiteral("%1:%2:%3;").arg(file).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    return stamp;
}

void SyncTexIndex::reread_if_changed()
{
    // The folder changes with every file a TeX run writes.
    if (fileStamp() != _stamp)
        read();
}

void SyncTexIndex::read()
{
    ++_generation;
    // Taken before parsing: a write that lands during the parse then differs from the stamp and
    // leads to another read.
    _stamp = _pdf_path.isEmpty() ? QString() : fileStamp();
    _ready = false;
    watch();
    const SyncTexLibrary *library = SyncTexLibrary::instance();
    if (_pdf_path.isEmpty() || !library) {
        _scanner.reset();
        _ready = true;
        Q_EMIT ready();
        return;
    }
    const quint64 generation = _generation;
    const QString pdf_path = _pdf_path;
    // The path and generation travel as copies, since the members may change on this thread while
    // the worker parses.
    _reader.post([this, library, generation, pdf_path] {
        std::shared_ptr<SyncTexLibrary::Scanner> scanner = library->scan(pdf_path);
        QMetaObject::invokeMethod(this, [this, generation, scanner] { take(generation, scanner); },
                                  Qt::QueuedConnection);
    });
}

void SyncTexIndex::take(quint64 generation, std::shared_ptr<SyncTexLibrary::Scanner> scanner)
{
    // If read 4 is still parsing when read 5 starts, the result of 4 is dropped here and only 5
    // emits ready().
    if (generation != _generation)
        return;
    const bool had_index = _scanner != nullptr;
    _scanner = std::move(scanner);
    _ready = true;
    if (_scanner)
        Logger::info(QStringLiteral("SyncTeX index read for %1").arg(QFileInfo(_pdf_path).fileName()));
    else if (had_index || QFileInfo::exists(indexFilesOf(_pdf_path).constFirst()))
        Logger::warning(QStringLiteral("SyncTeX index of %1 does not read; SyncTeX is off for it")
                            .arg(QFileInfo(_pdf_path).fileName()));
    Q_EMIT ready();
}

// Set up anew on each read, because QFileSystemWatcher stops watching a file once it is removed or
// renamed.
void SyncTexIndex::watch()
{
    if (!_watcher.files().isEmpty())
        _watcher.removePaths(_watcher.files());
    if (!_watcher.directories().isEmpty())
        _watcher.removePaths(_watcher.directories());
    if (_pdf_path.isEmpty() || !SyncTexLibrary::instance())
        return;
    // The folder too: the index may appear later, or be replaced by a rename.
    _watcher.addPath(QFileInfo(_pdf_path).absolutePath());
    for (const QString &file : indexFilesOf(_pdf_path)) {
        if (QFileInfo::exists(file))
            _watcher.addPath(file);
    }
}

std::optional<SyncTexIndex::Place> SyncTexIndex::forward(const QString &source, int line, int column) const
{
    if (!_scanner)
        return std::nullopt;
    const QDir folder = QFileInfo(_pdf_path).absoluteDir();
    // The index names its sources as the TeX run saw them: absolute, or
    // relative to the folder it ran in.
    const QString absolute = folder.absoluteFilePath(source);
    // With the PDF in /doc, ch/a.tex is tried as /doc/ch/a.tex, ch/a.tex and ./ch/a.tex; the first
    // name that yields boxes wins.
    QStringList names{absolute, folder.relativeFilePath(absolute),
                      QStringLiteral("./") + folder.relativeFilePath(absolute)};
    names.removeDuplicates();
    for (const QString &name : names) {
        const std::vector<SyncTexLibrary::Box> boxes = _scanner->boxesOf(name, line, column);
        if (boxes.empty())
            continue;
        // The first box chooses the page. If a line's boxes lie on pages 3 and 4 and the first is
        // on 3, those on 4 are left out.
        Place place{boxes.front().page, {}};
        for (const SyncTexLibrary::Box &box : boxes) {
            if (box.page == place.page)
                place.boxes.append(box.points);
        }
        return place;
    }
    return std::nullopt;
}

std::optional<SyncTexLibrary::SourcePlace> SyncTexIndex::inverse(int page, const QPointF &point) const
{
    if (!_scanner)
        return std::nullopt;
    std::optional<SyncTexLibrary::SourcePlace> place = _scanner->sourceAt(page, point);
    // A relative name is taken from the PDF's folder: ./ch/../a.tex in /doc becomes /doc/a.tex. An
    // absolute name keeps its place.
    if (place)
        place->file = QDir::cleanPath(QFileInfo(_pdf_path).absoluteDir().absoluteFilePath(place->file));
    return place;
}
