/*
 * Looks up a named destination away from the calling thread and shows the place it stands for.
 * open() gives the session's source to a worker, which opens a document of its own from it and
 * queues the result back to answer(). There the result is dropped if the session has changed its
 * source; otherwise the view moves or a warning is given. Each path through answer() emits
 * finished, on which an opener made by start() deletes itself.
 */
#include "NamedDestinationOpener.h"

#include "PageViewAdapter.h"
#include "PlaceNavigator.h"
#include "core/Facilities.h"
#include "core/Logger.h"
#include "core/PdfEngine.h"
#include "core/WorkerThread.h"
#include "document/DocumentSource.h"
#include "session/DocumentSession.h"

#include <QMetaObject>

NamedDestinationOpener::NamedDestinationOpener(DocumentSession &session, PlaceNavigator *navigator,
                                               QObject *parent)
    : QObject(parent)
    , _session(session)
    , _navigator(navigator)
{
}

NamedDestinationOpener::~NamedDestinationOpener()
{
    // The posted task uses this object, so the worker is let go here, before the other members and
    // the QObject base.
    _worker.reset();
}

NamedDestinationOpener *NamedDestinationOpener::start(DocumentSession &session, PlaceNavigator *navigator,
                                                      const QString &name, QObject *parent)
{
    auto *opener = new NamedDestinationOpener(session, navigator, parent);
    // deleteLater rather than a direct delete, because finished is emitted from inside answer(),
    // which is still running on this object.
    connect(opener, &NamedDestinationOpener::finished, opener, &QObject::deleteLater);
    opener->open(name);
    return opener;
}

QString NamedDestinationOpener::shownName(const QString &name)
{
    QString shown = PdfNavigationLimits::cleanTitle(name.left(PdfNavigationLimits::MAX_RAW_TITLE_LENGTH));
    if (shown.size() > MAX_SHOWN_NAME) {
        // One character is left for the ellipsis, so the result stays within MAX_SHOWN_NAME.
        shown.truncate(MAX_SHOWN_NAME - 1);
        // The cut may fall inside a surrogate pair; the half left over is not a character and is
        // dropped.
        if (shown.back().isHighSurrogate())
            shown.chop(1);
        shown += QChar(0x2026);
    }
    return shown;
}

void NamedDestinationOpener::open(const QString &name)
{
    const std::shared_ptr<const DocumentSource> source = _session.source();
    PdfEngine *engine = facilities().full_engine;
    if (!source || !engine) {
        // Queued even though the answer is known, so finished comes after open() has returned and
        // the caller of start() can still connect to it.
        QMetaObject::invokeMethod(this, [this, source, name] {
            answer(source, name, 0, QPointF(), false, QStringLiteral("Named destinations need the PDF engine"));
        }, Qt::QueuedConnection);
        return;
    }
    if (!_worker)
        _worker = std::make_unique<WorkerThread>();
    // The captured shared pointer keeps the source alive until the task is done, even if the
    // session moves to another document.
    _worker->post([this, source, engine, name] {
        QString error;
        int page = 0;
        QPointF position;
        bool has_position = false;
        if (std::unique_ptr<PdfEngineDocument> document = source->open(engine, &error)) {
            // Page 0 stands for not found, whatever a failed lookup may have written to it.
            if (!document->namedDestination(name, &page, &position, &has_position, &error))
                page = 0;
        }
        // The session and the navigator are used only in this object's thread, so just values
        // cross over. Qt drops the queued call if this object is gone by then.
        QMetaObject::invokeMethod(this, [this, source, name, page, position, has_position, error] {
            answer(source, name, page, position, has_position, error);
        }, Qt::QueuedConnection);
    });
}

void NamedDestinationOpener::answer(const std::shared_ptr<const DocumentSource> &source, const QString &name,
                                    int page, const QPointF &position, bool has_position, const QString &error)
{
    // Another document by now: the name was about the one before.
    if (!source || _session.source() != source) {
        // Ends without a log entry or status text, and so does a lookup started with no document
        // open.
        Q_EMIT finished(false);
        return;
    }
    // The lookup ran on a separately opened document, so its page is checked against the session's
    // own count.
    if (page > 0 && page <= _session.pageCount()) {
        _navigator->view()->showPlace(has_position ? NavigationPlace::at(page, position)
                                                   : NavigationPlace::onPage(page));
        Q_EMIT finished(true);
        return;
    }
    Logger::warning(QStringLiteral("Named destination \"%1\" not opened: %2")
                        .arg(shownName(name),
                             page > 0 ? QStringLiteral("its page is not in the document") : error));
    Q_EMIT statusMessage(QStringLiteral("Named destination \"%1\" not found; showing page %2")
                             .arg(shownName(name))
                             .arg(_session.currentPage()));
    Q_EMIT finished(false);
}
